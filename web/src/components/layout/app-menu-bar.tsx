import { Fragment } from "react";
import {
  Menubar,
  MenubarContent,
  MenubarItem,
  MenubarMenu,
  MenubarRadioGroup,
  MenubarRadioItem,
  MenubarSeparator,
  MenubarShortcut,
  MenubarTrigger,
} from "@/components/ui/menubar";
import { useTheme, type FontSize } from "@/lib/appearance";
import type { UserCommand } from "./user-commands";

const fontSizes: { value: FontSize; label: string }[] = [
  { value: "small", label: "Small Font" },
  { value: "medium", label: "Medium Font" },
  { value: "large", label: "Large Font" },
];

function CommandGroups({ groups }: { groups: UserCommand[][] }) {
  return groups.map((group, index) => (
    <Fragment key={group[0]?.id ?? index}>
      {index > 0 ? <MenubarSeparator /> : null}
      {group.map((command) => (
        <MenubarItem
          key={command.id}
          disabled={!command.enabled}
          // File and Edit items leave their menu open.
          onSelect={(event) => {
            event.preventDefault();
            command.run();
          }}
        >
          {command.label}
          {command.hint ? <MenubarShortcut>{command.hint}</MenubarShortcut> : null}
        </MenubarItem>
      ))}
    </Fragment>
  ));
}

export function AppMenuBar({ file, edit }: { file: UserCommand[][]; edit: UserCommand[][] }) {
  const { settings, setFontSize } = useTheme();
  // The edit commands give the focus back to the element being edited; that must not close the menu.
  const keepOpen = (event: Event) => event.preventDefault();
  return (
    <Menubar aria-label="Application menu" className="h-9 border-none bg-transparent p-0">
      <MenubarMenu>
        <MenubarTrigger>File</MenubarTrigger>
        <MenubarContent onFocusOutside={keepOpen}>
          <CommandGroups groups={file} />
        </MenubarContent>
      </MenubarMenu>
      <MenubarMenu>
        <MenubarTrigger>Edit</MenubarTrigger>
        <MenubarContent onFocusOutside={keepOpen}>
          <CommandGroups groups={edit} />
        </MenubarContent>
      </MenubarMenu>
      <MenubarMenu>
        <MenubarTrigger>View</MenubarTrigger>
        <MenubarContent>
          <MenubarRadioGroup
            value={settings.fontSize}
            onValueChange={(value) => setFontSize(value as FontSize)}
          >
            {fontSizes.map((size) => (
              <MenubarRadioItem key={size.value} value={size.value}>
                {size.label}
              </MenubarRadioItem>
            ))}
          </MenubarRadioGroup>
        </MenubarContent>
      </MenubarMenu>
    </Menubar>
  );
}
