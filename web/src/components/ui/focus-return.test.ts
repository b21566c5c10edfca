import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { waitFor } from "@testing-library/react";
import { currentOpener, installFocusMemory } from "./focus-memory";
import { captureReturnPoint, pickSurvivor, returnFocus } from "./focus-return";

// One page: a main region with a section holding a list of rows (each with Edit and Delete),
// a menu opened from a trigger, and a control before the list.
const fixture = `
  <main id="main-content" tabindex="-1">
    <button id="header-button">Header</button>
    <section id="lists">
      <button id="add">Add</button>
      <ul id="rows">
        ${[1, 2, 3]
          .map(
            (n) =>
              `<li id="row-${n}"><button id="edit-${n}">Edit ${n}</button><button id="delete-${n}">Delete ${n}</button></li>`,
          )
          .join("")}
      </ul>
    </section>
    <button id="menu-trigger" aria-controls="menu-1">More</button>
    <div role="menu" id="menu-1"><div role="menuitem" tabindex="-1" id="menu-item">Rename</div></div>
  </main>`;

const byId = (id: string) => document.getElementById(id)!;
const remove = (...ids: string[]) => ids.forEach((id) => byId(id).remove());

beforeEach(() => {
  document.body.innerHTML = fixture;
});
afterEach(() => {
  document.body.innerHTML = "";
});

describe("pickSurvivor", () => {
  it.each([
    { name: "the opener while it is there", opener: "delete-2", removed: [], expected: "delete-2" },
    {
      name: "the next row when the opener's row went",
      opener: "delete-2",
      removed: ["row-2"],
      expected: "edit-3",
    },
    {
      name: "the previous row when the last row went",
      opener: "delete-3",
      removed: ["row-3"],
      expected: "delete-2",
    },
    {
      name: "the section's first control when the list went",
      opener: "edit-1",
      removed: ["rows"],
      expected: "add",
    },
    {
      name: "the main region when everything around went",
      opener: "edit-1",
      removed: ["lists"],
      expected: "header-button",
    },
    {
      name: "the main region itself as the last resort",
      opener: "edit-1",
      removed: ["lists", "header-button", "menu-trigger"],
      expected: "main-content",
    },
  ])("$name", ({ opener, removed, expected }) => {
    const point = captureReturnPoint(byId(opener));
    remove(...removed);
    expect(pickSurvivor(point)?.id).toBe(expected);
  });

  it("skips a disabled neighbour", () => {
    const point = captureReturnPoint(byId("delete-2"));
    (byId("edit-3") as HTMLButtonElement).disabled = true;
    remove("row-2");
    expect(pickSurvivor(point)?.id).toBe("delete-3");
  });

  it("answers the main region for a point without an opener", () => {
    expect(pickSurvivor(captureReturnPoint(null))?.id).toBe("main-content");
  });
});

describe("currentOpener", () => {
  let uninstall: () => void;
  beforeEach(() => {
    uninstall = installFocusMemory();
  });
  afterEach(() => uninstall());

  it("is the focused element", () => {
    byId("edit-2").focus();
    expect(currentOpener()?.id).toBe("edit-2");
  });

  it("is the menu's trigger for a focused menu item", () => {
    byId("menu-item").focus();
    expect(currentOpener()?.id).toBe("menu-trigger");
  });

  it("is the menu's trigger, remembered, once the chosen item and its menu are gone", () => {
    byId("menu-item").focus();
    remove("menu-1");
    expect(document.activeElement).toBe(document.body);
    expect(currentOpener()?.id).toBe("menu-trigger");
  });

  it("is the row's own item for the menu of a list row, the list's one tab stop", () => {
    document.body.insertAdjacentHTML(
      "beforeend",
      `<ul><li data-nav-row><button data-nav-item tabindex="0" id="row-item">Errands</button>
        <button tabindex="-1" id="row-edit">Edit Errands</button>
        <button data-row-menu tabindex="-1" aria-controls="row-menu" id="row-trigger">Actions</button>
        <div role="menu" id="row-menu"><div role="menuitem" tabindex="-1" id="row-menu-item">Edit</div></div>
      </li></ul>`,
    );
    byId("row-menu-item").focus();
    expect(currentOpener()?.id).toBe("row-item");
    byId("row-edit").focus();
    expect(currentOpener()?.id).toBe("row-item");
  });

  it("is the last focused element when the focus fell to the page", () => {
    byId("edit-1").focus();
    byId("edit-1").blur();
    expect(currentOpener()?.id).toBe("edit-1");
  });
});

describe("returnFocus", () => {
  it("focuses the opener a frame later", async () => {
    const point = captureReturnPoint(byId("edit-2"));
    returnFocus(point);
    await waitFor(() => expect(document.activeElement?.id).toBe("edit-2"));
  });

  it("moves on to the survivor when the focused element is removed afterwards", async () => {
    const point = captureReturnPoint(byId("delete-2"));
    returnFocus(point);
    await waitFor(() => expect(document.activeElement?.id).toBe("delete-2"));
    remove("row-2");
    await waitFor(() => expect(document.activeElement?.id).toBe("edit-3"));
  });

  it("leaves a focus that something else put down before the frame", async () => {
    returnFocus(captureReturnPoint(byId("delete-2")));
    byId("add").focus();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(document.activeElement?.id).toBe("add");
  });

  it("lets go once the user moves on", async () => {
    returnFocus(captureReturnPoint(byId("delete-2")));
    await waitFor(() => expect(document.activeElement?.id).toBe("delete-2"));
    byId("add").focus();
    remove("row-2");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(document.activeElement?.id).toBe("add");
  });
});
