import { act, fireEvent, render, screen } from "@testing-library/react";
import { createRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorTextArea } from "./EditorTextArea";
import type { FindHighlight } from "./FindReplaceBar";

const CLOSED: FindHighlight = { isOpen: false, matches: [], currentIndex: -1 };

/** The field as the editor holds it: its text in state, `outside` setting it from elsewhere. */
function Field({ start, outside }: { start: string; outside?: (set: (text: string) => void) => void }) {
  const [text, setText] = useState(start);
  outside?.(setText);
  return <EditorTextArea textareaRef={createRef()} value={text} onChange={setText} highlight={CLOSED} />;
}

describe("EditorTextArea", () => {
  afterEach(() => vi.restoreAllMocks());

  it("does not write the whole text into the field again on each keystroke", () => {
    render(<Field start={"a long note ".repeat(1000)} />);
    const area = screen.getByRole("textbox", { name: "Note content" }) as HTMLTextAreaElement;
    const descriptor = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "defaultValue")!;
    const writes = vi.fn();
    vi.spyOn(HTMLTextAreaElement.prototype, "defaultValue", "set").mockImplementation(function (
      this: HTMLTextAreaElement,
      value: string,
    ) {
      writes(value.length);
      descriptor.set!.call(this, value);
    });
    const valueWrites = vi.spyOn(HTMLTextAreaElement.prototype, "value", "set");
    for (let key = 0; key < 5; key++) fireEvent.change(area, { target: { value: `${area.value}x` } });
    // The test's own five writes of the typed text, and nothing from the field's renders (React
    // clears an uncontrolled field's default value after its change events: no text is copied).
    expect(valueWrites).toHaveBeenCalledTimes(5);
    expect(writes.mock.calls.filter(([length]) => length > 0)).toEqual([]);
    expect(area.value.endsWith("xxxxx")).toBe(true);
  });

  it("shows text set from outside the field", () => {
    let setOutside: (text: string) => void = () => undefined;
    render(<Field start="before" outside={(set) => (setOutside = set)} />);
    const area = screen.getByRole("textbox", { name: "Note content" }) as HTMLTextAreaElement;
    expect(area.value).toBe("before");
    fireEvent.change(area, { target: { value: "typed" } });
    expect(area.value).toBe("typed");
    act(() => setOutside("from the disk"));
    expect(area.value).toBe("from the disk");
  });
});
