import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StorageRoot } from "@/lib/storage";
import { DataCard } from "./data-card";

const state = vi.hoisted(() => ({
  desktop: true,
  root: null as StorageRoot | null,
  printed: [] as { html: string; path: string; options?: unknown }[],
  printFailure: null as string | null,
  written: [] as string[][],
  toasts: [] as { title: string; description?: string; variant?: string }[],
}));

vi.mock("@/lib/storage", () => ({
  isDesktopEnvironment: () => state.desktop,
  useFileSystem: () => ({ rootHandle: state.root }),
  useNotes: () => ({
    notesWithBodies: async () => [{ title: "Plan", content: "first line", tags: [], createdAt: "", updatedAt: "" }],
    notesStatus: "ready",
  }),
  directoryStore: {
    ensurePath: async () => undefined,
    writeBlob: async (_root: StorageRoot, segments: string[]) => void state.written.push(segments),
  },
}));
vi.mock("@/lib/bridge", () => ({
  print: {
    printHtmlToPdf: async (html: string, path: string, options?: unknown) => {
      if (state.printFailure) throw state.printFailure;
      state.printed.push({ html, path, options });
    },
  },
}));
vi.mock("@/components/ui/use-toast", () => ({
  toast: (shown: { title: string; description?: string; variant?: string }) => void state.toasts.push(shown),
}));

const workspace: StorageRoot = {
  kind: "desktop",
  name: "Notes",
  path: "/home/me/Notes",
  source: "workspace",
};

beforeEach(() => {
  Object.assign(Element.prototype, {
    hasPointerCapture: () => false,
    releasePointerCapture: () => undefined,
    scrollIntoView: () => undefined,
  });
  Object.assign(state, {
    desktop: true,
    root: workspace,
    printed: [],
    printFailure: null,
    written: [],
    toasts: [],
  });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

async function exportAs(label: string) {
  const user = userEvent.setup();
  render(<DataCard />);
  if (label !== "Markdown (.md)") {
    await user.click(screen.getByRole("combobox"));
    await user.click(await screen.findByRole("option", { name: label }));
  }
  fireEvent.click(screen.getByRole("button", { name: "Export" }));
}

describe("export on the desktop", () => {
  it("prints a PDF into the sidecar folder and names the file in the toast", async () => {
    await exportAs("PDF");
    await waitFor(() => expect(state.toasts).toHaveLength(1));
    const [{ path, html }] = state.printed;
    expect(path).toMatch(/^\/home\/me\/Notes\/\.plumea\/exports\/plumea-notes-.*\.pdf$/);
    expect(html).toContain("<h1>Plan</h1>");
    expect(state.toasts[0]).toEqual({
      title: "Export successful",
      description: `Your data has been exported in pdf format to ${path}.`,
    });
  });

  it("prints into app storage relative to its folder", async () => {
    state.root = {
      kind: "desktop",
      name: "App storage",
      path: "workspace",
      baseDir: "data",
      source: "app-data",
    };
    await exportAs("PDF");
    await waitFor(() => expect(state.toasts).toHaveLength(1));
    expect(state.printed[0].path).toMatch(/^workspace\/\.plumea\/exports\/plumea-notes-.*\.pdf$/);
    expect(state.printed[0].options).toEqual({ baseDir: "data" });
    expect(state.toasts[0].description).toMatch(
      /to \.plumea\/exports\/plumea-notes-.*\.pdf in App storage\.$/,
    );
  });

  it("reports a failed print as a failure, never as a success", async () => {
    state.printFailure = "The PDF could not be made: printing failed";
    await exportAs("PDF");
    await waitFor(() => expect(state.toasts).toHaveLength(1));
    expect(state.toasts[0]).toEqual({
      title: "Export failed",
      description: "The PDF could not be made: printing failed",
      variant: "destructive",
    });
  });

  it("names where a Markdown export went", async () => {
    await exportAs("Markdown (.md)");
    await waitFor(() => expect(state.toasts).toHaveLength(1));
    const name = state.written[0].at(-1);
    expect(state.written[0]).toEqual([".plumea", "exports", name]);
    expect(state.toasts[0].description).toBe(
      `Your data has been exported in markdown format to /home/me/Notes/.plumea/exports/${name}.`,
    );
  });
});

describe("export in a browser", () => {
  it("prints a PDF through the browser's print frame", async () => {
    state.desktop = false;
    const appended = vi.spyOn(document.body, "appendChild");
    await exportAs("PDF");
    await waitFor(() => expect(state.toasts).toHaveLength(1));
    expect(state.printed).toHaveLength(0);
    expect(appended.mock.calls.some(([node]) => node instanceof HTMLIFrameElement)).toBe(true);
  });

  it("names the downloaded file", async () => {
    state.desktop = false;
    vi.stubGlobal(
      "URL",
      Object.assign(URL, { createObjectURL: () => "blob:x", revokeObjectURL: () => undefined }),
    );
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => undefined);
    await exportAs("JSON");
    await waitFor(() => expect(state.toasts).toHaveLength(1));
    expect(state.toasts[0].description).toMatch(
      /^Your data has been exported in json format as plumea-notes-.*\.json\.$/,
    );
  });
});
