export { MarkdownContent } from "./MarkdownContent";
export { markdownSanitizeSchema } from "./sanitizeSchema";
