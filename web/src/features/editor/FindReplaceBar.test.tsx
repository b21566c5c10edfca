import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FindReplaceBar, type FindHighlight } from "./FindReplaceBar";

// Frames are held until the test lets them run: on a busy machine the next frame can come
// long after the user's next keystroke.
let frames: FrameRequestCallback[] = [];
const runFrames = () =>
  act(() => {
    const due = frames;
    frames = [];
    for (const callback of due) callback(performance.now());
  });

beforeEach(() => {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => {
    frames[id - 1] = () => undefined;
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
});

const onHighlightChange: (state: FindHighlight) => void = () => undefined;

function Editor({ initial }: { initial: string }) {
  const [content, setContent] = useState(initial);
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  return (
    <>
      <FindReplaceBar
        content={content}
        setContent={setContent}
        textareaRef={textareaRef}
        mode="edit"
        onModeChange={() => undefined}
        onHighlightChange={onHighlightChange}
      />
      <textarea aria-label="Note content" ref={textareaRef} value={content} onChange={(e) => setContent(e.target.value)} />
    </>
  );
}

/** Types into whatever holds the focus, as keystrokes reach the page one by one. */
function typeIntoFocus(text: string) {
  for (const letter of text) {
    const field = document.activeElement as HTMLInputElement | HTMLTextAreaElement;
    const { selectionStart = 0, selectionEnd = 0, value } = field;
    const start = selectionStart ?? 0;
    fireEvent.change(field, {
      target: { value: value.slice(0, start) + letter + value.slice(selectionEnd ?? start) },
    });
    field.setSelectionRange(start + 1, start + 1);
  }
}

const pressFind = () => fireEvent.keyDown(screen.getByLabelText("Note content"), { key: "f", ctrlKey: true });

describe("the find field", () => {
  it("has the focus as soon as it shows, and keeps what is typed before the next frame", async () => {
    render(<Editor initial={"alpha beta gamma\nbeta again and beta\n"} />);
    screen.getByLabelText<HTMLTextAreaElement>("Note content").focus();
    pressFind();
    await act(async () => undefined);
    const field = screen.getByLabelText<HTMLInputElement>("Find text");
    expect(document.activeElement).toBe(field);

    typeIntoFocus("bet");
    runFrames();
    typeIntoFocus("a");
    runFrames();
    expect(field.value).toBe("beta");
    expect(screen.getByLabelText<HTMLTextAreaElement>("Note content").value).toBe(
      "alpha beta gamma\nbeta again and beta\n",
    );
  });

  it("takes the focus again with its text selected when find is asked for while it shows", async () => {
    render(<Editor initial="one two" />);
    pressFind();
    await act(async () => undefined);
    typeIntoFocus("two");
    runFrames();
    screen.getByLabelText<HTMLTextAreaElement>("Note content").focus();
    pressFind();
    await act(async () => undefined);
    const field = screen.getByLabelText<HTMLInputElement>("Find text");
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 3]);
  });

  it("gives the focus back to the note at once when it closes", async () => {
    render(<Editor initial="one two" />);
    pressFind();
    await act(async () => undefined);
    fireEvent.keyDown(screen.getByLabelText("Find text"), { key: "Escape" });
    await act(async () => undefined);
    expect(screen.queryByLabelText("Find text")).toBeNull();
    expect(document.activeElement).toBe(screen.getByLabelText("Note content"));
  });
});
