import { useEffect } from "react";
import { act, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PageRoot } from "@/app/routes";
import { TooltipProvider } from "@/components/ui/tooltip";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";
import type { ImageResult, TextResult } from "@/lib/bridge";
import { useFileSystem, type FileSystemContextValue } from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import { TodoProvider } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { StorageProviders } from "@/testing/renderStorage";
import { AssistantPanel } from "../AssistantPanel";
import { CONVERSATIONS_STORAGE_KEY } from "../conversations";
import type { Proposal } from "../proposals/types";

// The image service answers when the test says so: an apply can be made to outlast a page change.
const images = vi.hoisted(() => ({
  calls: [] as { resolve: (result: ImageResult) => void; reject: (failure: unknown) => void }[],
  keySaved: true,
}));
// Replies are held until the test releases them, so a question can be caught while it runs.
const replies = vi.hoisted(() => ({ calls: [] as ((result: TextResult) => void)[] }));
vi.mock("@/lib/ai", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/ai")>()),
  getOpenAiKeyStatus: async () => ({
    saved: images.keySaved,
    masked: images.keySaved ? "sk-••••abcd" : null,
  }),
  generateOpenAiImage: () =>
    new Promise<ImageResult>((resolve, reject) => images.calls.push({ resolve, reject })),
  streamOpenAiText: () => new Promise<TextResult>((resolve) => replies.calls.push(resolve)),
}));

// Every drawing of a reply's Markdown is counted: typing in the composer must draw none of them again.
const drawn = vi.hoisted(() => ({ replies: 0 }));
vi.mock("@/components/markdown", async (importOriginal) => {
  const real = await importOriginal<typeof import("@/components/markdown")>();
  return {
    ...real,
    MarkdownContent: (props: { content: string }) => {
      drawn.replies++;
      return real.MarkdownContent(props);
    },
  };
});

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let count = 0;
const image: ImageResult = {
  base64: "iVBORw0KGgo=",
  mimeType: "image/png",
  model: "gpt-image-1",
  requestId: null,
};

beforeEach(() => {
  shell = startShellCase();
  images.calls.length = 0;
  images.keySaved = true;
  replies.calls.length = 0;
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});
afterEach(endShellCase);

const panel: AssistantPanelState = {
  isOpen: true,
  width: 380,
  open() {},
  close() {},
  toggle() {},
  setWidth() {},
  focusRequest: 0,
};

const placeImage = (prompt: string): Proposal => ({
  kind: "place_board_image",
  boardId: "b1",
  boardName: "Dreams",
  prompt,
  model: "gpt-image-1",
  size: "1024x1024",
});

const card = (id: string, proposal: Proposal, createdAt = 1) => ({
  id,
  role: "proposal",
  content: "Proposed",
  createdAt,
  proposal,
  proposalStatus: "pending",
});

const envelope = (messages: unknown[]) =>
  JSON.stringify({ version: 1, conversations: { "section:tags": { updatedAt: 1, messages } } });

interface Opened {
  folder: string;
  fs(): FileSystemContextValue;
  go(path: string): Promise<void>;
  conversationFile(folder?: string): { messages: Record<string, unknown>[] } | undefined;
  boardItems(): unknown[];
}

function makeFolder(files: Record<string, string>): string {
  const folder = `/home/user/Assistant ${++count}`;
  shell.mkdirs(folder);
  for (const [path, text] of Object.entries(files)) shell.writeOutside(`${folder}/${path}`, text);
  return folder;
}

/** The real providers and the real page root; "/tags" draws the panel, "/todos" stands for any other page. */
async function open(messages: unknown[], shownPanel: AssistantPanelState = panel): Promise<Opened> {
  const folder = makeFolder({
    ".plumea/ai-conversations.json": envelope(messages),
    ".plumea/vision-boards.json": JSON.stringify([{ id: "b1", name: "Dreams", items: [] }]),
  });
  localStorage.setItem(WORKSPACE_PATH_KEY, folder);
  const latest: { current?: FileSystemContextValue } = {};
  function Probe() {
    const fs = useFileSystem();
    useEffect(() => {
      latest.current = fs;
    });
    return null;
  }
  const router = createMemoryRouter(
    [
      {
        element: <PageRoot />,
        children: [
          { path: "/tags", element: <AssistantPanel panel={shownPanel} /> },
          { path: "/todos", element: <p>Another page</p> },
          { path: "/settings", element: <SettingsProbe /> },
        ],
      },
    ],
    { initialEntries: ["/tags"] },
  );
  render(
    <TooltipProvider>
      <StorageProviders>
        <TodoProvider>
          <Probe />
          <RouterProvider router={router} />
        </TodoProvider>
      </StorageProviders>
    </TooltipProvider>,
  );
  const conversationFile = (at = folder) =>
    JSON.parse(shell.read(`${at}/.plumea/ai-conversations.json`) ?? "{}").conversations?.["section:tags"];
  await waitFor(() =>
    expect(screen.getByRole("textbox", { name: "Message the assistant" })).toHaveAttribute(
      "placeholder",
      images.keySaved ? "Ask about your notes, or paste something in" : "Add an API key in Settings first",
    ),
  );
  return {
    folder,
    fs: () => latest.current!,
    go: async (path) => {
      await act(() => router.navigate(path));
    },
    conversationFile,
    boardItems: () => JSON.parse(shell.read(`${folder}/.plumea/vision-boards.json`)!)[0].items,
  };
}

function SettingsProbe() {
  return <p>Settings opened with {JSON.stringify(useLocation().state)}</p>;
}

const cardNamed = (prompt: string) =>
  screen
    .getAllByRole("region", { name: "Generate an image for a board: Dreams" })
    .find((region) => within(region).queryByText(prompt))!;
const button = (region: HTMLElement, name: string) => within(region).getByRole("button", { name });

describe("applying from the assistant panel", () => {
  it("keeps an apply's outcome that ends while another page is shown, and never runs it twice", async () => {
    const page = await open([card("p1", placeImage("A lighthouse"))]);
    await waitFor(() => expect(cardNamed("A lighthouse")).toBeDefined());
    fireEvent.click(button(cardNamed("A lighthouse"), "Apply"));
    expect(images.calls).toHaveLength(1);

    await page.go("/todos");
    await page.go("/tags");
    // Back on the page the image is still being made: the card is still busy.
    await waitFor(() => expect(button(cardNamed("A lighthouse"), "Apply")).toBeDisabled());
    fireEvent.click(button(cardNamed("A lighthouse"), "Apply"));

    await page.go("/todos");
    await act(async () => images.calls[0].resolve(image));
    await page.go("/tags");

    const region = cardNamed("A lighthouse");
    expect(within(region).getByText("Applied")).toBeInTheDocument();
    expect(button(region, "Undo")).toBeEnabled();
    expect(images.calls).toHaveLength(1);
    await waitFor(() => expect(page.boardItems()).toHaveLength(1));
    await waitFor(() =>
      expect(page.conversationFile()!.messages[0]).toMatchObject({
        proposalStatus: "applied",
        content: 'Added an image to "Dreams"',
        undo: { kind: "remove_board_item" },
      }),
    );
  });

  it("keeps each card busy on its own while two applies run", async () => {
    await open([card("a", placeImage("First")), card("b", placeImage("Second"), 2)]);
    await waitFor(() => expect(cardNamed("Second")).toBeDefined());
    fireEvent.click(button(cardNamed("First"), "Apply"));
    fireEvent.click(button(cardNamed("Second"), "Apply"));
    expect(button(cardNamed("First"), "Apply")).toBeDisabled();
    expect(button(cardNamed("Second"), "Apply")).toBeDisabled();
    fireEvent.click(button(cardNamed("First"), "Apply"));
    expect(images.calls).toHaveLength(2);

    await act(async () => images.calls[0].resolve(image));
    await waitFor(() => expect(within(cardNamed("First")).getByText("Applied")).toBeInTheDocument());
    expect(button(cardNamed("Second"), "Apply")).toBeDisabled();
    await act(async () => images.calls[1].resolve(image));
    await waitFor(() => expect(within(cardNamed("Second")).getByText("Applied")).toBeInTheDocument());
  });

  it("does not reload the conversations when a save elsewhere fails", async () => {
    const page = await open([card("p1", placeImage("A lighthouse"))]);
    await waitFor(() => expect(cardNamed("A lighthouse")).toBeDefined());
    fireEvent.click(button(cardNamed("A lighthouse"), "Cancel"));
    // A to-do save that fails within the conversation's save delay.
    shell.failures.set("write_workspace_file", () => "The disk is full.");
    await act(async () => {
      await page
        .fs()
        .saveTodos([{ id: "l1", title: "Groceries", items: [] }])
        .catch(() => undefined);
    });
    shell.failures.clear();
    await waitFor(() => expect(page.fs().lastError).not.toBeNull());

    await waitFor(() =>
      expect(page.conversationFile()!.messages[0]).toMatchObject({ proposalStatus: "cancelled" }),
    );
    expect(within(cardNamed("A lighthouse")).getByText("Cancelled")).toBeInTheDocument();
  });

  it("never writes one folder's conversations into the next one's file", async () => {
    const page = await open([card("p1", placeImage("A lighthouse"))]);
    await waitFor(() => expect(cardNamed("A lighthouse")).toBeDefined());
    fireEvent.click(button(cardNamed("A lighthouse"), "Cancel"));
    const next = makeFolder({
      ".plumea/ai-conversations.json": envelope([
        { id: "n1", role: "user", content: "Hello there", createdAt: 5 },
      ]),
    });
    // The new folder's conversations take a while to read; meanwhile the user changes page.
    let release = () => {};
    const slowRead = new Promise<void>((resolve) => (release = resolve));
    const invoke = shell.invoke.bind(shell);
    vi.spyOn(shell, "invoke").mockImplementation(async (name, args) => {
      if (
        name === "read_workspace_file" &&
        args.root === next &&
        String(args.relativePath).includes(".plumea/ai-conversations")
      )
        await slowRead;
      return invoke(name, args);
    });
    shell.dialogAnswers = [next];
    await act(async () => {
      await page.fs().selectDirectory();
    });
    await page.go("/todos");
    await new Promise((resolve) => setTimeout(resolve, 800));
    await page.go("/tags");
    release();
    await waitFor(() => expect(screen.getByText("Hello there")).toBeInTheDocument());
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(page.conversationFile(next)!.messages.map((m) => m.id)).toEqual(["n1"]);
    // The change made just before the switch went to its own folder.
    expect(page.conversationFile()!.messages[0]).toMatchObject({ proposalStatus: "cancelled" });
    expect(
      JSON.parse(localStorage.getItem(CONVERSATIONS_STORAGE_KEY)!).conversations["section:tags"].messages,
    ).toHaveLength(1);
  });

  it("sends the user to the AI & Data tab of Settings for a key", async () => {
    images.keySaved = false;
    await open([]);
    fireEvent.click(screen.getByRole("link", { name: "Add a key in Settings" }));
    expect(await screen.findByText('Settings opened with {"tab":"ai-data"}')).toBeInTheDocument();
  });
});

describe("the panel and the keyboard", () => {
  const composer = () => screen.getByRole("textbox", { name: "Message the assistant" });

  it("puts the focus in the composer when the user asked for the panel", async () => {
    await open([], { ...panel, focusRequest: 1 });
    await waitFor(() => expect(composer()).toHaveFocus());
  });

  it("puts the focus on the panel itself while the composer is disabled", async () => {
    images.keySaved = false;
    await open([], { ...panel, focusRequest: 1 });
    await waitFor(() => expect(screen.getByRole("complementary", { name: "Assistant" })).toHaveFocus());
  });

  it("puts the focus in the composer of the narrow window's sheet too", async () => {
    vi.stubGlobal("innerWidth", 500);
    await open([], { ...panel, focusRequest: 1 });
    expect(screen.getByRole("dialog", { name: "Assistant" })).toBeInTheDocument();
    await waitFor(() => expect(composer()).toHaveFocus());
  });

  it("keeps its resize handle inside its own landmark", async () => {
    await open([]);
    const panelRegion = screen.getByRole("complementary", { name: "Assistant" });
    expect(
      within(panelRegion).getByRole("separator", { name: "Resize the assistant panel" }),
    ).toHaveAttribute("tabindex", "0");
  });

  it("takes no focus for a panel that was open when the page loaded", async () => {
    await open([]);
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(composer()).not.toHaveFocus();
  });
});

describe("a new chat", () => {
  const newChat = () => screen.getByRole("button", { name: /^Start a new chat about/ });

  it("cannot be started while a reply is on its way, and can once it has landed", async () => {
    await open([{ id: "u0", role: "user", content: "Earlier question", createdAt: 1 }]);
    await waitFor(() => expect(newChat()).toBeEnabled());
    fireEvent.change(screen.getByRole("textbox", { name: "Message the assistant" }), {
      target: { value: "Tell me more" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Send message" }));
    await waitFor(() => expect(replies.calls).toHaveLength(1));
    expect(newChat()).toBeDisabled();
    await act(async () =>
      replies.calls[0]({
        text: "Here is more.",
        toolCalls: [],
        model: "m",
        responseId: null,
        usage: { inputTokens: 1, outputTokens: 1 } as TextResult["usage"],
        cancelled: false,
      }),
    );
    await waitFor(() => expect(screen.getByText("Here is more.")).toBeInTheDocument());
    expect(newChat()).toBeEnabled();
  });
});

describe("typing in the composer", () => {
  it("draws none of the conversation again, however much it holds", async () => {
    const long = "A line of the reply.\n".repeat(2000);
    await open([
      { id: "u0", role: "user", content: "Earlier question", createdAt: 1 },
      { id: "a0", role: "assistant", content: long, createdAt: 2 },
      card("p1", { kind: "edit_note", path: "Plan.md", before: long, after: `${long}More.` }, 3),
    ]);
    await waitFor(() => expect(screen.getByRole("button", { name: "Apply" })).toBeInTheDocument());
    const composer = screen.getByRole("textbox", { name: "Message the assistant" });
    const before = drawn.replies;
    for (const text of ["H", "He", "Hel", "Hell", "Hello"]) fireEvent.change(composer, { target: { value: text } });
    expect(composer).toHaveValue("Hello");
    expect(drawn.replies).toBe(before);
  });
});
