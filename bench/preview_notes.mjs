// What the preview benchmarks share: their notes, a folder opened the way a user opens one,
// and the steps of opening a note and switching the editor's mode.
import { execFileSync } from "node:child_process";
import { mkdtemp, readFile, realpath, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { descendantPids, processName } from "../web/e2e/desktop/harness.mjs";
import { openChosenFolder } from "./generated_workspace.mjs";

/** A README-like note: headings, paragraphs with inline markup, lists, code, tables, footnotes. */
export function bigNote(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const section = [
      `## Section ${i}`,
      `Some **bold** words, a [link](https://example.org/${i}) and \`code ${i}\`, with a note[^n${i}].`,
      `- item ${i}.1\n- item ${i}.2\n  - nested ${i}`,
      "```js\nconst value = " + i + ";\nconsole.log(value);\n```",
      `| key | value |\n|---|---|\n| ${i} | ${i * 2} |`,
      `> quoted ${i}`,
      `[^n${i}]: Footnote ${i}.`,
      "",
    ].join("\n\n");
    parts.push(section);
    size += section.length;
  }
  return parts.join("");
}

/**
 * Real READMEs joined to `bytes`: the large Markdown files of the machine's documentation,
 * repeated as needed (the README-like note where there are none).
 */
export async function realReadmes(bytes) {
  let found = [];
  try {
    found = execFileSync(
      "find",
      ["/usr/share/doc", "-name", "*.md", "-size", "+20k"],
      { encoding: "utf8" },
    )
      .split("\n")
      .filter(Boolean)
      .sort();
  } catch {
    found = [];
  }
  const texts = [];
  for (const file of found)
    texts.push(await readFile(file, "utf8").catch(() => ""));
  const usable = texts.filter((text) => text.length > 0);
  if (usable.length === 0)
    return {
      text: bigNote(bytes),
      sources: "generated (no large Markdown files found)",
    };
  let text = "";
  for (let i = 0; text.length < bytes; i++)
    text += `${usable[i % usable.length]}\n\n`;
  return {
    text: text.slice(0, bytes),
    sources: `${usable.length} files from /usr/share/doc`,
  };
}

/** A fresh Plumea with a folder of these notes, picked in the dialog and remembered by the page. */
export async function openNotesFolder(label, notes) {
  const folder = await realpath(
    await mkdtemp(path.join(os.tmpdir(), `plumea-${label}-`)),
  );
  for (const [name, text] of Object.entries(notes))
    await writeFile(path.join(folder, name), text);
  return openChosenFolder(label, folder);
}

/** Loads the notes page and waits until its notes are listed. */
export async function loadNotesPage(app, wait) {
  await app.open("/");
  await app.driver.wait(
    () =>
      app.driver.executeScript(
        `return performance.getEntriesByName("plumea:notes-loaded").length > 0`,
      ),
    wait,
  );
}

/** Opens the listed note `title` and waits until its text is in the text field; the time it took. */
export async function openNote(app, title, wait) {
  return app.driver.executeAsyncScript(
    `const [title, wait, done] = arguments;
     const start = performance.now();
     const button = [...document.querySelectorAll("[data-note] button")].find((b) => b.textContent.includes(title));
     if (!button) return done({ error: "no such note: " + title });
     button.click();
     const check = () => {
       const area = document.querySelector("textarea[aria-label='Note content']");
       if (area && area.value.length > 0) {
         requestAnimationFrame(() => done({ took: performance.now() - start, length: area.value.length }));
       } else if (performance.now() - start > wait) done({ error: "not shown in time" });
       else setTimeout(check, 5);
     };
     check();`,
    title,
    wait,
  );
}

/**
 * Switches the editor to `label` ("Edit", "Split", "Preview") and times it in the page: to the
 * text field showing its text (Split), to the preview's first content, and the largest
 * lateness of a 5 ms timer meanwhile (the longest the main thread was held). Gives up after `wait`.
 */
export async function switchMode(app, label, wait) {
  return app.driver.executeAsyncScript(
    `const [label, wait, done] = arguments;
     let worst = 0, last = performance.now();
     const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
     const start = performance.now();
     let text = null;
     const finish = (preview) => { clearInterval(timer); done({ text, preview, worst, took: performance.now() - start }); };
     [...document.querySelectorAll("[aria-label='Editor mode'] button")].find((b) => b.textContent === label).click();
     const check = () => {
       const now = performance.now() - start;
       const area = document.querySelector("textarea[aria-label='Note content']");
       if (text === null && area && area.value.length > 0) text = now;
       const content = document.querySelector(".markdown-content:not([aria-busy]) :is(h1, h2, h3, p, li, pre, table)");
       if (label === "Edit" ? text !== null : content) {
         // Held until the frame that shows it, and a little after, to see what the page does next.
         requestAnimationFrame(() => { const shown = performance.now() - start; setTimeout(() => finish(shown), 300); });
       } else if (now > wait) finish(null);
       else setTimeout(check, 5);
     };
     check();`,
    label,
    wait,
  );
}

/** The largest lateness of a 5 ms timer over `ms` on the page as it is: the idle floor. */
export async function idleHold(app, ms) {
  return app.driver.executeAsyncScript(
    `const [ms, done] = arguments;
     let worst = 0, last = performance.now();
     const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
     setTimeout(() => { clearInterval(timer); done(worst); }, ms);`,
    ms,
  );
}

/**
 * The web view's own floor for a long text in a text field: a bare `<textarea>` added to the
 * page as it is and given `text`, timed from the set to the next frame (what opening the note
 * in Edit cannot go below), then its width halved, timed to its layout (what Split does to
 * the note's field).
 */
export async function bareFieldFloor(app, text) {
  return app.driver.executeAsyncScript(
    `const [text, done] = arguments;
     const area = document.createElement("textarea");
     Object.assign(area.style, { position: "fixed", left: "0", top: "0", width: "700px", height: "600px" });
     document.body.append(area);
     requestAnimationFrame(() => {
       const start = performance.now();
       area.value = text;
       requestAnimationFrame(() => {
         const shown = performance.now() - start;
         const narrowed = performance.now();
         area.style.width = "350px";
         void area.scrollHeight;
         const rewidth = performance.now() - narrowed;
         area.remove();
         done({ shown, rewidth });
       });
     });`,
    text,
  );
}

/** The pids of the web processes below the program. */
export async function webProcesses(app) {
  const pids = [];
  for (const pid of await app.programPids()) {
    for (const below of [pid, ...(await descendantPids(pid))]) {
      if ((await processName(below))?.startsWith("WebKitWebProces"))
        pids.push(below);
    }
  }
  return pids;
}

/** The web processes' memory now (PSS and RSS summed, MB). */
export async function webMemoryMb(pids) {
  const sum = { pss: 0, rss: 0 };
  for (const pid of pids) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(
      () => "",
    );
    sum.rss += Number(/^Rss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) / 1024;
    sum.pss += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) / 1024;
  }
  return sum;
}

/** Samples the web processes' memory every ~100 ms until stopped; the peak. */
export function sampleWebMemory(pids) {
  const peak = { pss: 0, rss: 0 };
  let running = true;
  const loop = (async () => {
    while (running) {
      const now = await webMemoryMb(pids);
      peak.pss = Math.max(peak.pss, now.pss);
      peak.rss = Math.max(peak.rss, now.rss);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  return async () => {
    running = false;
    await loop;
    return peak;
  };
}

/** The 1-, 5- and 15-minute load averages. */
export async function loadAverage() {
  return (await readFile("/proc/loadavg", "utf8"))
    .split(" ")
    .slice(0, 3)
    .join(" ");
}
