import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { contrastRatio, parseHex } from "@/components/ui/readable-color";
import { ThemeProvider } from "@/lib/appearance";
import { THEME_STORAGE_KEY } from "@/lib/appearance/theme-settings";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
import { rememberWorkspace, renderPageAt } from "@/testing/renderStorage";
import { CARD_SURFACE, CalendarPage } from "./CalendarPage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

const FOLDER = "/home/user/Calendar page";
let shell: MemoryShell;

const tomorrowNoon = () => {
  const day = new Date();
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1, 12).toISOString();
};

beforeEach(() => {
  shell = startShellCase();
  stubResizeObserver();
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  rememberWorkspace(shell, FOLDER, {
    "Dentist.md": `---\ncreated: ${tomorrowNoon()}\ntags: [Work, Personal, Ideas, Important]\n---\n**Bold** and [link](x)\n`,
    "Review.md": `---\ncreated: ${tomorrowNoon()}\n---\nPlain text`,
  });
});
afterEach(endShellCase);

const renderCalendar = (mode: "midnight" | "light") => {
  localStorage.setItem(THEME_STORAGE_KEY, JSON.stringify({ mode }));
  renderPageAt(
    "/calendar",
    <ThemeProvider>
      <CalendarPage />
    </ThemeProvider>,
  );
};

const cardOf = async (title: string) =>
  (await screen.findByRole("heading", { level: 3, name: title })).closest("li")!;

const rgbToHex = (rgb: string) =>
  `#${(rgb.match(/\d+/g) ?? [])
    .slice(0, 3)
    .map((part) => Number(part).toString(16).padStart(2, "0"))
    .join("")}`;

it.each(["midnight", "light"] as const)(
  "shows an event's plain text, an h3 title and tag chips that read at 4.5:1 in %s",
  async (mode) => {
    renderCalendar(mode);
    const card = await cardOf("Dentist");
    // The card is listed from the note's head; its text follows once the body is read.
    expect(await within(card).findByText("Bold and link")).toBeInTheDocument();
    const chips = within(card).getAllByText(/^(Work|Personal|Ideas|Important)$/);
    expect(chips).toHaveLength(4);
    const surface = parseHex(CARD_SURFACE[mode])!;
    for (const chip of chips) {
      const fill = parseHex(rgbToHex(chip.style.backgroundColor))!;
      const alpha = 0x30 / 255;
      const behind = `#${surface
        .map((channel, index) =>
          Math.round(channel * (1 - alpha) + fill[index] * alpha)
            .toString(16)
            .padStart(2, "0"),
        )
        .join("")}`;
      const readable = contrastRatio(rgbToHex(chip.style.color), behind) >= 4.5;
      expect({ chip: chip.textContent, readable }).toEqual({ chip: chip.textContent, readable: true });
    }
  },
);

it("asks in the page's own dialog before deleting an event: Cancel and Escape keep it, Delete removes the file", async () => {
  const user = userEvent.setup();
  const browserConfirm = vi.spyOn(window, "confirm");
  renderCalendar("midnight");
  await cardOf("Review");
  const question = () =>
    screen.getByRole("alertdialog", { name: "Are you sure you want to delete this event?" });

  await user.click(screen.getByRole("button", { name: "Delete Review" }));
  await user.click(within(question()).getByRole("button", { name: "Cancel" }));
  await user.click(screen.getByRole("button", { name: "Delete Review" }));
  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("alertdialog")).not.toBeInTheDocument());
  expect(shell.read(`${FOLDER}/Review.md`)).not.toBeNull();

  await user.click(screen.getByRole("button", { name: "Delete Review" }));
  await user.click(within(question()).getByRole("button", { name: "Delete" }));
  await waitFor(() => expect(screen.queryByRole("heading", { name: "Review" })).not.toBeInTheDocument());
  await waitFor(() => expect(shell.read(`${FOLDER}/Review.md`)).toBeNull());
  expect(screen.getByRole("heading", { level: 3, name: "Dentist" })).toBeInTheDocument();
  expect(browserConfirm).not.toHaveBeenCalled();
});

it("sets the page's month inside the sizing wrapper and marks the chosen day with the darkened fill", async () => {
  const user = userEvent.setup();
  renderCalendar("midnight");
  await cardOf("Dentist");
  const grid = screen.getByRole("grid");
  expect(grid.closest(".calendar-wrapper")).not.toBeNull();
  for (const name of ["rdp-day", "rdp-day_button", "rdp-weekday", "rdp-month_caption", "rdp-caption_label"]) {
    expect(document.querySelector(`.calendar-wrapper .${name}`)).not.toBeNull();
  }
  await user.click(screen.getByRole("button", { name: "Today" }));
  const chosen = screen.getByRole("button", { name: /, selected$/ });
  expect(chosen.parentElement!.className).toContain("[&>button]:bg-primary-fill");
});
