/* eslint-disable no-restricted-syntax -- a stand-in shell bridge shows that a note cannot reach it */
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { JSDOM } from "jsdom";
import { MarkdownContent } from "./MarkdownContent";
import footnotesAndHeadings from "./fixtures/footnotes-and-headings.md?raw";
import styleElement from "./fixtures/style-element.md?raw";

type Probe = Omit<Window, "__plumeaShell"> & { __plumeaShell?: unknown; __pwned?: number };

/**
 * The test page runs no inline handlers, so the rendered markup is also loaded into a document
 * that runs scripts and handlers like a browser does, with a stand-in shell bridge to catch calls.
 */
function runLikeABrowser(html: string) {
  const invoke = vi.fn();
  const dom = new JSDOM(`<!doctype html><body>${html}</body>`, {
    runScripts: "dangerously",
    beforeParse: (window) => {
      (window as unknown as Probe).__plumeaShell = { invoke, channel: vi.fn(), listen: vi.fn() };
    },
  });
  const window = dom.window as unknown as Probe;
  poke(window.document.body);
  const result = { pwned: window.__pwned, invoked: invoke.mock.calls.length };
  dom.window.close();
  return result;
}

/** Notes written to break out of the preview: each would run script or reach the shell if it got through. */
const HOSTILE: [string, string][] = [
  ["script element", "<script>window.__pwned = 1</script>"],
  [
    "script in markdown paragraph",
    "Hello <script>window.__plumeaShell.invoke('forget_workspace')</script> there",
  ],
  ["event attribute on img", '<img src="x.png" onerror="window.__pwned = 2">'],
  [
    "event attribute on div",
    '<div onclick="window.__pwned = 3" onmouseover="window.__pwned = 3">hover</div>',
  ],
  ["ontoggle on details", '<details open ontoggle="window.__pwned = 4"><summary>s</summary>x</details>'],
  ["javascript link (markdown)", "[click](javascript:window.__pwned=5)"],
  ["javascript link (html)", '<a href="JaVaScRiPt:window.__pwned=6">x</a>'],
  ["entity-encoded javascript link", '<a href="&#106;avascript:window.__pwned=7">x</a>'],
  ["javascript link with a tab", '<a href="java&#9;script:window.__pwned=8">x</a>'],
  ["data link", "[x](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)"],
  ["data image", '<img src="data:image/svg+xml,<svg onload=alert(1)>">'],
  ["vbscript link", '<a href="vbscript:msgbox(1)">x</a>'],
  ["own scheme link", '<a href="plumea://localhost/settings">x</a>'],
  [
    "svg with script",
    '<svg onload="window.__pwned=9"><script>window.__pwned=9</script><circle r="4"/></svg>',
  ],
  ["svg link", '<svg><a xlink:href="javascript:window.__pwned=10"><text>t</text></a></svg>'],
  ["svg foreignObject", "<svg><foreignObject><img src=x onerror=window.__pwned=11></foreignObject></svg>"],
  [
    "math mutation",
    '<math><mtext><table><mglyph><style><img src=x onerror="window.__pwned=12"></style></mglyph></table></mtext></math>',
  ],
  ["style element", "<style>* { display: none } body { background: url(javascript:1) }</style>"],
  ["style on a div", '<div style="position: fixed; inset: 0; z-index: 99999">cover</div>'],
  ["iframe", '<iframe src="plumea://localhost/"></iframe>'],
  ["iframe srcdoc", '<iframe srcdoc="<script>parent.__pwned=13</script>"></iframe>'],
  [
    "form",
    '<form action="https://evil.test"><input name="q"><button formaction="javascript:window.__pwned=14">go</button></form>',
  ],
  ["object and embed", '<object data="x.swf"></object><embed src="javascript:window.__pwned=15">'],
  [
    "base and meta",
    '<base href="https://evil.test/"><meta http-equiv="refresh" content="0;url=javascript:window.__pwned=16">',
  ],
  ["link element", '<link rel="stylesheet" href="https://evil.test/x.css">'],
  ["input with handler", '<input type="text" autofocus onfocus="window.__pwned=17">'],
  ["unclosed attribute trick", '<img src="x" alt="a" onerror="window.__pwned=18" x="'],
  ["markdown image with javascript", "![a](javascript:window.__pwned=19)"],
  ["autolink javascript", "<javascript:window.__pwned=20>"],
  ["srcset", '<img srcset="javascript:window.__pwned=21 1x" src="x.png">'],
];

const FORBIDDEN_ELEMENTS = [
  "script",
  "iframe",
  "frame",
  "object",
  "embed",
  "form",
  "button",
  "textarea",
  "select",
  "style",
  "base",
  "meta",
  "link",
  "svg",
  "math",
  "foreignObject",
];
const URL_ATTRIBUTES = [
  "href",
  "src",
  "srcset",
  "action",
  "formaction",
  "xlink:href",
  "data",
  "poster",
  "background",
];
const UNSAFE_URL = /^\s*(javascript|vbscript|data|plumea|file)\s*:/i;

let invoke: ReturnType<typeof vi.fn>;

beforeEach(() => {
  invoke = vi.fn();
  (window as Probe).__plumeaShell = { invoke, channel: vi.fn(), listen: vi.fn() };
  delete (window as Probe).__pwned;
});

afterEach(() => {
  cleanup();
  delete (window as Probe).__plumeaShell;
});

/** Fires what a reader does to a preview: clicks, hovers, focus, and the load events of media. */
function poke(root: Element) {
  const EventType = root.ownerDocument.defaultView?.Event ?? Event;
  for (const element of [root, ...root.querySelectorAll("*")]) {
    for (const type of ["click", "mouseover", "focus", "load", "error", "toggle"]) {
      element.dispatchEvent(new EventType(type, { bubbles: true, cancelable: true }));
    }
  }
}

describe("MarkdownContent against hostile notes", () => {
  it("would notice a handler that got through (the probe works)", () => {
    expect(runLikeABrowser('<div onclick="window.__pwned = 99">x</div>').pwned).toBe(99);
    expect(runLikeABrowser("<script>window.__plumeaShell.invoke('x')</script>").invoked).toBe(1);
  });

  it.each(HOSTILE)("%s: nothing runs and nothing dangerous is left", (_name, source) => {
    const { container } = render(<MarkdownContent content={source} />);
    poke(container);
    expect((window as Probe).__pwned).toBeUndefined();
    expect(invoke).not.toHaveBeenCalled();
    expect(runLikeABrowser(container.innerHTML)).toEqual({ pwned: undefined, invoked: 0 });

    for (const tag of FORBIDDEN_ELEMENTS) {
      expect(container.getElementsByTagName(tag)).toHaveLength(0);
    }
    for (const element of container.querySelectorAll("*")) {
      for (const attribute of element.getAttributeNames()) {
        expect(attribute.toLowerCase().startsWith("on"), `${attribute} on <${element.localName}>`).toBe(
          false,
        );
        if (URL_ATTRIBUTES.includes(attribute.toLowerCase())) {
          expect(element.getAttribute(attribute)).not.toMatch(UNSAFE_URL);
        }
      }
      if (element.hasAttribute("style")) {
        expect(["span", "mark", "pre", "div"]).toContain(element.localName);
        // Only the highlighter's own blocks carry a style outside span and mark.
        if (!["span", "mark"].includes(element.localName)) {
          expect(element.closest(".markdown-code-block")).not.toBeNull();
        }
      }
    }
    for (const input of container.querySelectorAll("input")) {
      expect(input).toHaveAttribute("type", "checkbox");
      expect(input).toBeDisabled();
    }
  });
});

describe("MarkdownContent rendering", () => {
  it("keeps the toolbar's markup and drops other styles", () => {
    const { container } = render(
      <MarkdownContent
        content={
          '<u>under</u> <span style="color: #ef4444">red</span> <mark style="background-color: #fef08a">hi</mark>' +
          ' <div style="color: red" class="note-box">box</div>'
        }
      />,
    );
    expect(container.querySelector("u")).toHaveTextContent("under");
    expect(container.querySelector("span")).toHaveStyle({ color: "#ef4444" });
    expect(container.querySelector("mark")).toHaveStyle({ backgroundColor: "#fef08a" });
    const box = container.querySelector("div.note-box");
    expect(box).not.toBeNull();
    expect(box).not.toHaveAttribute("style");
  });

  it("draws GitHub Markdown: tables in a wrapper, task lists, footnotes, safe links and lazy images", () => {
    const { container } = render(
      <MarkdownContent
        content={[
          "| a | b |",
          "|---|---|",
          "| 1 | 2 |",
          "",
          "- [x] done",
          "- [ ] open",
          "",
          "See https://example.org and ~~old~~ text[^1].",
          "",
          '![](pic.png) <img src="b.png" alt="b" width="40" class="wide">',
          "",
          "[^1]: The note.",
        ].join("\n")}
      />,
    );
    expect(container.firstElementChild).toHaveClass("markdown-content");
    expect(container.querySelector(".markdown-table-wrapper > table")).not.toBeNull();
    expect(container.querySelectorAll("input[type=checkbox]")).toHaveLength(2);
    expect(container.querySelector("del")).toHaveTextContent("old");
    expect(container.querySelector("section.footnotes, [data-footnotes]")).not.toBeNull();
    const outside = [...container.querySelectorAll("a")].filter((link) => !link.hash);
    expect(outside.map((link) => link.href)).toEqual(["https://example.org/"]);
    for (const link of outside) {
      expect(link).toHaveAttribute("target", "_blank");
      expect(link).toHaveAttribute("rel", "noopener noreferrer");
    }
    const [first, second] = container.querySelectorAll("img");
    expect(first).toHaveAttribute("alt", "");
    expect(first).toHaveAttribute("loading", "lazy");
    expect(first).toHaveClass("markdown-image");
    expect(second).toHaveAttribute("width", "40");
    expect(second).toHaveClass("wide", "markdown-image");
  });

  it("highlights fenced code with a language, one element per line, and leaves other code plain", () => {
    const { container } = render(
      <MarkdownContent content={"```js\nconst a = 1;\nlet b;\n```\n\n```\nplain\n```\n\n`inline`"} />,
    );
    const block = container.querySelector("pre.markdown-code-block");
    expect(block).not.toBeNull();
    expect(block?.parentElement?.tagName).not.toBe("PRE");
    expect(block?.children).toHaveLength(2);
    expect(block?.querySelectorAll("span").length).toBeGreaterThan(3);
    expect(block).toHaveTextContent("const a = 1;let b;");
    const plain = [...container.querySelectorAll("pre")].find(
      (pre) => !pre.classList.contains("markdown-code-block"),
    );
    expect(plain?.querySelector("code")).toHaveTextContent("plain");
    expect(container.querySelector("p > code")).toHaveTextContent("inline");
  });
});

describe("MarkdownContent links within the note", () => {
  let scrolled: Element[];
  beforeEach(() => {
    scrolled = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
  });
  afterEach(() => {
    delete (Element.prototype as Partial<Element>).scrollIntoView;
  });

  const byText = (container: HTMLElement, text: string) =>
    [...container.querySelectorAll("a")].find((link) => link.textContent === text);

  it("gives headings prefixed slug ids and footnotes ids prefixed once", () => {
    const { container } = render(<MarkdownContent content={footnotesAndHeadings} />);
    const ids = [...container.querySelectorAll("h1, h2")].map((heading) => heading.id);
    expect(ids).toEqual([
      "user-content-project-readme",
      "user-content-getting-started",
      "user-content-api-reference",
      "user-content-notes",
      "user-content-notes-1",
      "user-content-footnote-label",
    ]);
    const reference = container.querySelector("sup a");
    expect(reference?.id).toBe("user-content-fnref-source");
    expect(container.querySelector("li[id]")?.id).toBe("user-content-fn-source");
    expect(reference?.getAttribute("aria-describedby")).toBe("user-content-footnote-label");
    expect(container.innerHTML).not.toContain("user-content-user-content");
  });

  it.each([
    ["Getting started", "user-content-getting-started"],
    ["API section", "user-content-api-reference"],
    ["second Notes heading", "user-content-notes-1"],
    ["1", "user-content-fn-source"],
    ["↩", "user-content-fnref-source"],
  ])("%s scrolls the preview to #%s and stays on the page", (text, targetId) => {
    const { container } = render(<MarkdownContent content={footnotesAndHeadings} />);
    const link = byText(container, text);
    expect(link).not.toHaveAttribute("target");
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link?.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(scrolled.map((element) => element.id)).toEqual([targetId]);
  });

  it("finds raw HTML anchors by id or name, and does nothing for a missing target", () => {
    const { container } = render(
      <MarkdownContent
        content={'[to id](#Box) [to name](#old) [nowhere](#missing)\n\n<div id="box">b</div><a name="old">o</a>'}
      />,
    );
    for (const text of ["to id", "to name", "nowhere"]) byText(container, text)?.click();
    expect(scrolled.map((element) => element.textContent)).toEqual(["b", "o"]);
  });
});

describe("MarkdownContent removed elements and schemes", () => {
  it("shows style, script and template as the text typed, never as elements, and keeps text for people", () => {
    const { container } = render(<MarkdownContent content={styleElement} />);
    expect(container).toHaveTextContent("Visible words.");
    expect(container).toHaveTextContent("drawn");
    for (const typed of [
      "<style>p{color:red}</style>",
      "<script>let hidden = 1</script>",
      "<template>",
      "<style>circle{fill:red}</style>",
    ])
      expect(container.textContent).toContain(typed);
    for (const tag of ["style", "script", "template", "svg"])
      expect(container.getElementsByTagName(tag)).toHaveLength(0);
  });

  it.each([
    ["MAILTO:someone@example.org", "mailto:someone@example.org"],
    ["Mailto:someone@example.org", "mailto:someone@example.org"],
    ["HTTPS://example.org/Path", "https://example.org/Path"],
  ])("a %s link keeps its address", (href, expected) => {
    for (const source of [`[write](${href})`, `<a href="${href}">write</a>`]) {
      const { container, unmount } = render(<MarkdownContent content={source} />);
      expect(container.querySelector("a")).toHaveAttribute("href", expected);
      unmount();
    }
  });
});
