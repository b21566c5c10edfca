import { act, render, screen } from "@testing-library/react";
import { useEffect, useState } from "react";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import type { FocusTarget, NoteFocus } from "./types";
import { sectionFromPath } from "./types";
import {
  usePublishWorkspaceFocus,
  useWorkspaceFocus,
  useWorkspaceFocusActions,
  useWorkspaceFocusReader,
  useWorkspaceFocusValue,
  WorkspaceFocusProvider,
  type WorkspaceFocus,
  type WorkspaceFocusActions,
} from "./WorkspaceFocusProvider";

const note = (content: string): FocusTarget => ({
  kind: "note",
  path: "a.md",
  title: "A",
  content,
  isDirty: false,
  isNew: false,
  directory: "",
});

function Publisher({ target, replace }: { target: FocusTarget; replace?: (text: string) => void }) {
  usePublishWorkspaceFocus(target, replace);
  return null;
}

const shown: { actions?: WorkspaceFocusActions } = {};
function Reader() {
  const focus = useWorkspaceFocus();
  const actions = useWorkspaceFocusActions();
  useEffect(() => {
    shown.actions = actions;
  });
  return (
    <p data-testid="focus">{`${focus.section}:${focus.target?.kind === "note" ? focus.target.content : "none"}`}</p>
  );
}

describe("workspace focus", () => {
  it.each([
    ["/", "notes"],
    ["/note/a.md", "notes"],
    ["/calendar", "calendar"],
    ["/markdown-cheatsheet", "markdown-cheatsheet"],
    ["/unknown/x", "notes"],
  ])("%s is the section %s", (path, section) => {
    expect(sectionFromPath(path)).toBe(section);
  });

  it("keeps another component's newer focus when an older one unmounts, and shows it only in its section", () => {
    const first = note("first");
    const second = note("second");
    function Page() {
      const [both, setBoth] = useState(true);
      return (
        <>
          {both ? <Publisher target={first} /> : null}
          <Publisher target={second} />
          <button onClick={() => setBoth(false)}>drop</button>
        </>
      );
    }
    const { unmount } = render(
      <MemoryRouter>
        <WorkspaceFocusProvider>
          <Page />
          <Reader />
        </WorkspaceFocusProvider>
      </MemoryRouter>,
    );
    expect(screen.getByTestId("focus")).toHaveTextContent("notes:second");
    act(() => screen.getByText("drop").click());
    expect(screen.getByTestId("focus")).toHaveTextContent("notes:second");
    unmount();

    render(
      <MemoryRouter initialEntries={["/todos"]}>
        <WorkspaceFocusProvider>
          <Publisher target={first} />
          <Reader />
        </WorkspaceFocusProvider>
      </MemoryRouter>,
    );
    expect(screen.getByTestId("focus")).toHaveTextContent("todos:none");
  });

  it("replaces the open note's text only while it still shows the text the change was built on", () => {
    const replace = vi.fn();
    render(
      <MemoryRouter>
        <WorkspaceFocusProvider>
          <Publisher target={note("old")} replace={replace} />
          <Reader />
        </WorkspaceFocusProvider>
      </MemoryRouter>,
    );
    expect(shown.actions!.replaceOpenNoteContent("a.md", "other", "new")).toBe(false);
    expect(shown.actions!.replaceOpenNoteContent("b.md", "old", "new")).toBe(false);
    expect(replace).not.toHaveBeenCalled();
    expect(shown.actions!.replaceOpenNoteContent("a.md", "old", "new")).toBe(true);
    expect(replace).toHaveBeenCalledWith("new");
  });

  it("names the provider when a hook is used outside it", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Reader />)).toThrow("useWorkspaceFocus must be used within WorkspaceFocusProvider");
  });
});

const renders = { focus: 0, title: 0, reader: 0 };
const typed: { read?: () => WorkspaceFocus; type?: (target: FocusTarget) => void } = {};

function TypingEditor() {
  const [target, setTarget] = useState(() => note("a"));
  useEffect(() => {
    typed.type = setTarget;
  }, []);
  usePublishWorkspaceFocus(target);
  return null;
}

function TextReader() {
  const { target } = useWorkspaceFocus();
  useEffect(() => {
    renders.focus++;
  });
  return <p data-testid="text">{target?.kind === "note" ? target.content : ""}</p>;
}

function TitleReader() {
  const title = useWorkspaceFocusValue((focus) =>
    focus.target?.kind === "note" ? focus.target.title : null,
  );
  useEffect(() => {
    renders.title++;
  });
  return <p data-testid="title">{title}</p>;
}

function LaterReader({ publish }: { publish?: FocusTarget }) {
  const read = useWorkspaceFocusReader();
  useEffect(() => {
    renders.reader++;
    typed.read = read;
  });
  return publish ? <Publisher target={publish} /> : null;
}

describe("readers of the focus", () => {
  it("draws again the readers of the text for each change of it, and a reader of one value only when that value changes", () => {
    render(
      <MemoryRouter>
        <WorkspaceFocusProvider>
          <TypingEditor />
          <TextReader />
          <TitleReader />
          <LaterReader />
        </WorkspaceFocusProvider>
      </MemoryRouter>,
    );
    const before = { ...renders };
    for (const text of ["ab", "abc", "abcd"]) act(() => typed.type!(note(text)));
    expect(screen.getByTestId("text")).toHaveTextContent("abcd");
    expect(renders.focus - before.focus).toBe(3);
    expect(renders.title).toBe(before.title);
    expect(renders.reader).toBe(before.reader);
    const read = typed.read!();
    expect(read.target?.kind === "note" && read.target.content).toBe("abcd");
    // The same focus reads as the same object until it changes.
    expect(typed.read!()).toBe(read);
    act(() => typed.type!({ ...(note("abcd") as NoteFocus), title: "B" }));
    expect(screen.getByTestId("title")).toHaveTextContent("B");
    expect(renders.title).toBe(before.title + 1);
  });

  it("reads no target of another section, and names the provider when a reader is used outside it", () => {
    render(
      <MemoryRouter initialEntries={["/calendar"]}>
        <WorkspaceFocusProvider>
          <LaterReader publish={note("elsewhere")} />
        </WorkspaceFocusProvider>
      </MemoryRouter>,
    );
    expect(typed.read!()).toEqual({ section: "calendar", target: null });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<TitleReader />)).toThrow(
      "useWorkspaceFocusValue must be used within WorkspaceFocusProvider",
    );
  });
});
