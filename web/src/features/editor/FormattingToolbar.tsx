import { memo, useRef, type RefObject } from "react";
import {
  Bold,
  ChevronDown,
  Code,
  Highlighter,
  Image,
  Italic,
  Link,
  Palette,
  Pilcrow,
  SquareCode,
  Strikethrough,
  Underline,
} from "lucide-react";
import { Button } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import {
  applyHighlight,
  applyInlineStyle,
  applyTextColor,
  changeBlock,
  HIGHLIGHT_COLORS,
  insertCodeBlock,
  insertImage,
  insertLink,
  TEXT_COLORS,
  type BlockStyle,
  type InlineStyle,
  type TextEdit,
} from "./toolbar/transforms";
import { editThroughField } from "./fieldEdit";
import { useTextPrompt } from "./TextPrompt";

const BLOCK_STYLES: [BlockStyle, string][] = [
  ["paragraph", "Paragraph"],
  ["heading1", "Heading 1"],
  ["heading2", "Heading 2"],
  ["heading3", "Heading 3"],
  ["bullets", "Bulleted list"],
  ["numbers", "Numbered list"],
  ["quote", "Quote"],
];

const INLINE: [InlineStyle, string, typeof Bold][] = [
  ["bold", "Bold", Bold],
  ["italic", "Italic", Italic],
  ["underline", "Underline", Underline],
  ["strikethrough", "Strikethrough", Strikethrough],
  ["code", "Inline code", Code],
];

function ToolButton({
  label,
  onClick,
  children,
}: {
  label: string;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="size-8"
          aria-label={label}
          onClick={onClick}
        >
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}

/**
 * Formatting actions on the text area's selection. Each edits the text area as typing would, so
 * its own undo takes the change back (the editor's edit path follows from the field's input
 * event), and then gives it the focus with the selection the action describes. Drawn again only
 * when its field or edit path change, not for every key typed: the text is read from the field
 * when an action runs.
 */
export const FormattingToolbar = memo(function FormattingToolbar({
  textareaRef,
  onEdit,
}: {
  textareaRef: RefObject<HTMLTextAreaElement | null>;
  onEdit: (text: string) => void;
}) {
  const prompt = useTextPrompt();
  // A menu holds the focus while it is open, so the text area could not take the edit as typed:
  // a chosen item runs once its menu has closed, and the focus then stays with the text area
  // (only a dismissed menu hands it back to its button).
  const chosen = useRef<(() => void) | null>(null);
  const choose = (action: () => void) => {
    chosen.current = action;
  };
  const runAfterClose = (event: Event) => {
    const action = chosen.current;
    if (!action) return;
    chosen.current = null;
    event.preventDefault();
    action();
  };

  const current = (): TextEdit => {
    const area = textareaRef.current;
    return { text: area?.value ?? "", start: area?.selectionStart ?? 0, end: area?.selectionEnd ?? 0 };
  };

  const select = (edit: TextEdit) => {
    const area = textareaRef.current;
    if (!area) return;
    area.focus();
    area.setSelectionRange(edit.start, edit.end);
  };
  const apply = (edit: TextEdit) => {
    // Edited as typed, the field holds the new text now: select at once, so keys pressed before
    // the next frame land where the user sees the selection. Otherwise React writes the text
    // on its next render, and the selection follows a frame later.
    if (editThroughField(textareaRef.current, edit.text, true)) select(edit);
    else {
      onEdit(edit.text);
      requestAnimationFrame(() => select(edit));
    }
  };

  const codeBlock = async () => {
    const before = current();
    const language = await prompt.ask("Enter language for syntax highlighting (optional)");
    apply(insertCodeBlock(before, language));
  };

  const link = async () => {
    const before = current();
    const url = await prompt.ask("Enter the link URL");
    if (!url) return;
    apply(insertLink(before, url));
  };

  const image = async () => {
    const before = current();
    const url = await prompt.ask("Enter the image URL");
    if (!url) return;
    const alt = await prompt.ask("Enter alt text (optional)");
    apply(insertImage(before, url, alt));
  };

  return (
    <div
      role="toolbar"
      aria-label="Formatting"
      className="flex flex-wrap items-center gap-0.5 border-b border-border px-2 py-1"
    >
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="ghost" size="sm" aria-label="Block style">
            <Pilcrow aria-hidden /> <ChevronDown aria-hidden className="size-3" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" onCloseAutoFocus={runAfterClose}>
          <DropdownMenuLabel>Block style</DropdownMenuLabel>
          {BLOCK_STYLES.map(([style, label]) => (
            <DropdownMenuItem key={style} onSelect={() => choose(() => apply(changeBlock(current(), style)))}>
              {label}
            </DropdownMenuItem>
          ))}
          <DropdownMenuItem onSelect={() => choose(() => void codeBlock())}>
            <SquareCode aria-hidden /> Code block
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      {INLINE.map(([style, label, Icon]) => (
        <ToolButton key={style} label={label} onClick={() => apply(applyInlineStyle(current(), style))}>
          <Icon aria-hidden />
        </ToolButton>
      ))}
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="ghost" size="icon" className="size-8" aria-label="Text color">
            <Palette aria-hidden />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" onCloseAutoFocus={runAfterClose}>
          <DropdownMenuLabel>Text color</DropdownMenuLabel>
          {TEXT_COLORS.map((color) => (
            <DropdownMenuItem
              key={color.name}
              onSelect={() => choose(() => apply(applyTextColor(current(), color.value)))}
            >
              <span aria-hidden className="size-3 rounded-full" style={{ backgroundColor: color.value }} />{" "}
              {color.name}
            </DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="ghost" size="icon" className="size-8" aria-label="Highlight color">
            <Highlighter aria-hidden />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" onCloseAutoFocus={runAfterClose}>
          <DropdownMenuLabel>Highlight</DropdownMenuLabel>
          {HIGHLIGHT_COLORS.map((color) => (
            <DropdownMenuItem
              key={color.name}
              onSelect={() => choose(() => apply(applyHighlight(current(), color.value)))}
            >
              <span aria-hidden className="size-3 rounded-full" style={{ backgroundColor: color.value }} />{" "}
              {color.name}
            </DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
      <ToolButton label="Insert link" onClick={() => void link()}>
        <Link aria-hidden />
      </ToolButton>
      <ToolButton label="Insert image" onClick={() => void image()}>
        <Image aria-hidden />
      </ToolButton>
      {prompt.element}
    </div>
  );
});
