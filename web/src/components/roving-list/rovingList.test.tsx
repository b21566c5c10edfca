import { useRef, useState } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, expect, it } from "vitest";
import { useRovingList } from "./rovingList";

beforeEach(() => {
  Object.assign(Element.prototype, { scrollIntoView: () => undefined });
});

/**
 * A folder tree beside a task list: "Folder" holds "Inner" (its notes "Deep") and the note
 * "Note 1"; "Task" is a checkbox row whose group opens through its expander button and holds
 * "Sub 1" and "Sub 2"; "Plain" is a row with nothing below it.
 */
function Fixture({ initiallyOpen }: { initiallyOpen: string[] }) {
  const ref = useRef<HTMLUListElement>(null);
  const { onKeyDown, onFocus } = useRovingList(ref);
  const [open, setOpen] = useState(new Set(initiallyOpen));
  const toggle = (name: string) =>
    setOpen((current) => {
      const next = new Set(current);
      if (!next.delete(name)) next.add(name);
      return next;
    });
  const folder = (name: string, children: React.ReactNode) => (
    <li data-nav-group="">
      <div data-nav-row="">
        <button
          type="button"
          tabIndex={-1}
          data-nav-item=""
          aria-expanded={open.has(name)}
          onClick={() => toggle(name)}
        >
          {name}
        </button>
      </div>
      {open.has(name) ? <ul>{children}</ul> : null}
    </li>
  );
  const note = (name: string) => (
    <li>
      <div data-nav-row="">
        <button type="button" tabIndex={-1} data-nav-item="">
          {name}
        </button>
        <button type="button" tabIndex={-1}>
          Edit {name}
        </button>
      </div>
    </li>
  );
  return (
    <>
      <button type="button">Before</button>
      <ul ref={ref} onKeyDown={onKeyDown} onFocus={onFocus}>
        {folder(
          "Folder",
          <>
            {folder("Inner", note("Deep"))}
            {note("Note 1")}
          </>,
        )}
        <li data-nav-group="">
          <div data-nav-row="">
            <input type="checkbox" aria-label="Task" tabIndex={-1} data-nav-item="" />
            <button
              type="button"
              tabIndex={-1}
              data-nav-expander=""
              aria-label="Expand Task"
              aria-expanded={open.has("Task")}
              onClick={() => toggle("Task")}
            />
          </div>
          {open.has("Task") ? (
            <ul>
              {note("Sub 1")}
              {note("Sub 2")}
            </ul>
          ) : null}
        </li>
        {note("Plain")}
      </ul>
      <button type="button">After</button>
    </>
  );
}

const nameOf = (element: Element | null) => element?.getAttribute("aria-label") ?? element?.textContent ?? "";

const openGroups = () =>
  [...document.querySelectorAll("[aria-expanded='true']")].map((element) =>
    nameOf(element).replace(/^Expand /, ""),
  );

it.each([
  // start, initially open, keys, focused after, open after
  { start: "Folder", open: [], keys: "{ArrowDown}", focused: "Task", expanded: [] },
  { start: "Folder", open: [], keys: "{ArrowRight}", focused: "Folder", expanded: ["Folder"] },
  { start: "Folder", open: ["Folder"], keys: "{ArrowRight}", focused: "Inner", expanded: ["Folder"] },
  { start: "Folder", open: ["Folder"], keys: "{ArrowLeft}", focused: "Folder", expanded: [] },
  {
    start: "Folder",
    open: ["Folder"],
    keys: "{ArrowDown}{ArrowDown}",
    focused: "Note 1",
    expanded: ["Folder"],
  },
  {
    start: "Folder",
    open: ["Folder", "Inner"],
    keys: "{End}",
    focused: "Plain",
    expanded: ["Folder", "Inner"],
  },
  { start: "Plain", open: [], keys: "{Home}", focused: "Folder", expanded: [] },
  { start: "Plain", open: [], keys: "{ArrowDown}", focused: "Plain", expanded: [] },
  { start: "Folder", open: [], keys: "{ArrowUp}", focused: "Folder", expanded: [] },
  // A note goes up to its folder, the folder to the one around it.
  {
    start: "Deep",
    open: ["Folder", "Inner"],
    keys: "{ArrowLeft}",
    focused: "Inner",
    expanded: ["Folder", "Inner"],
  },
  { start: "Inner", open: ["Folder"], keys: "{ArrowLeft}", focused: "Folder", expanded: ["Folder"] },
  { start: "Note 1", open: ["Folder"], keys: "{ArrowLeft}{ArrowLeft}", focused: "Folder", expanded: [] },
  // A closed subfolder has nothing to enter: Right opens it and stays.
  {
    start: "Inner",
    open: ["Folder"],
    keys: "{ArrowRight}{ArrowRight}",
    focused: "Deep",
    expanded: ["Folder", "Inner"],
  },
  // The checkbox row opens and closes through its expander.
  { start: "Task", open: [], keys: "{ArrowRight}", focused: "Task", expanded: ["Task"] },
  { start: "Task", open: ["Task"], keys: "{ArrowRight}", focused: "Sub 1", expanded: ["Task"] },
  { start: "Task", open: ["Task"], keys: "{ArrowLeft}", focused: "Task", expanded: [] },
  { start: "Sub 2", open: ["Task"], keys: "{ArrowLeft}", focused: "Task", expanded: ["Task"] },
  { start: "Sub 1", open: ["Task"], keys: "{ArrowDown}{ArrowDown}", focused: "Plain", expanded: ["Task"] },
  { start: "Plain", open: ["Task"], keys: "{ArrowUp}", focused: "Sub 2", expanded: ["Task"] },
  // A row with no group and no expander does not move on Left or Right.
  { start: "Plain", open: [], keys: "{ArrowLeft}{ArrowRight}", focused: "Plain", expanded: [] },
])("$start + $keys with $open open → $focused", async ({ start, open, keys, focused, expanded }) => {
  const user = userEvent.setup();
  render(<Fixture initiallyOpen={open} />);
  const startItem = screen.getByRole(start === "Task" ? "checkbox" : "button", { name: start });
  startItem.focus();
  await user.keyboard(keys);
  expect(nameOf(document.activeElement)).toBe(focused);
  expect(openGroups().sort()).toEqual([...expanded].sort());
  expect(document.querySelectorAll("[data-nav-item][tabindex='0']")).toHaveLength(1);
});

it("keeps one tab stop, on the row that last had the focus, also when code moves the focus", async () => {
  const user = userEvent.setup();
  render(<Fixture initiallyOpen={["Task"]} />);
  await user.tab();
  await user.tab();
  expect(nameOf(document.activeElement)).toBe("Folder");
  await user.tab();
  expect(nameOf(document.activeElement)).toBe("After");

  // A dialog hands the focus back to a row by code, not by the arrows.
  screen.getByRole("button", { name: "Sub 2" }).focus();
  await user.tab();
  expect(nameOf(document.activeElement)).toBe("After");
  await user.tab({ shift: true });
  expect(nameOf(document.activeElement)).toBe("Sub 2");
  expect(document.querySelectorAll("[data-nav-item][tabindex='0']")).toHaveLength(1);

  // Focus on a row's other button makes that row's item the tab stop.
  screen.getByRole("button", { name: "Edit Plain" }).focus();
  await user.tab({ shift: true });
  await user.tab({ shift: true });
  expect(nameOf(document.activeElement)).toBe("Before");
  await user.tab();
  expect(nameOf(document.activeElement)).toBe("Plain");
});
