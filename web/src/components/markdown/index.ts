export { MarkdownContent, LivePreview, preparePreview } from "./lazy";
