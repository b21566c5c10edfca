// The shell seen from the page: the embedded page files, the shell's own operations,
// native-to-page channels and events, navigation limits and persistent page storage.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { PAGE_ORIGIN, makeUserDirs, startPlumea, usePlumea, waitFor } from "./harness.mjs";

const app = usePlumea();

// Fetches addresses of the embedded origin from the page.
function fetchAll(paths) {
  return app.driver.executeAsyncScript(
    `const [paths, done] = arguments;
     Promise.all(paths.map(async (p) => {
       const r = await fetch(p);
       const bytes = new Uint8Array(await r.arrayBuffer());
       let hash = 0;
       for (const b of bytes) hash = (hash * 31 + b) >>> 0;
       return { path: p, status: r.status, type: r.headers.get("content-type"),
                allowOrigin: r.headers.get("access-control-allow-origin"),
                policy: r.headers.get("content-security-policy"),
                size: bytes.length, hash, head: new TextDecoder().decode(bytes.slice(0, 15)) };
     })).then(done, (e) => done({ error: String(e) }));`,
    paths,
  );
}

// Channel messages and the call's reply travel apart, so a reply can come first: wait
// (boundedly) for what is expected instead of a fixed pause.
const waitUntil = `const waitUntil = (cond) => new Promise((resolve) => {
         const deadline = Date.now() + 10000;
         const poll = () => (cond() || Date.now() > deadline ? resolve() : setTimeout(poll, 20));
         poll();
       });`;

describe("page files", () => {
  test("each address gets its file, its type, the origin header and no policy", async () => {
    await app.open("/");
    const scripts = await app.evaluate(() =>
      [...document.querySelectorAll("script[type=module]")].map((s) => new URL(s.src).pathname),
    );
    assert.equal(scripts.length, 1);
    const module = scripts[0];
    const answers = await fetchAll([
      "/",
      "/todos/",
      "/note/abc",
      "/about.html",
      `${module}?v=2`,
      "/robots.txt",
      "/logo.png",
      "/favicon.png",
      "/logo%2Epng",
      "/icon.png",
      "/screenshot.png",
    ]);
    const byPath = Object.fromEntries(answers.map((a) => [a.path, a]));
    for (const a of answers) {
      assert.equal(a.status, 200, a.path);
      assert.equal(a.allowOrigin, PAGE_ORIGIN, a.path);
      assert.equal(a.policy, null, a.path);
    }
    for (const p of ["/", "/todos/", "/note/abc", "/about.html"]) {
      assert.equal(byPath[p].type, "text/html", p);
      assert.equal(byPath[p].head.toLowerCase(), "<!doctype html>", p);
      assert.equal(byPath[p].hash, byPath["/"].hash, p);
    }
    assert.equal(byPath[`${module}?v=2`].type, "text/javascript");
    assert.equal(byPath["/robots.txt"].type, "text/plain");
    for (const p of ["/logo.png", "/favicon.png", "/logo%2Epng", "/icon.png", "/screenshot.png"]) {
      assert.equal(byPath[p].type, "image/png", p);
    }
    assert.equal(byPath["/favicon.png"].hash, byPath["/logo.png"].hash);
    assert.equal(byPath["/logo%2Epng"].hash, byPath["/logo.png"].hash);
  });

  test("the host document names its pictures, its one module and its one stylesheet, and holds no inline script", async () => {
    await app.open("/");
    const head = await app.evaluate(() => ({
      charset: document.characterSet,
      icon: document.querySelector("link[rel=icon]")?.getAttribute("href"),
      ogImage: document.querySelector("meta[property='og:image']")?.getAttribute("content"),
      description: document.querySelector("meta[name=description]")?.getAttribute("content"),
      stylesheets: document.querySelectorAll("link[rel=stylesheet][crossorigin]").length,
      modules: document.querySelectorAll("script[type=module][src][crossorigin]").length,
      inlineScripts: document.querySelectorAll("script:not([src])").length,
    }));
    assert.deepEqual(head, {
      charset: "UTF-8",
      icon: "/favicon.png",
      ogImage: "/logo.png",
      description: "Feature-rich note-taking app and markdown editor with AI assistant",
      stylesheets: 1,
      modules: 1,
      inlineScripts: 0,
    });
  });
});

describe("shell operations", () => {
  test("application data answers and window changes are refused", async () => {
    await app.open("/");
    const cases = [
      ["shell.app.get_name", { ok: true, value: "Plumea" }],
      ["shell.app.get_version", { ok: true, value: "2.5.0" }],
      ["shell.app.get_identifier", { ok: true, value: "app.plumea.plumea" }],
      ["shell.window.set_title", { ok: false, error: "Command shell.window.set_title not allowed by ACL" }],
      ["shell.nothing.here", { ok: false, error: "Command shell.nothing.here not allowed by ACL" }],
    ];
    for (const [name, expected] of cases) assert.deepEqual(await app.invoke(name, {}), expected, name);
  });
});

describe("native to page", () => {
  test("channel messages arrive in order, as JSON values", async () => {
    await app.open("/");
    const messages = [
      ...Array.from({ length: 300 }, (_, i) => ({ text: `delta ${i}` })),
      "</script><script>alert(1)</script>",
      'quote " backslash \\ newline \n unicode ✓ 🪶',
      null,
      0,
      [1, [2]],
      { nested: { ok: true } },
    ];
    const seen = await app.driver.executeAsyncScript(
      `const [messages, done] = arguments;
       const got = [];
       const ref = window.__plumeaShell.channel((m) => {
         got.push(m);
         if (got.length === messages.length) done({ got });
       });
       window.__plumeaShell.invoke("shell.automation.channel_echo", { channel: ref, messages })
         .then((n) => { if (n !== messages.length) done({ error: "count " + n }); }, (e) => done({ error: e }));`,
      messages,
    );
    assert.deepEqual(seen, { got: messages });
  });

  test("one channel passed to two calls at once gets every message of both, each in order", async () => {
    await app.open("/");
    const seen = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const got = { a: [], b: [] };
       const ref = window.__plumeaShell.channel((m) => got[m.tag].push(m.n));
       const send = (tag) => window.__plumeaShell.invoke("shell.automation.channel_echo", {
         channel: ref, messages: Array.from({ length: 100 }, (_, n) => ({ tag, n })) });
       ${waitUntil}
       Promise.all([send("a"), send("b")])
         .then(() => waitUntil(() => got.a.length + got.b.length >= 200))
         .then(() => done(got), (e) => done({ error: e }));`,
    );
    const expected = Array.from({ length: 100 }, (_, n) => n);
    assert.deepEqual(seen, { a: expected, b: expected });
  });

  test("the page hands channel messages over by sequence number", async () => {
    await app.open("/");
    const seen = await app.evaluate(() => {
      const got = [];
      const ref = window.__plumeaShell.channel((m) => got.push(m));
      const id = Number(ref.slice("plumea-channel:".length));
      const deliver = (m) =>
        document.dispatchEvent(new CustomEvent("plumea-bridge:deliver", { detail: JSON.stringify(m) }));
      deliver({ kind: "channel", id, seq: 2, message: "c" });
      deliver({ kind: "channel", id, seq: 0, message: "a" });
      const early = got.slice();
      deliver({ kind: "channel", id, seq: 1, message: "b" });
      deliver({ kind: "channel", id, seq: 1, message: "repeated" });
      deliver({ kind: "channel", id: id + 1000, seq: 0, message: "nobody listens" });
      return { early, got };
    });
    assert.deepEqual(seen, { early: ["a"], got: ["a", "b", "c"] });
  });

  test("a reference passed to one call after another keeps its order", async () => {
    await app.open("/");
    const seen = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const got = [];
       const ref = window.__plumeaShell.channel((m) => got.push(m));
       const send = (messages) => window.__plumeaShell.invoke("shell.automation.channel_echo", { channel: ref, messages });
       ${waitUntil}
       send([1, 2]).then(() => send([3, 4])).then(() => waitUntil(() => got.length >= 4))
         .then(() => done(got), (e) => done({ error: e }));`,
    );
    assert.deepEqual(seen, [1, 2, 3, 4]);
  });

  test("events reach only their listeners until they stop listening", async () => {
    await app.open("/");
    const seen = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const shell = window.__plumeaShell;
       const got = [];
       const stop = shell.listen("plumea://e2e-event", (p) => got.push(p));
       shell.listen("plumea://other", (p) => got.push({ wrong: p }));
       const emit = (payload) => shell.invoke("shell.automation.emit", { event: "plumea://e2e-event", payload });
       const settle = () => new Promise((r) => setTimeout(r, 300));
       ${waitUntil}
       emit({ id: 1 }).then(() => waitUntil(() => got.length >= 1)).then(settle).then(() => { stop(); return emit({ id: 2 }); }).then(settle)
         .then(() => done(got), (e) => done({ error: e }));`,
    );
    assert.deepEqual(seen, [{ id: 1 }]);
  });
});

describe("navigation", () => {
  test("the view never leaves the embedded origin", async () => {
    await app.open("/");
    await app.evaluate(() => {
      window.open("https://example.com/", "_blank");
      location.href = "https://example.com/";
    });
    await app.evaluate(() => {
      const a = document.createElement("a");
      a.href = "file:///etc/hostname";
      document.body.appendChild(a);
      a.click();
    });
    await new Promise((r) => setTimeout(r, 500));
    const href = await app.evaluate(() => location.href);
    assert.equal(href, `${PAGE_ORIGIN}/`);
    assert.equal(await app.evaluate(() => typeof window.__plumeaShell), "object");
  });
});

describe("page storage", () => {
  test("local storage and IndexedDB survive a restart", async () => {
    const dirs = await makeUserDirs("storage");
    const write = await startPlumea({ dirs });
    try {
      await write.driver.executeAsyncScript(
        `const done = arguments[0];
         localStorage.setItem("plumea-e2e", "kept");
         const open = indexedDB.open("plumea-e2e", 1);
         open.onupgradeneeded = () => open.result.createObjectStore("s");
         open.onsuccess = () => {
           const tx = open.result.transaction("s", "readwrite");
           tx.objectStore("s").put("kept too", "k");
           tx.oncomplete = () => { open.result.close(); setTimeout(() => done(true), 1500); };
         };`,
      );
    } finally {
      await write.close();
    }
    const read = await startPlumea({ dirs });
    try {
      const seen = await waitFor(() =>
        read.driver.executeAsyncScript(
          `const done = arguments[0];
           const local = localStorage.getItem("plumea-e2e");
           const open = indexedDB.open("plumea-e2e", 1);
           open.onsuccess = () => {
             const get = open.result.transaction("s").objectStore("s").get("k");
             get.onsuccess = () => done({ local, indexed: get.result });
             get.onerror = () => done(null);
           };
           open.onerror = () => done(null);`,
        ),
      );
      assert.deepEqual(seen, { local: "kept", indexed: "kept too" });
    } finally {
      await read.close();
    }
  });
});
