export { MarkdownContent } from "./MarkdownContent";
export { LivePreview } from "./LivePreview";
export { markdownSanitizeSchema } from "./sanitizeSchema";
