// The assistant in the real program against the loopback stand-in of the OpenAI API: a
// question streams its reply into the panel after a lookup the model asked for, the
// conversation lands in the workspace, a proposed edit is written only once applied, and an
// apply that ends while another page is shown keeps its outcome and its undo; no new chat starts
// while a reply is on its way; Ctrl+J moves the focus into the composer and back.
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, tempFolder, startFakeOpenAi, usePlumea, waitFor } from "./harness.mjs";

let workspace;
let fake;

const app = usePlumea(async () => {
  workspace = await tempFolder("assistant");
  await writeFile(path.join(workspace, "Plan.md"), "buy milk\n");
  fake = await startFakeOpenAi();
  // The key, the open panel and the chosen folder are kept in the program's folders, so
  // a program started again after a failed case keeps them too.
  const prepare = async () => {
    await app.open("/");
    assert.equal((await app.invoke("openai_save_key", { key: "sk-test-assistant-0123456789" })).ok, true);
    await app.evaluate(() => localStorage.setItem("plumea-ai-panel-open", "true"));
    await app.chooseFromMenu("File", "Choose Workspace...");
    await app.press(Key.ESCAPE);
    // The panel checks for a key when it is created: a fresh page sees the saved one.
    await app.open("/");
  };
  return { pick: workspace, env: { PLUMEA_OPENAI_BASE_URL: fake.url }, prepare };
});

after(async () => {
  await fake?.close();
});
const panelText = () =>
  app.evaluate(() => document.querySelector("[data-slot=assistant-panel]")?.innerText ?? "");

const event = (payload) => `data: ${JSON.stringify(payload)}\n\n`;
const delta = (text) => event({ type: "response.output_text.delta", delta: text });
const completed = (output) =>
  event({
    type: "response.completed",
    response: {
      id: "resp_e2e",
      status: "completed",
      output,
      usage: { input_tokens: 1, output_tokens: 1, total_tokens: 2 },
    },
  });
const message = (text) => ({ type: "message", role: "assistant", content: [{ type: "output_text", text }] });
const functionCall = (name, args) => ({
  type: "function_call",
  call_id: `call_${name}`,
  name,
  arguments: JSON.stringify(args),
});

async function ask(question) {
  const composer = by.label("Message the assistant");
  await app.act(composer, (field) => field.sendKeys(question, Key.ENTER), { timeout: 15_000, enabled: true });
}

const bodies = async () =>
  (await fake.control("requests")).filter((r) => r.path === "/v1/responses").map((r) => JSON.parse(r.body));

describe("the assistant in the real program", () => {
  test("a question runs the lookup the model asks for and streams the answer into the panel", async () => {
    await fake.control("reset", {});
    await fake.control("scenarios", [
      { sse: [completed([functionCall("search_notes", { query: "milk" })])] },
      { sse: [delta("Plan.md "), delta("mentions milk."), completed([message("Plan.md mentions milk.")])] },
    ]);
    await ask("Where did I write about milk?");

    // The streamed text shows first; the finished turn, with its lookup line, replaces it.
    await waitFor(
      async () => {
        const text = await panelText();
        return text.includes("Plan.md mentions milk.") && /Searched notes for "milk", 1 match/.test(text);
      },
      { message: "the answer and its lookup line did not appear" },
    );

    const [first, second] = await bodies();
    assert.equal(first.stream, true);
    assert.ok(first.tools.some((tool) => tool.name === "search_notes"));
    assert.match(first.input.at(-2).content, /^<plumea_current_view>/);
    const output = second.input.find((item) => item.type === "function_call_output");
    assert.equal(JSON.parse(output.output).matches[0].path, "Plan.md");

    // The file is written a moment after each change (the question first, the answer
    // later), so wait for the whole conversation to appear in it.
    const stored = await waitFor(
      async () => {
        const text = await readFile(path.join(workspace, ".plumea", "ai-conversations.json"), "utf8").catch(
          () => "{}",
        );
        const conversation = JSON.parse(text).conversations?.["section:notes"];
        return conversation?.messages?.length >= 3 && conversation;
      },
      { message: "the conversation was not written to the workspace" },
    );
    assert.deepEqual(
      stored.messages.map((m) => m.role),
      ["user", "tool", "assistant"],
    );
  });

  test("a proposed edit changes nothing until the user applies it", async () => {
    await fake.control("reset", {});
    await fake.control("scenarios", [
      {
        sse: [
          completed([
            functionCall("propose_note_edit", { path: "Plan.md", content: "buy milk\nbuy bread\n" }),
          ]),
        ],
      },
      { sse: [delta("I proposed adding bread."), completed([message("I proposed adding bread.")])] },
    ]);
    await ask("Add bread to my plan");
    const card = by.label("Edit note: Plan.md");
    await app.find(card, { timeout: 15_000 });
    await waitFor(async () => (await panelText()).includes("I proposed adding bread."));
    assert.equal(await readFile(path.join(workspace, "Plan.md"), "utf8"), "buy milk\n");

    await app.click([card, by.button("Apply")]);
    await waitFor(
      async () => (await readFile(path.join(workspace, "Plan.md"), "utf8")).endsWith("buy milk\nbuy bread\n"),
      { message: "applying did not write the note" },
    );
    await waitFor(async () => (await panelText()).includes("Applied the edit to Plan.md"));
  });

  test("a to-do list applied while the user leaves for the To-Do page keeps its outcome and undo", async () => {
    const todosFile = path.join(workspace, ".plumea", "todos.json");
    const storedTitles = async () =>
      JSON.parse(await readFile(todosFile, "utf8").catch(() => "[]")).map((list) => list.title);
    await fake.control("reset", {});
    await fake.control("scenarios", [
      {
        sse: [
          completed([
            functionCall("propose_todo_list", { title: "Groceries", items: [{ content: "Oat milk" }] }),
          ]),
        ],
      },
      { sse: [delta("I proposed a list."), completed([message("I proposed a list.")])] },
    ]);
    await ask("Make me a grocery list");
    const card = by.label("New to-do list: Groceries");
    await app.find(card, { timeout: 15_000 });
    await waitFor(async () => (await panelText()).includes("I proposed a list."));
    assert.deepEqual(await storedTitles(), []);

    // Apply, and leave for the To-Do page in the same moment, before the apply has ended.
    await app.evaluate(() => {
      const region = document.querySelector('[aria-label="New to-do list: Groceries"]');
      [...region.querySelectorAll("button")].find((button) => button.textContent.trim() === "Apply").click();
      document.querySelector('nav[aria-label="Sections"] a[href="/todos"]').click();
    });
    await app.find(by.text("To-Do Lists"), { timeout: 15_000 });
    await waitFor(async () => (await storedTitles()).includes("Groceries"), {
      message: "the applied list did not reach the to-do file",
    });

    await app.click(by.css('nav[aria-label="Sections"] a[href="/"]'));
    await app.find([card, by.text("Applied")], { timeout: 15_000 });
    assert.match(await panelText(), /Created the list "Groceries"/);
    assert.equal((await storedTitles()).filter((title) => title === "Groceries").length, 1);

    await app.click([card, by.button("Undo")]);
    await waitFor(async () => !(await storedTitles()).includes("Groceries"), {
      message: "Undo did not remove the list from the file",
    });
    await app.find([card, by.text("Undone")]);
  });

  test("no new chat starts while a reply is on its way; the reply lands in its own conversation", async () => {
    const conversationFile = path.join(workspace, ".plumea", "ai-conversations.json");
    const storedMessages = async () =>
      JSON.parse(await readFile(conversationFile, "utf8").catch(() => "{}")).conversations?.["section:notes"]
        ?.messages ?? [];
    await fake.control("reset", {});
    await fake.control("scenarios", [
      { wait_for_release: true, sse: [delta("Late answer."), completed([message("Late answer.")])] },
    ]);
    const newChat = by.css("button[aria-label^='Start a new chat about']");
    await ask("Take your time");
    await waitFor(async () => (await app.attribute(newChat, "disabled")) !== null, {
      message: "New chat stayed enabled while the reply was on its way",
    });
    await fake.control("release", {});
    await waitFor(async () => (await panelText()).includes("Late answer."));
    await waitFor(async () => (await app.attribute(newChat, "disabled")) === null, {
      message: "New chat stayed disabled after the reply landed",
    });
    await waitFor(async () => (await storedMessages()).some((m) => m.content === "Late answer."), {
      message: "the reply was not saved with its question",
    });

    await app.click(newChat, { enabled: true });
    await waitFor(async () => !(await panelText()).includes("Late answer."));
    await waitFor(async () => (await storedMessages()).length === 0, {
      message: "the emptied conversation stayed in the workspace file",
    });
  });

  test("Ctrl+J puts the focus in the composer, and Ctrl+J again gives it back", async () => {
    const focused = () => app.evaluate(() => document.activeElement?.getAttribute("aria-label"));
    const panelShown = () =>
      app.evaluate(() => Boolean(document.querySelector("[data-slot=assistant-panel]")));
    const search = by.css("input[aria-label='Search notes']");
    await app.open("/");
    await app.click(search);
    if (await panelShown()) {
      await app.press(Key.chord(Key.CONTROL, "j"));
      await waitFor(async () => !(await panelShown()), { message: "Ctrl+J did not close the panel" });
      await app.click(search);
    }
    await app.press(Key.chord(Key.CONTROL, "j"));
    await waitFor(async () => (await focused()) === "Message the assistant", {
      message: "the composer did not take the focus",
    });
    await app.press(Key.chord(Key.CONTROL, "j"));
    await waitFor(async () => !(await panelShown()) && (await focused()) === "Search notes", {
      message: "the focus did not come back to the search field",
    });
    // The cases before this one leave the panel open; so does this one.
    await app.press(Key.chord(Key.CONTROL, "j"));
    await waitFor(panelShown);
  });

  test("the empty composer is tall enough for its whole hint", async () => {
    await app.open("/");
    const composer = by.label("Message the assistant");
    await app.find(composer, { timeout: 15_000 });
    const fit = await waitFor(() =>
      app.evaluate(() => {
        const field = document.querySelector("textarea[aria-label='Message the assistant']");
        if (!field || field.value !== "" || !field.placeholder.startsWith("Ask about")) return null;
        const shown = field.clientHeight;
        // The hint measured as the field's own text, for a moment.
        field.value = field.placeholder;
        const needed = field.scrollHeight;
        field.value = "";
        return { shown, needed };
      }),
    );
    assert.ok(
      fit.needed <= fit.shown + 1,
      `the hint needs ${fit.needed} px, the field shows ${fit.shown} px`,
    );
  });
});
