// A generated folder shaped like a real documentation corpus rather than like the
// uniform standard workspace: about 1,200 Markdown files of very different sizes (21 MB
// in all, six of 0.7–0.96 MB), a few levels of folders, some files with CRLF endings,
// some with a byte-order mark, a few with front matter. Real time follows bytes, not
// notes, so an open that only looks at note counts would miss what this folder costs.
//
//   node bench/real_shaped_workspace.mjs OUT [--seed=N]
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const REAL_SHAPED = { notes: 1200, bytes: 21 * 1024 * 1024, large: 6 };

/** mulberry32: the same folder on every machine for a seed. */
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORDS = (
  "the option file value set when default command system use see section list more " +
  "configuration server client user data version support example output input program " +
  "manual package install path directory name time run mode error message return string"
).split(" ");

function paragraph(next, words) {
  const out = [];
  for (let i = 0; i < words; i++) out.push(WORDS[Math.floor(next() * WORDS.length)]);
  out[0] = out[0][0].toUpperCase() + out[0].slice(1);
  return `${out.join(" ")}.`;
}

/** About `bytes` of README-like Markdown: headings, prose, lists, code blocks, tables. */
function documentText(next, bytes, title) {
  const parts = [`# ${title}\n`];
  let size = parts[0].length;
  let section = 0;
  while (size < bytes) {
    const roll = next();
    let block;
    if (roll < 0.08) block = `## ${++section}. ${paragraph(next, 3).slice(0, -1)}\n`;
    else if (roll < 0.2) block = Array.from({ length: 3 + Math.floor(next() * 5) }, () => `- ${paragraph(next, 6)}`).join("\n") + "\n";
    else if (roll < 0.3) block = "```sh\n" + Array.from({ length: 4 }, () => `$ ${WORDS[Math.floor(next() * WORDS.length)]} --${WORDS[Math.floor(next() * WORDS.length)]}`).join("\n") + "\n```\n";
    else if (roll < 0.34) block = "| name | value |\n|---|---|\n" + Array.from({ length: 4 }, () => `| ${WORDS[Math.floor(next() * WORDS.length)]} | ${Math.floor(next() * 1000)} |`).join("\n") + "\n";
    else block = `${paragraph(next, 20 + Math.floor(next() * 60))}\n`;
    parts.push(block, "\n");
    size += block.length + 1;
  }
  return parts.join("");
}

/** File sizes: six large ones, the rest log-normally spread so the total is `bytes`. */
function sizes(next, { notes, bytes, large }) {
  const big = Array.from({ length: large }, () => Math.floor((0.7 + next() * 0.26) * 1024 * 1024));
  const rest = Array.from({ length: notes - large }, () => Math.exp(next() * 2.2 + next() * 2.2));
  const left = bytes - big.reduce((a, b) => a + b, 0);
  const scale = left / rest.reduce((a, b) => a + b, 0);
  return [...big, ...rest.map((weight) => Math.max(200, Math.floor(weight * scale)))];
}

export function makeRealShapedWorkspace(out, seed = 1) {
  const next = random(seed);
  const folders = [""];
  for (let i = 0; i < 60; i++) {
    const parent = folders[Math.floor(next() * folders.length)];
    if (parent.split("/").length >= 4) continue;
    folders.push(parent === "" ? `docs-${i}` : `${parent}/part-${i}`);
  }
  for (const folder of folders) mkdirSync(path.join(out, folder), { recursive: true });
  const all = sizes(next, REAL_SHAPED);
  // Large files first in the walk order of nobody in particular: spread them out.
  for (let i = all.length - 1; i > 0; i--) {
    const j = Math.floor(next() * (i + 1));
    [all[i], all[j]] = [all[j], all[i]];
  }
  let written = 0;
  all.forEach((bytes, index) => {
    const folder = folders[Math.floor(next() * folders.length)];
    const title = `${WORDS[index % WORDS.length]} ${index}`;
    let text = documentText(next, bytes, title);
    if (next() < 0.1) text = `---\ntags: [reference, ${WORDS[index % WORDS.length]}]\n---\n${text}`;
    if (next() < 0.12) text = text.replaceAll("\n", "\r\n");
    const bom = next() < 0.05 ? "\uFEFF" : "";
    const name = `${title.replaceAll(" ", "-")}.${next() < 0.9 ? "md" : "markdown"}`;
    writeFileSync(path.join(out, folder, name), bom + text);
    written += Buffer.byteLength(bom + text);
  });
  return { notes: all.length, bytes: written, folders: folders.length - 1 };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [out, ...rest] = process.argv.slice(2);
  if (!out) {
    console.error("usage: real_shaped_workspace.mjs OUT [--seed=N]");
    process.exit(1);
  }
  const seed = Number(/^--seed=(\d+)$/.exec(rest[0] ?? "")?.[1] ?? 1);
  mkdirSync(out, { recursive: true });
  const made = makeRealShapedWorkspace(out, seed);
  console.log(`${made.notes} notes, ${(made.bytes / 1024 / 1024).toFixed(1)} MB, ${made.folders} folders`);
}
