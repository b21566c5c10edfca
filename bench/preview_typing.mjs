// Typing into a 1 MB note: keystroke to the next drawn frame in Split (text field and live
// preview) against Edit (the text field alone, this benchmark's floor), in the same run. Each
// keystroke is an input event on the note's text field at a typing pace, with pauses between
// bursts so the preview renders while the next keys arrive.
// Run through bench/run.sh (it provides the display and the session bus).
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { makeUserDirs, startPlumea } from "../web/e2e/desktop/harness.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  bytes: 1_000_000,
  bursts: 4,
  keys: 15,
  pace: 120,
  pause: 1500,
  target: 1.2,
  // How long to wait for the notes and for the first preview (a busy machine needs minutes).
  wait: 120_000,
});

/** A README-like note: headings, paragraphs with inline markup, lists, code, tables, footnotes. */
function bigNote(bytes) {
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

const TYPE = async ({ keys, bursts, pace, pause }) => {
  const area = document.querySelector("textarea[aria-label='Note content']");
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const times = [];
  area.focus();
  for (let burst = 0; burst < bursts; burst++) {
    for (let key = 0; key < keys; key++) {
      const start = performance.now();
      const at = Math.floor(area.value.length / 2);
      setValue.call(area, area.value.slice(0, at) + "x" + area.value.slice(at));
      area.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      times.push(performance.now() - start);
      await sleep(pace);
    }
    await sleep(pause);
  }
  return times;
};

const folder = await mkdtemp(path.join(os.tmpdir(), "plumea-bench-preview-"));
const text = bigNote(options.bytes);
await writeFile(path.join(folder, "Big.md"), text);
const dirs = await makeUserDirs("bench-preview");
const app = await startPlumea({ label: "bench-preview", dirs, pick: folder, sessionTimeout: 60_000 });
const figures = {};
try {
  const picked = await app.invoke("shell.dialog.open", { directory: true, multiple: false, recursive: false });
  const approved = await app.invoke("approve_workspace", { path: picked.value });
  if (!approved.ok) throw new Error(`approval failed: ${JSON.stringify(approved)}`);
  await app.evaluate((remembered) => localStorage.setItem("plumea-workspace-path", remembered), approved.value.path);
  // A 1 MB text field is slow to set on a busy machine; the typing script may run for minutes.
  await app.driver.manage().setTimeouts({ script: 600_000 });
  await app.open("/");
  const openNote = async () => {
    await app.driver.wait(
      () => app.driver.executeScript(`return performance.getEntriesByName("plumea:notes-loaded").length > 0`),
      options.wait,
    );
    await app.driver.executeScript(`document.querySelector("[data-note] button").click()`);
    await app.driver.wait(
      () => app.driver.executeScript(`return document.querySelector("textarea[aria-label='Note content']")?.value.length > 0`),
      60_000,
    );
  };
  const mode = async (label) => {
    await app.driver.executeScript(
      `[...document.querySelectorAll("[aria-label='Editor mode'] button")].find((b) => b.textContent === arguments[0]).click()`,
      label,
    );
  };
  for (const label of ["Edit", "Split"]) {
    await app.open("/");
    await openNote();
    await mode(label);
    if (label === "Split") {
      await app.driver.wait(
        () => app.driver.executeScript(`return document.querySelectorAll(".markdown-content h2").length > 100`),
        options.wait,
      );
    }
    figures[label] = await app.driver.executeAsyncScript(
      `const done = arguments[1]; (${TYPE})(arguments[0]).then(done);`,
      options,
    );
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

const row = (label) => {
  const times = figures[label];
  return [label, median(times).toFixed(1), percentile(times, 0.9).toFixed(1), Math.max(...times).toFixed(1)];
};
printTable(["mode", "keystroke to frame, median (ms)", "p90 (ms)", "slowest (ms)"], [row("Edit"), row("Split")]);
const ratio = median(figures.Split) / median(figures.Edit);
const load = execFileSync("uptime").toString().trim();
console.log(
  `\n${(text.length / 1e6).toFixed(2)} MB note: Split ${median(figures.Split).toFixed(1)} ms per keystroke beside ` +
    `Edit (floor) ${median(figures.Edit).toFixed(1)} ms = ${ratio.toFixed(2)}x (target ${options.target}x) — ` +
    `${ratio <= options.target ? "within target" : "OVER TARGET"}; load: ${load}`,
);
process.exitCode = ratio <= options.target ? 0 : 2;
