import type { RootContent } from "hast";
import { describe, expect, it } from "vitest";
import footnotesAndHeadings from "./fixtures/footnotes-and-headings.md?raw";
import readmeShapes from "./fixtures/readme-shapes.md?raw";
import styleElement from "./fixtures/style-element.md?raw";
import { markdownTree } from "./markdownTree";
import { seededRandom } from "@/testing/seededRandom";
import { bigNote } from "./fixtures/bigNote";
import { PreviewRenderer } from "./previewPieces";

const withoutPositions = (value: unknown) =>
  JSON.stringify(value, (key, v: unknown) => (key === "position" ? undefined : v));

const drawnPieces = (renderer: PreviewRenderer, markdown: string) =>
  [...renderer.render(markdown)].filter((piece) => piece !== null);

/** Text nodes side by side read (and render) as one: the whole note's HTML pass joins them. */
function joinTexts(nodes: readonly RootContent[]): RootContent[] {
  const joined: RootContent[] = [];
  for (const node of nodes) {
    const last = joined.at(-1);
    if (node.type === "text" && last?.type === "text")
      joined[joined.length - 1] = { ...last, value: last.value + node.value };
    else joined.push(node);
  }
  return joined;
}

/** The note drawn a piece at a time, pieces joined, against the note drawn whole. */
function expectSameAsWhole(markdown: string, sizes = { first: 1, rest: 1 }) {
  const pieces = drawnPieces(new PreviewRenderer(sizes), markdown);
  const drawn = withoutPositions(joinTexts(pieces.flatMap((piece) => piece.nodes)));
  const whole = withoutPositions(joinTexts(markdownTree(markdown).children));
  // Where the two first differ, for a readable failure.
  let at = 0;
  while (at < drawn.length && drawn[at] === whole[at]) at++;
  expect(drawn.slice(Math.max(0, at - 300), at + 200)).toBe(whole.slice(Math.max(0, at - 300), at + 200));
  expect(drawn.length).toBe(whole.length);
  return pieces;
}

/** Blocks that end, continue or span blank lines in every way the cutting must respect. */
const BLOCKS: ((n: number) => string)[] = [
  (n) => `# Heading ${n % 3}`,
  () => "## Notes",
  (n) => `Title ${n}\n=====`,
  (n) => `Words [link ${n}][ref${n % 4}], [ref${(n + 1) % 4}] and a call[^f${n % 5}] with \`code ${n}\`.`,
  (n) => `A <span>span ${n}</span> and <b>bold\nacross</b> lines, <br> and [x](#notes).`,
  (n) => `[ref${n % 4}]: https://example.org/${n} "Title ${n}"`,
  (n) => `[^f${n % 5}]: Footnote ${n} with [ref${n % 4}].\n\n    More of footnote ${n}.`,
  (n) => `- item ${n}\n\n- loose item\n\n  continued ${n}\n  - nested`,
  (n) => `1. first ${n}\n2. second\n\n3. third`,
  (n) => "```js\nconst a = " + n + ";\n\n# not a heading\n\nx\n```",
  (n) => `~~~~\ncode ${n}\n\n~~~\nstill code\n~~~~`,
  (n) => `  \`\`\`\n  indented fence ${n}\n\nout\n  \`\`\``,
  (n) => `    indented code ${n}\n\n    more code`,
  (n) => `<div>\n\ninside *div* ${n}\n\n</div>`,
  (n) => `<details>\n<summary>Sum ${n}</summary>\n\nBody ${n}\n\n</details>`,
  (n) => `<!--\n\ncomment ${n}\n\n-->`,
  (n) => `<pre>\n\npre ${n}\n\n</pre>`,
  (n) => `| a | b |\n|---|---|\n| ${n} | [^f${n % 5}] |`,
  (n) => `> quote ${n}\n>\n> more\nlazy`,
  (n) => `> split ${n}\n\n> quote`,
  () => "---",
  () => "* * *",
  (n) => `- list ${n}\nlazy continuation\n\nafter the list`,
  (n) => "Text with `<div>` in code " + n + " and <em>open",
  (n) => `</em> closed ${n}`,
  (n) => "- item " + n + "\n\n  ```js\n  // Prints '<Buffer " + n + ">'.\n  ```",
  (n) => `* Returns: {Array<string>} ${n}`,
  (n) => `allow \\<code> in ${n} and \\\\<em>escaped backslash`,
  (n) => `<string>\n\nlone tag ${n}`,
  (n) => `A <type>typed</type> word and <T> open ${n}`,
  (n) => `words <div>opened ${n} in a paragraph`,
  (n) => `| <div>${n} | </em> |\n|---|---|\n| <section> | x |`,
];

function generatedNote(seed: number): string {
  const next = seededRandom(seed);
  const count = 5 + Math.floor(next() * 40);
  let text = "";
  for (let i = 0; i < count; i++) {
    const block = BLOCKS[Math.floor(next() * BLOCKS.length)](Math.floor(next() * 100));
    const gap = next() < 0.8 ? "\n\n" : next() < 0.5 ? "\n" : "\n\n\n";
    text += block + gap;
  }
  return text;
}

describe("a note drawn a piece at a time", () => {
  it("draws the benchmark's note as the whole note does, in pieces of every size", () => {
    const markdown = bigNote(40_000);
    expect(expectSameAsWhole(markdown, { first: 3_000, rest: 8_000 }).length).toBeGreaterThan(5);
    expectSameAsWhole(markdown, { first: 1, rest: 1 });
  });

  it("after an edit, draws the new text as the whole note does and keeps the other pieces' keys", () => {
    const before = bigNote(20_000).replace("## Section 3\n", "## Section 1\n");
    const renderer = new PreviewRenderer({ first: 500, rest: 1_000 });
    const first = drawnPieces(renderer, before);
    // A heading with the same words as one after it, and a footnote called before the others.
    const after = before.replace(
      "Some **bold** words, a [link](https://example.org/2)",
      "## Section 5\n\nNew[^n9]",
    );
    const second = drawnPieces(renderer, after);
    expect(withoutPositions(joinTexts(second.flatMap((piece) => piece.nodes)))).toBe(
      withoutPositions(joinTexts(markdownTree(after).children)),
    );
    const kept = second.filter((piece) => first.some((old) => old.key === piece.key));
    expect(kept.length).toBeGreaterThan(0);
    expect(kept.length).toBeLessThan(second.length);
    // Unchanged text before the edit keeps its key; so do later pieces whose ids did not move.
    expect(second[0].key).toBe(first[0].key);
  });

  it("draws generated notes as the whole note does, cut wherever it may be", () => {
    for (let seed = 1; seed <= 300; seed++) {
      const markdown = generatedNote(seed);
      const next = seededRandom(seed * 7919);
      const sizes =
        seed % 2
          ? { first: 1, rest: 1 }
          : { first: Math.floor(next() * 200), rest: Math.floor(next() * 400) };
      try {
        expectSameAsWhole(markdown, sizes);
      } catch (error) {
        const { actual, expected } = error as { actual?: unknown; expected?: unknown };
        throw new Error(
          `seed ${seed}: ${JSON.stringify(markdown)}\ndrawn ${JSON.stringify(actual)}\nwhole ${JSON.stringify(expected)}`,
        );
      }
    }
  });

  it.each([
    ["footnotes and headings", footnotesAndHeadings],
    ["style element", styleElement],
  ])("draws the fixture %s as the whole note does", (_, markdown) => {
    expect(expectSameAsWhole(markdown).length).toBeGreaterThan(1);
  });

  it("cuts past the README shapes that look like tags but leave nothing open", () => {
    // Code in a list, a type in angle brackets, an escaped `<`: each once kept the whole note
    // from being cut, and with footnotes it was drawn as one piece.
    const pieces = expectSameAsWhole(readmeShapes);
    const headings = pieces.filter((piece) => piece.nodes.some((node) => node.type === "element" && node.tagName === "h2"));
    expect(headings.length).toBe(3);
  });
});
