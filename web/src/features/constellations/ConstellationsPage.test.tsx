import type { ReactNode } from "react";
import { configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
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
afterEach(endShellCase);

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
  return screen.findByRole("img", { name: "Map of notes and tags" });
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
