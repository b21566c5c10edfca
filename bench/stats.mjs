// Small helpers shared by the benchmark scripts.

export function median(values) {
  return percentile(values, 0.5);
}

/** Nearest-rank percentile of `values` (0 < p ≤ 1). */
export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(
    sorted.length - 1,
    Math.max(0, Math.ceil(p * sorted.length) - 1),
  );
  return sorted[rank];
}

/** `--name=value` options over `defaults`; numbers stay numbers. */
export function parseOptions(argv, defaults) {
  const options = { ...defaults };
  for (const arg of argv) {
    const match = /^--([\w-]+)=(.*)$/.exec(arg);
    if (!match || !(match[1] in defaults))
      throw new Error(`unknown option ${arg}`);
    options[match[1]] =
      typeof defaults[match[1]] === "number" ? Number(match[2]) : match[2];
  }
  return options;
}

export function printTable(header, rows) {
  const widths = header.map((title, column) =>
    Math.max(title.length, ...rows.map((row) => String(row[column]).length)),
  );
  const line = (cells) =>
    cells.map((cell, column) => String(cell).padEnd(widths[column])).join("  ");
  console.log(line(header));
  console.log(widths.map((width) => "-".repeat(width)).join("  "));
  for (const row of rows) console.log(line(row));
}
