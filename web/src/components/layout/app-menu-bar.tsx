import { Fragment, useEffect, useState } from "react";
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

/**
 * The open menu's name, and the Escape that closes it. A toast drawn again after the menu opened
 * counts as the newer layer and would take the first Escape, leaving the menu open: the open
 * menu hears the key first (on the window, before the document's layers) and closes.
 */
function useOpenMenu(): [string, (name: string) => void] {
  const [open, setOpen] = useState("");
  useEffect(() => {
    if (open === "") return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
      event.preventDefault();
      event.stopPropagation();
      setOpen("");
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [open]);
  return [open, setOpen];
}

export function AppMenuBar({ file, edit }: { file: UserCommand[][]; edit: UserCommand[][] }) {
  const { settings, setFontSize } = useTheme();
  const [openMenu, setOpenMenu] = useOpenMenu();
  // The edit commands give the focus back to the element being edited; that must not close the menu.
  const keepOpen = (event: Event) => event.preventDefault();
  return (
    <Menubar
      aria-label="Application menu"
      value={openMenu}
      onValueChange={setOpenMenu}
      className="h-9 border-none bg-transparent p-0"
    >
      <MenubarMenu value="file">
        <MenubarTrigger>File</MenubarTrigger>
        <MenubarContent onFocusOutside={keepOpen}>
          <CommandGroups groups={file} />
        </MenubarContent>
      </MenubarMenu>
      <MenubarMenu value="edit">
        <MenubarTrigger>Edit</MenubarTrigger>
        <MenubarContent onFocusOutside={keepOpen}>
          <CommandGroups groups={edit} />
        </MenubarContent>
      </MenubarMenu>
      <MenubarMenu value="view">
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
