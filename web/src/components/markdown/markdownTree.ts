import type { Root } from "hast";
import rehypeRaw from "rehype-raw";
import rehypeSanitize from "rehype-sanitize";
import rehypeSlug from "rehype-slug";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { rehypeKeepCodeLeadingBreaks } from "./codeNewlines";
import { rehypeUnnestBlocks } from "./paragraphBlocks";
import { markdownSanitizeSchema, URL_PROPERTIES } from "./sanitizeSchema";
import { rehypeLowercaseSchemes } from "./urlSchemes";

// One processor for the page and the preview worker. Raw HTML is parsed into elements first,
// so the sanitizer sees (and cleans) all of it; headings get their slug ids before it, so they
// are prefixed like every other id, and so are footnotes' (made unprefixed for that reason).
const processor = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(remarkRehype, { allowDangerousHtml: true, clobberPrefix: "" })
  .use(rehypeKeepCodeLeadingBreaks)
  .use(rehypeRaw)
  .use(rehypeSlug)
  .use(rehypeLowercaseSchemes(URL_PROPERTIES))
  .use(rehypeSanitize, markdownSanitizeSchema)
  .use(rehypeUnnestBlocks)
  .freeze();

/** The sanitized HTML tree of a Markdown text (GitHub Flavored, raw HTML included). */
export function markdownTree(markdown: string): Root {
  return processor.runSync(processor.parse(markdown)) as Root;
}
