export { MarkdownContent, LivePreview } from "./lazy";
