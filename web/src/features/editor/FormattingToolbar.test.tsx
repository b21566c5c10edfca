import { fireEvent, render, screen } from "@testing-library/react";
import { useCallback, useRef, useState } from "react";
import { expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { FormattingToolbar } from "./FormattingToolbar";
import { useTextPrompt } from "./TextPrompt";

// The toolbar's own prompt hook, counted: one call per drawing of the toolbar.
vi.mock("./TextPrompt", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./TextPrompt")>();
  return { ...actual, useTextPrompt: vi.fn(actual.useTextPrompt) };
});

// The editor's shape: a field holding its own text, its text in state for every key, the toolbar beside it.
function Editor() {
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  const [content, setContent] = useState("one two");
  const onEdit = useCallback((text: string) => setContent(text), []);
  return (
    <>
      <FormattingToolbar textareaRef={textareaRef} onEdit={onEdit} />
      <textarea
        aria-label="Note content"
        ref={textareaRef}
        defaultValue="one two"
        onChange={(event) => setContent(event.target.value)}
      />
      <output>{content}</output>
    </>
  );
}

it("is not drawn again for a key typed, and acts on the text typed since it was drawn", () => {
  const drawn = () => vi.mocked(useTextPrompt).mock.calls.length;
  render(
    <TooltipProvider>
      <Editor />
    </TooltipProvider>,
  );
  const area = screen.getByLabelText<HTMLTextAreaElement>("Note content");
  const before = drawn();
  for (const text of ["one two t", "one two th", "one two three"])
    fireEvent.change(area, { target: { value: text } });
  expect(screen.getByRole("status")).toHaveTextContent("one two three");
  expect(drawn()).toBe(before);
  area.setSelectionRange(8, 13);
  fireEvent.click(screen.getByRole("button", { name: "Bold" }));
  expect(screen.getByRole("status")).toHaveTextContent("one two **three**");
});
