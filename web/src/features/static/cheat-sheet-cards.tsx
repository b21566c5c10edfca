import type { ReactNode } from "react";

export interface CheatSheetCard {
  title: string;
  /** The Markdown source, one line per row. */
  source: string[];
  /** Hand-made markup showing how it looks. */
  preview: ReactNode;
  remark?: string;
}

const link = "text-primary-text underline-offset-4 hover:underline";
const inlineCode = "rounded bg-muted px-1 py-0.5 font-mono text-sm";

export const basicCards: CheatSheetCard[] = [
  {
    title: "Headings",
    source: [
      "# Heading 1",
      "## Heading 2",
      "### Heading 3",
      "#### Heading 4",
      "##### Heading 5",
      "###### Heading 6",
    ],
    preview: (
      <div className="space-y-1">
        <p className="text-2xl font-bold">Heading 1</p>
        <p className="text-xl font-bold">Heading 2</p>
        <p className="text-lg font-bold">Heading 3</p>
        <p className="text-base font-bold">Heading 4</p>
        <p className="text-sm font-bold">Heading 5</p>
        <p className="text-xs font-bold">Heading 6</p>
      </div>
    ),
  },
  {
    title: "Emphasis",
    source: ["*italic*", "**bold**", "~~strikethrough~~", "*You **can** combine them*"],
    preview: (
      <div className="space-y-1">
        <p>
          <em>italic</em>
        </p>
        <p>
          <strong>bold</strong>
        </p>
        <p>
          <del>strikethrough</del>
        </p>
        <p>
          <em>
            You <strong>can</strong> combine them
          </em>
        </p>
      </div>
    ),
  },
  {
    title: "Lists",
    source: [
      "- Unordered item",
      "- Another item",
      "  - Nested item",
      "  - Another nested item",
      "- Last item",
      "",
      "1. Ordered item",
      "2. Another item",
      "3. Last item",
    ],
    preview: (
      <div className="space-y-3">
        <ul className="list-disc pl-5">
          <li>Unordered item</li>
          <li>
            Another item
            <ul className="list-[circle] pl-5">
              <li>Nested item</li>
              <li>Another nested item</li>
            </ul>
          </li>
          <li>Last item</li>
        </ul>
        <ol className="list-decimal pl-5">
          <li>Ordered item</li>
          <li>Another item</li>
          <li>Last item</li>
        </ol>
      </div>
    ),
  },
  {
    title: "Links & Images",
    source: ["[Link text](https://example.com)", "![Alt text](https://example.com/image.png)"],
    preview: (
      <div className="space-y-2">
        <p>
          <a className={link} href="https://example.com" target="_blank" rel="noopener noreferrer">
            Link text
          </a>
        </p>
        <p className="text-sm text-muted-foreground italic">Image would be displayed here</p>
      </div>
    ),
  },
  {
    title: "Code",
    source: [
      "`inline code`",
      "",
      "```",
      "// A code block",
      "function greet() {",
      '  console.log("Hello!");',
      "}",
      "```",
    ],
    preview: (
      <div className="space-y-2">
        <p>
          <code className={inlineCode}>inline code</code>
        </p>
        <pre
          tabIndex={0}
          className="overflow-x-auto rounded-md border border-border bg-surface-elevated p-3 font-mono text-sm"
        >
          {'// A code block\nfunction greet() {\n  console.log("Hello!");\n}'}
        </pre>
      </div>
    ),
  },
  {
    title: "Blockquotes",
    source: ["> This is a blockquote", "> ", "> It can span multiple lines"],
    preview: (
      <blockquote className="space-y-2 border-l-4 border-primary/50 pl-4 italic">
        <p>This is a blockquote</p>
        <p>It can span multiple lines</p>
      </blockquote>
    ),
  },
  {
    title: "Paragraphs",
    source: ["First paragraph.", "", "Second paragraph.", "", "Line break  ", "with two spaces at end."],
    preview: (
      <div className="space-y-2">
        <p>First paragraph.</p>
        <p>Second paragraph.</p>
        <p>
          Line break
          <br />
          with two spaces at end.
        </p>
      </div>
    ),
  },
];

const cell = "border border-border px-3 py-1.5";

export const extendedCards: CheatSheetCard[] = [
  {
    title: "Tables",
    source: [
      "| Header 1 | Header 2 |",
      "|----------|----------|",
      "| Cell 1   | Cell 2   |",
      "| Cell 3   | Cell 4   |",
    ],
    preview: (
      <table className="w-full border-collapse text-sm">
        <thead>
          <tr className="bg-surface-hover">
            <th className={cell}>Header 1</th>
            <th className={cell}>Header 2</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td className={cell}>Cell 1</td>
            <td className={cell}>Cell 2</td>
          </tr>
          <tr>
            <td className={cell}>Cell 3</td>
            <td className={cell}>Cell 4</td>
          </tr>
        </tbody>
      </table>
    ),
  },
  {
    title: "Task Lists",
    source: ["- [x] Completed task", "- [ ] Incomplete task", "- [x] Another completed task"],
    preview: (
      <ul className="space-y-1">
        {[
          ["Completed task", true],
          ["Incomplete task", false],
          ["Another completed task", true],
        ].map(([label, checked]) => (
          <li key={String(label)} className="flex items-center gap-2">
            <input type="checkbox" checked={Boolean(checked)} readOnly aria-label={String(label)} />
            <span>{label}</span>
          </li>
        ))}
      </ul>
    ),
  },
  {
    title: "Footnotes",
    source: ["Here's a sentence with a footnote.[^1]", "", "[^1]: This is the footnote."],
    preview: (
      <div className="space-y-2">
        <p>
          Here&apos;s a sentence with a footnote.<sup>1</sup>
        </p>
        <hr className="border-border" />
        <p className="text-sm text-muted-foreground">1. This is the footnote.</p>
      </div>
    ),
  },
  {
    title: "Definition Lists",
    source: ["term", ": definition"],
    preview: (
      <dl>
        <dt className="font-semibold">term</dt>
        <dd className="pl-4">definition</dd>
      </dl>
    ),
  },
  {
    title: "Horizontal Rule",
    source: ["---", "***", "___"],
    preview: <hr className="my-3 border-border" />,
    remark: "All three options produce the same horizontal rule",
  },
  {
    title: "Code Blocks with Syntax Highlighting",
    source: ["```javascript", "function add(a, b) {", "  return a + b;", "}", "```"],
    preview: (
      <div className="overflow-hidden rounded-md border border-border bg-surface-elevated">
        <div className="border-b border-border px-3 py-1 text-xs text-muted-foreground">javascript</div>
        <pre tabIndex={0} className="overflow-x-auto p-3 font-mono text-sm">
          <span className="text-primary-text">function</span> <span className="text-success">add</span>(
          <span className="text-warning">a</span>, <span className="text-warning">b</span>) {"{\n  "}
          <span className="text-primary-text">return</span> a + b;{"\n}"}
        </pre>
      </div>
    ),
  },
];

export const advancedCards: CheatSheetCard[] = [
  {
    title: "Emoji & Symbols",
    source: [":smile: :heart: :rocket:", ":warning: :books: :bulb:"],
    preview: (
      <p className="text-2xl" aria-label="smile, heart, rocket, warning, books, bulb">
        😄 ❤️ 🚀 ⚠️ 📚 💡
      </p>
    ),
    remark: "Not all Markdown processors support emoji shortcodes",
  },
  {
    title: "Table Alignment",
    source: ["| Left | Center | Right |", "|:-----|:------:|------:|", "| L    | C      | R     |"],
    preview: (
      <table className="w-full border-collapse text-sm">
        <thead>
          <tr className="bg-surface-hover">
            <th className={`${cell} text-left`}>Left</th>
            <th className={`${cell} text-center`}>Center</th>
            <th className={`${cell} text-right`}>Right</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td className={`${cell} text-left`}>L</td>
            <td className={`${cell} text-center`}>C</td>
            <td className={`${cell} text-right`}>R</td>
          </tr>
        </tbody>
      </table>
    ),
  },
  {
    title: "Subscript & Superscript",
    source: ["H~2~O (subscript)", "X^2^ (superscript)"],
    preview: (
      <div className="space-y-1">
        <p>
          H<sub>2</sub>O (subscript)
        </p>
        <p>
          X<sup>2</sup> (superscript)
        </p>
      </div>
    ),
    remark: "Requires extended syntax support",
  },
  {
    title: "Math Expressions",
    source: ["Inline: $E=mc^2$", "", "$$", "x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}", "$$"],
    preview: (
      <div className="space-y-2 font-mono text-sm">
        <p>Inline: E = mc²</p>
        <p>x = (−b ± √(b² − 4ac)) / 2a</p>
      </div>
    ),
    remark: "Requires LaTeX/KaTeX support",
  },
  {
    title: "Link References",
    source: ["This is [a link][1] reference.", "", '[1]: https://example.com "Example title"'],
    preview: (
      <p>
        This is{" "}
        <a
          className={link}
          href="https://example.com"
          title="Example title"
          target="_blank"
          rel="noopener noreferrer"
        >
          a link
        </a>{" "}
        reference.
      </p>
    ),
    remark: "References can be placed anywhere in the document",
  },
  {
    title: "Abbreviations",
    source: ["The HTML specification.", "", "*[HTML]: Hyper Text Markup Language"],
    preview: (
      <p>
        The{" "}
        <abbr title="Hyper Text Markup Language" className="underline decoration-dotted">
          HTML
        </abbr>{" "}
        specification.
      </p>
    ),
    remark: "Requires extended syntax support",
  },
  {
    title: "Mermaid Diagrams",
    source: ["```mermaid", "graph TD;", "    A-->B;", "    A-->C;", "    B-->D;", "    C-->D;", "```"],
    preview: (
      <div className="space-y-2">
        <p className="text-sm">Diagram would render here:</p>
        <pre className="font-mono text-sm">{"    A\n   / \\\n  B   C\n   \\ /\n    D"}</pre>
      </div>
    ),
    remark: "Requires Mermaid.js support",
  },
  {
    title: "HTML in Markdown",
    source: [
      "<details>",
      "  <summary>Click to expand</summary>",
      "  Hidden content here",
      "</details>",
      "",
      "<mark>Highlighted text</mark>",
    ],
    preview: (
      <div className="space-y-2">
        <details>
          <summary className="cursor-pointer">Click to expand</summary>
          <p className="pl-4">Hidden content here</p>
        </details>
        <p>
          <mark className="bg-warning/35 text-inherit">Highlighted text</mark>
        </p>
      </div>
    ),
    remark: "HTML support varies by renderer",
  },
  {
    title: "Comment Syntax",
    source: ["<!-- This is a comment -->", "", "<!--", "  A comment can span", "  several lines", "-->"],
    preview: (
      <p className="text-sm text-muted-foreground italic">Comments are not visible in the rendered output</p>
    ),
    remark: "Use comments to leave notes in your document that readers won't see",
  },
];
