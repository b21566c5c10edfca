// The large notes the benchmarks open.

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
