import { act, render, screen } from "@testing-library/react";
import { useEffect, useState } from "react";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import type { FocusTarget } from "./types";
import { sectionFromPath } from "./types";
import {
  usePublishWorkspaceFocus,
  useWorkspaceFocus,
  useWorkspaceFocusActions,
  WorkspaceFocusProvider,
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
  return <p data-testid="focus">{`${focus.section}:${focus.target?.kind === "note" ? focus.target.content : "none"}`}</p>;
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
