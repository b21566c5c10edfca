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
import { remarkDropPrefix, rehypeFootnotesOnly, rehypeMarkSlugs, type PieceData } from "./pieceSteps";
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

// The same steps for one piece of a longer note: what the piece borrows from the rest of the
// note (definitions written before it) is dropped from its output, its footnotes are kept out
// (or alone kept, for the footnotes' own pieces), and headings are marked, not named, as
// their ids depend on every heading before them in the whole note.
const pieceProcessor = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(remarkDropPrefix)
  .use(remarkRehype, { allowDangerousHtml: true, clobberPrefix: "" })
  .use(rehypeFootnotesOnly)
  .use(rehypeKeepCodeLeadingBreaks)
  .use(rehypeTagFilter)
  .use(rehypeRawOrText)
  .use(rehypeLimitDepth)
  .use(rehypeMarkSlugs)
  .use(rehypeLowercaseSchemes(URL_PROPERTIES))
  .use(rehypeSanitize, markdownSanitizeSchema)
  .use(rehypeUnnestBlocks)
  .freeze();

/** Runs a tree step, leaving the text as it is where the step overflows the stack. */
function orPlainText(markdown: string, run: () => Root): Root {
  try {
    return run();
  } catch (error) {
    // A stack overflow in any step (nesting the limits above do not catch) leaves the text.
    if (!(error instanceof RangeError)) throw error;
    return plainText(markdown);
  }
}

/** The sanitized HTML tree of a Markdown text (GitHub Flavored, raw HTML included). */
export function markdownTree(markdown: string): Root {
  return orPlainText(
    markdown,
    () => processor.runSync(processor.parse(limitMarkdownNesting(markdown))) as Root,
  );
}

/**
 * The tree of one piece of a note: `input` is the piece after `data.prefix` characters of
 * definitions it borrows. Headings carry marked ids and footnote references local numbers;
 * `data` gets what the note's order makes of them (see previewPieces).
 */
export function markdownPieceTree(input: string, data: PieceData): Root {
  return orPlainText(input.slice(data.prefix), () => {
    const file = { data: data as unknown as Record<string, unknown> };
    return pieceProcessor.runSync(pieceProcessor.parse(limitMarkdownNesting(input)), file as never) as Root;
  });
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
