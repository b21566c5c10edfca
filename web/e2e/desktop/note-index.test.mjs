// The compact note index and the body fetch in the real program: the index tells every
// note what the scan and the batch read tell it, and the fetched bodies are the batch
// read's answers, once per address.
import assert from "node:assert/strict";
import { mkdir, readFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import ts from "typescript";
import { openWithNotesLoaded, REPO_ROOT, tempFolder, usePlumea } from "./harness.mjs";

const picked = await tempFolder("note-index");
const app = usePlumea({ pick: picked });

// The page's own parser of the body frames, compiled as the page build would.
async function loadBodyParser() {
  const source = await readFile(path.join(REPO_ROOT, "web/src/lib/bridge/noteBodies.ts"), "utf8");
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  const module = await import(`data:text/javascript;base64,${Buffer.from(outputText).toString("base64")}`);
  return module.parseNoteBodies;
}

async function ok(name, args) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name} failed: ${JSON.stringify(reply.error)}`);
  return reply.value;
}

// Fetches `url` from the page: its status, Cache-Control and body (Base64).
function fetchFromPage(url) {
  return app.evaluate(async (address) => {
    const response = await fetch(address);
    const bytes = new Uint8Array(await response.arrayBuffer());
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return { status: response.status, cache: response.headers.get("Cache-Control"), body: btoa(binary) };
  }, url);
}

// Fetches `url` from a frame of another (opaque) origin inside the page; resolves once the
// request went out, whatever the frame may read of the answer.
function fetchFromOtherOrigin(url, init) {
  return app.evaluate(
    (address, fetchInit) =>
      new Promise((resolve) => {
        const frame = document.createElement("iframe");
        frame.setAttribute("sandbox", "allow-scripts");
        frame.srcdoc = `<script>fetch(${JSON.stringify(address)}, ${JSON.stringify(fetchInit)})
          .then(() => parent.postMessage("sent", "*"), () => parent.postMessage("sent", "*"));</script>`;
        addEventListener("message", function done(event) {
          if (event.source !== frame.contentWindow) return;
          removeEventListener("message", done);
          frame.remove();
          resolve(event.data);
        });
        document.body.append(frame);
      }),
    url,
    init,
  );
}

const notes = {
  "plan.md": "---\ntitle: Plan\ntags: [work]\npinned: true\n---\n# Plan\n\nBody.\n",
  "crlf.md": "\uFEFF---\r\ntitle: Windows\r\n---\r\nLine one\r\nLine two\r\n",
  "Projects/deep/idea.md": "Idea without front matter\nsecond line\n",
  "Projects/empty.md": "",
  "only-front-matter.md": "---\ntitle: Only\n...",
  "emoji.md": "😀 at the start, € later\n",
};

async function seed() {
  for (const [label, text] of Object.entries(notes)) {
    await mkdir(path.dirname(path.join(picked, label)), { recursive: true });
    await writeFile(path.join(picked, label), text);
  }
  await writeFile(path.join(picked, "latin1.md"), Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x0a]));
  await writeFile(path.join(picked, "ignored.txt"), "not a note");
}

describe("note index and bodies", () => {
  test("the index and the fetched bodies answer as the scan and the batch read", async () => {
    await seed();
    // The page's own first load (app storage, its welcome notes) is done before the
    // folder is approved under it, so none of its writes lands in the folder.
    await openWithNotesLoaded(app, "/");
    const chosen = await ok("shell.dialog.open", { directory: true, multiple: false, recursive: false });
    await ok("approve_workspace", { path: chosen });

    const index = await ok("index_workspace_notes", {});
    const scan = await ok("scan_workspace_notes", {});
    const reads = await ok("read_workspace_notes", { relativePaths: scan.files });
    assert.deepEqual(index.folders, scan.folders);
    assert.equal(index.truncated, scan.truncated);
    assert.deepEqual(
      index.notes.map((note) => note.path),
      scan.files,
    );
    assert.equal(scan.files.length, 7);
    for (const [i, note] of index.notes.entries()) {
      const read = reads[i];
      assert.equal(note.revision, read.revision, note.path);
      assert.equal(note.lossy, read.lossy, note.path);
      assert.equal(note.size, (await stat(path.join(picked, note.path))).size, note.path);
      assert.ok(read.text.startsWith(note.head), note.path);
      assert.equal(note.complete === true, note.head === read.text, note.path);
    }
    const byPath = Object.fromEntries(index.notes.map((note) => [note.path, note]));
    assert.equal(byPath["plan.md"].head, "---\ntitle: Plan\ntags: [work]\npinned: true\n---\n");
    assert.equal(byPath["crlf.md"].head, "\uFEFF---\r\ntitle: Windows\r\n---\r\n");
    assert.equal(byPath["Projects/deep/idea.md"].head, "Idea without front matter\n");
    assert.equal(byPath["only-front-matter.md"].complete, true);
    assert.equal(byPath["latin1.md"].lossy, true);

    const asked = [...scan.files, "missing.md", "../outside.md"];
    const expected = await ok("read_workspace_notes", { relativePaths: asked });
    const { url } = await ok("open_note_bodies", { relativePaths: asked });
    assert.match(url, /^plumea:\/\/localhost\/\.plumea-bodies\/[0-9a-f]{32}$/);
    // Another origin's requests reach the handler and leave the read waiting.
    for (const init of [
      { mode: "cors" },
      { mode: "no-cors" },
      { mode: "no-cors", referrerPolicy: "no-referrer" },
    ]) {
      assert.equal(await fetchFromOtherOrigin(url, init), "sent", JSON.stringify(init));
    }
    const first = await fetchFromPage(url);
    assert.equal(first.status, 200);
    assert.equal(first.cache, "no-store");
    const parseNoteBodies = await loadBodyParser();
    assert.deepEqual(parseNoteBodies(new Uint8Array(Buffer.from(first.body, "base64"))), expected);

    const again = await fetchFromPage(url);
    assert.deepEqual({ status: again.status, body: again.body }, { status: 404, body: "" });
    const unknown = await fetchFromPage(`plumea://localhost/.plumea-bodies/${"0".repeat(32)}`);
    assert.deepEqual({ status: unknown.status, body: unknown.body }, { status: 404, body: "" });
  });
});
