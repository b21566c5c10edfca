import type { ReactNode } from "react";
import { configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useParams } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getToasts, resetToastsForTests } from "@/components/ui/use-toast";
import { useNotes } from "@/lib/storage";
import type { MemoryShell } from "@/testing/memoryShell";
import { noteText } from "@/testing/noteFactories";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, StorageProviders } from "@/testing/renderStorage";
import { ConstellationsPage } from "./ConstellationsPage";
import { listGroups } from "./constellationList";
import { drawConstellation } from "./drawConstellation";
import { FakeWorker } from "./fakeSimilarityWorker";
import { forgetSharedSimilarity } from "./useSimilarPairs";

vi.mock("./drawConstellation", () => ({ drawConstellation: vi.fn() }));
vi.mock("./constellationList", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./constellationList")>();
  return { ...actual, listGroups: vi.fn(actual.listGroups) };
});

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let folderCount = 0;

beforeEach(() => {
  shell = startShellCase();
  resetToastsForTests();
  // No offsets, so every node's place is known: untagged notes sit in the middle.
  vi.spyOn(Math, "random").mockReturnValue(0.5);
});
afterEach(() => {
  endShellCase();
  forgetSharedSimilarity();
});

function OpenedNote() {
  return <p>Opened {useParams().id}</p>;
}

function NotesReady({ children }: { children: ReactNode }) {
  return useNotes().notesStatus === "ready" ? children : null;
}

async function openMap(files: Record<string, string>) {
  const folder = `/home/user/Stars ${++folderCount}`;
  rememberWorkspace(shell, folder, files);
  render(
    <StorageProviders>
      <MemoryRouter initialEntries={["/constellations"]}>
        <Routes>
          <Route
            path="/constellations"
            element={
              <NotesReady>
                <ConstellationsPage />
              </NotesReady>
            }
          />
          <Route path="/note/:id" element={<OpenedNote />} />
        </Routes>
      </MemoryRouter>
    </StorageProviders>,
  );
  const canvas = await screen.findByRole("img", { name: "Map of notes and tags" });
  // The notes are laid out in a render after the page's own.
  await waitFor(() =>
    expect(canvas.closest("[data-constellation-area]")).toHaveAttribute("aria-busy", "false"),
  );
  return canvas;
}

const countLine = () => screen.getByText(/content connections found$/).textContent;

describe("constellation page", () => {
  it("counts content links both ways, follows the threshold, and keeps the count while switched off", async () => {
    await openMap({
      "a.md": "apple banana",
      "b.md": "apple cherry",
      "c.md": "durian elderberry",
    });
    expect(screen.getByRole("heading", { name: "Constellation View" })).toBeInTheDocument();
    expect(screen.getByText("30%")).toBeInTheDocument();
    expect(countLine()).toBe("0 content connections found");

    const slider = screen.getByLabelText("Threshold");
    fireEvent.change(slider, { target: { value: "0.1" } });
    expect(screen.getByText("10%")).toBeInTheDocument();
    await waitFor(() => expect(countLine()).toBe("2 content connections found"));

    await userEvent.click(screen.getByRole("switch", { name: "Show content connections" }));
    expect(slider).toBeDisabled();
    expect(countLine()).toBe("2 content connections found");
  });

  it("opens a note from a sub-folder when its circle is clicked, and names a tag in a toast", async () => {
    const canvas = await openMap({
      "Projects/plan.md": "the plan",
      "tagged.md": noteText({ tags: "[Personal]" }, "tagged"),
    });
    // The area has no size in this document, so the map takes the window's: the Personal star
    // (the first of four default tags) lies right of the centre, on a circle of a quarter of the height.
    const centre = { x: window.innerWidth / 2, y: window.innerHeight / 2 };
    const star = { x: centre.x + Math.min(window.innerWidth, window.innerHeight) / 4, y: centre.y };
    fireEvent.click(canvas, { clientX: star.x, clientY: star.y - 12 });
    expect(getToasts()[0]).toMatchObject({
      title: "Tag: Personal",
      description: "Notes with this tag will be highlighted",
    });

    fireEvent.click(canvas, { clientX: centre.x + 3, clientY: centre.y });
    expect(await screen.findByText("Opened Projects/plan.md")).toBeInTheDocument();
  });
});

describe("the list beside the map", () => {
  const files = {
    "Projects/plan.md": "the plan",
    "tagged.md": noteText({ tags: "[Personal]" }, "tagged words here"),
    "also.md": noteText({ tags: "[Personal, Work]" }, "tagged words here too"),
  };

  it("lists every tag and note, one tab stop, arrows inside, Enter on a note opens it", async () => {
    const user = userEvent.setup();
    await openMap(files);
    const list = screen.getByRole("navigation", { name: "Notes and tags" });
    const tagRows = within(list).getAllByRole("button", { expanded: false });
    const tagNames = [
      "Personal, 2 notes",
      "Work, 1 note",
      "Ideas, 0 notes",
      "Important, 0 notes",
      "Notes without tags, 1 note",
    ];
    expect(tagRows).toHaveLength(tagNames.length);
    tagNames.forEach((name, index) => expect(tagRows[index]).toHaveAccessibleName(name));

    // Tab from the slider lands in the list, on its first row.
    screen.getByLabelText("Threshold").focus();
    await user.tab();
    expect(document.activeElement).toBe(within(list).getByRole("button", { name: "Personal, 2 notes" }));
    await user.tab();
    expect(list.contains(document.activeElement)).toBe(false);
    await user.tab({ shift: true });
    await user.keyboard("{End}{ArrowRight}");
    expect(within(list).getByRole("button", { name: "Notes without tags, 1 note" })).toHaveAttribute(
      "aria-expanded",
      "true",
    );
    await user.keyboard("{ArrowRight}");
    const plan = within(list).getByRole("button", { name: "plan" });
    expect(plan).toHaveFocus();
    expect(plan).toHaveAccessibleDescription("0 similar notes");
    await user.keyboard("{Enter}");
    expect(await screen.findByText("Opened Projects/plan.md")).toBeInTheDocument();
  });

  it("opens a tag with Enter: the same toast as its star, and its notes with their similar counts", async () => {
    const user = userEvent.setup();
    await openMap(files);
    fireEvent.change(screen.getByLabelText("Threshold"), { target: { value: "0.1" } });
    await waitFor(() =>
      expect(screen.getByText(/content connections found$/).textContent).not.toMatch(/^0 /),
    );
    const list = screen.getByRole("navigation", { name: "Notes and tags" });
    within(list).getByRole("button", { name: "Personal, 2 notes" }).focus();
    await user.keyboard("{Enter}");
    expect(getToasts()[0]).toMatchObject({
      title: "Tag: Personal",
      description: "Notes with this tag will be highlighted",
    });
    const notes = within(within(list).getByRole("list", { name: "Notes in Personal" })).getAllByRole(
      "button",
    );
    expect(notes).toHaveLength(2);
    expect(notes[0]).toHaveAccessibleName("also");
    expect(notes[1]).toHaveAccessibleName("tagged");
    expect(within(list).getByRole("button", { name: "tagged" })).toHaveAccessibleDescription(
      "1 similar note",
    );
    // Left closes it again without a second toast.
    await user.keyboard("{ArrowLeft}");
    expect(within(list).queryByRole("list", { name: "Notes in Personal" })).not.toBeInTheDocument();
    expect(getToasts()).toHaveLength(1);
  });

  it("counts no similar notes while content connections are switched off, as the map shows none", async () => {
    const user = userEvent.setup();
    await openMap(files);
    fireEvent.change(screen.getByLabelText("Threshold"), { target: { value: "0.1" } });
    const list = screen.getByRole("navigation", { name: "Notes and tags" });
    await user.click(within(list).getByRole("button", { name: "Work, 1 note" }));
    const also = () => within(list).getByRole("button", { name: "also" });
    await waitFor(() => expect(also()).toHaveAccessibleDescription("1 similar note"));
    await user.click(screen.getByRole("switch", { name: "Show content connections" }));
    await waitFor(() => expect(also()).toHaveAccessibleDescription("0 similar notes"));
  });

  it("lights up on the map the star or circle of the focused row, and nothing once the focus leaves", async () => {
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
      callback(0);
      return 1;
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({} as CanvasRenderingContext2D);
    const user = userEvent.setup();
    await openMap(files);
    const hovered = () => vi.mocked(drawConstellation).mock.calls.at(-1)?.[4].hoveredId;
    const list = screen.getByRole("navigation", { name: "Notes and tags" });
    within(list).getByRole("button", { name: "Work, 1 note" }).focus();
    await waitFor(() => expect(hovered()).toBe("tag-2"));
    await user.keyboard("{ArrowRight}{ArrowRight}");
    await waitFor(() => expect(hovered()).toBe("note-also.md"));
    screen.getByLabelText("Threshold").focus();
    await waitFor(() => expect(hovered()).toBeNull());
  });
});

describe("the map drawn from the worker's parts", () => {
  it("keeps the notes in place while the parts arrive, draws each part, and lays out again only for a new threshold", async () => {
    FakeWorker.partEveryMs = 150;
    vi.stubGlobal("Worker", FakeWorker);
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
      callback(0);
      return 1;
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({} as CanvasRenderingContext2D);
    await openMap({
      "a.md": "rocket engines thrust",
      "b.md": "rocket engines fuel",
      "c.md": "garden flowers bloom",
      "d.md": "garden flowers water",
      "e.md": "rocket garden",
      "f.md": "quiet evening",
    });
    fireEvent.change(screen.getByLabelText("Threshold"), { target: { value: "0.1" } });
    const scenes = () => vi.mocked(drawConstellation).mock.calls.map((call) => call[3]);
    const drawnAfterChange = scenes().length;
    await waitFor(() => expect(FakeWorker.made.at(-1)?.answered).toBe(true));
    await waitFor(() => expect(countLine()).not.toBe("0 content connections found"));
    const final = Number(countLine()!.split(" ")[0]);
    const shown = scenes().slice(drawnAfterChange);
    // Parts one pair each: the map was drawn at several stages, over one and the same layout.
    const counts = shown.map((scene) => scene.content.count);
    expect(new Set(counts).size).toBeGreaterThan(2);
    expect(counts).toEqual([...counts].sort((x, y) => x - y));
    expect(2 * counts.at(-1)!).toBe(final);
    expect(new Set(shown.map((scene) => scene.constellation)).size).toBe(1);
    // The lines already on the layer are kept: each part only adds to them.
    const layers = vi
      .mocked(drawConstellation)
      .mock.calls.slice(drawnAfterChange)
      .map((call) => call[6]);
    expect(new Set(layers).size).toBe(1);

    // A class on the root that leaves the colours as they are (a dialog locking the scroll)
    // neither lays the map out again nor starts its lines afresh.
    const drawnBefore = vi.mocked(drawConstellation).mock.calls.length;
    document.documentElement.classList.add("scroll-locked");
    document.body.setAttribute("style", "overflow: hidden");
    await new Promise((resolve) => setTimeout(resolve, 50));
    const since = vi.mocked(drawConstellation).mock.calls.slice(drawnBefore);
    expect(
      since.every((call) => call[6] === layers[0] && call[3].constellation === shown[0].constellation),
    ).toBe(true);
    document.documentElement.classList.remove("scroll-locked");
    document.body.removeAttribute("style");

    fireEvent.change(screen.getByLabelText("Threshold"), { target: { value: "0.5" } });
    await waitFor(() => expect(scenes().at(-1)!.constellation).not.toBe(shown[0].constellation));
    expect(2 * scenes().at(-1)!.content.count).toBe(Number(countLine()!.split(" ")[0]));
  });

  it("lists the groups once per layout while the parts arrive, and the listed notes' counts follow the parts", async () => {
    FakeWorker.partEveryMs = 100;
    vi.stubGlobal("Worker", FakeWorker);
    const user = userEvent.setup();
    const canvas = await openMap({
      "a.md": "rocket engines thrust",
      "b.md": "rocket engines fuel",
      "c.md": noteText({ tags: "[Work]" }, "rocket engines water"),
      "d.md": noteText({ tags: "[Work]" }, "garden flowers bloom"),
      "e.md": noteText({ tags: "[Work]" }, "garden flowers water"),
    });
    const list = screen.getByRole("navigation", { name: "Notes and tags" });
    await user.click(within(list).getByRole("button", { name: "Work, 3 notes" }));
    const listed = vi.mocked(listGroups).mock.calls.length;
    const descriptions = () =>
      within(within(list).getByRole("list", { name: "Notes in Work" }))
        .getAllByRole("button")
        .map((row) => row.getAttribute("aria-describedby"))
        .map((id) => document.getElementById(id!)!.textContent)
        .sort();
    await waitFor(() => expect(FakeWorker.made.at(-1)?.answered).toBe(true));
    // At the first threshold: e with c and with d.
    await waitFor(() =>
      expect(descriptions()).toEqual(["1 similar note", "1 similar note", "2 similar notes"]),
    );
    expect(countLine()).not.toBe("0 content connections found");
    expect(vi.mocked(listGroups).mock.calls.length).toBe(listed);
    expect(canvas.closest("[data-constellation-area]")).toHaveAttribute("aria-busy", "false");
  });

  it("is busy from a change of threshold until the map is laid out for it", async () => {
    const canvas = await openMap({ "a.md": "apple banana", "b.md": "apple cherry" });
    const area = canvas.closest("[data-constellation-area]");
    fireEvent.change(screen.getByLabelText("Threshold"), { target: { value: "0.5" } });
    expect(area).toHaveAttribute("aria-busy", "true");
    await waitFor(() => expect(area).toHaveAttribute("aria-busy", "false"));
  });
});
