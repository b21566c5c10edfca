import type { Root } from "hast";
import rehypeSanitize from "rehype-sanitize";
import rehypeSlug from "rehype-slug";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { rehypeKeepCodeLeadingBreaks } from "./codeNewlines";
import { limitMarkdownNesting, rehypeLimitDepth, rehypeRawOrText } from "./nesting";
import { rehypeUnnestBlocks } from "./paragraphBlocks";
import { markdownSanitizeSchema, URL_PROPERTIES } from "./sanitizeSchema";
import { rehypeTagFilter } from "./tagFilter";
import { rehypeLowercaseSchemes } from "./urlSchemes";

// One processor for the page and the preview worker. Raw HTML is parsed into elements first,
// so the sanitizer sees (and cleans) all of it; headings get their slug ids before it, so they
// are prefixed like every other id, and so are footnotes' (made unprefixed for that reason).
// The tags GitHub's tag filter names are text before that parse, and the parsed tree is cut
// at a depth every later step can walk.
const processor = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(remarkRehype, { allowDangerousHtml: true, clobberPrefix: "" })
  .use(rehypeKeepCodeLeadingBreaks)
  .use(rehypeTagFilter)
  .use(rehypeRawOrText)
  .use(rehypeLimitDepth)
  .use(rehypeSlug)
  .use(rehypeLowercaseSchemes(URL_PROPERTIES))
  .use(rehypeSanitize, markdownSanitizeSchema)
  .use(rehypeUnnestBlocks)
  .freeze();

/** The sanitized HTML tree of a Markdown text (GitHub Flavored, raw HTML included). */
export function markdownTree(markdown: string): Root {
  try {
    return processor.runSync(processor.parse(limitMarkdownNesting(markdown))) as Root;
  } catch (error) {
    // A stack overflow in any step (nesting the limits above do not catch) leaves the text.
    if (!(error instanceof RangeError)) throw error;
    return plainText(markdown);
  }
}

/** The note as one block of its plain text, line breaks kept. */
function plainText(markdown: string): Root {
  return {
    type: "root",
    children: [
      {
        type: "element",
        tagName: "p",
        properties: { className: ["markdown-plain-text"] },
        children: [{ type: "text", value: markdown }],
      },
    ],
  };
}
