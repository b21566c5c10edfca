// The page's script and stylesheet sizes, raw and Brotli-compressed (the form the
// program embeds), read from the built dist/. Run after `cd web && npm run build`.
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const dist = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../dist",
);
const assets = path.join(dist, "assets");

const rows = [];
const totals = {};
for (const name of (await readdir(assets)).sort()) {
  const kind = path.extname(name).slice(1);
  if (kind !== "js" && kind !== "css") continue;
  const bytes = await readFile(path.join(assets, name));
  const brotli = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
  }).length;
  rows.push({ file: name, raw: bytes.length, brotli });
  totals[kind] ??= { raw: 0, brotli: 0 };
  totals[kind].raw += bytes.length;
  totals[kind].brotli += brotli;
}

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
for (const row of rows)
  console.log(
    `${row.file.padEnd(32)} ${kb(row.raw).padStart(12)} raw ${kb(row.brotli).padStart(12)} brotli`,
  );
for (const [kind, total] of Object.entries(totals)) {
  console.log(
    `total ${kind.padEnd(26)} ${kb(total.raw).padStart(12)} raw ${kb(total.brotli).padStart(12)} brotli`,
  );
}
