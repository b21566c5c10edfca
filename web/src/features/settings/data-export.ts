export type ExportFormat = "markdown" | "json" | "pdf" | "html";

export interface ExportNote {
  title: string;
  content: string;
  path: string;
  createdAt: string;
  updatedAt: string;
  tags: { name: string }[];
}

function escapeHtml(text: string): string {
  return text.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );
}

export function notesAsMarkdown(notes: ExportNote[]): string {
  return notes.map((note) => `# ${note.title}\n\n${note.content.trim()}\n`).join("\n---\n\n");
}

export function notesAsJson(notes: ExportNote[]): string {
  const records = notes.map(({ title, path, content, createdAt, updatedAt, tags }) => ({
    title,
    path,
    content,
    createdAt,
    updatedAt,
    tags: tags.map((tag) => tag.name),
  }));
  return JSON.stringify({ exportedAt: new Date().toISOString(), notes: records }, null, 2);
}

/** Note text is escaped, never interpreted: the export must not run anything a note contains. */
export function notesAsHtml(notes: ExportNote[]): string {
  const sections = notes
    .map(
      (note) => `<section><h1>${escapeHtml(note.title)}</h1><pre>${escapeHtml(note.content)}</pre></section>`,
    )
    .join("\n<hr>\n");
  return `<!doctype html>\n<html lang="en"><head><meta charset="utf-8"><title>Plumea export</title><style>body{font-family:system-ui,sans-serif;max-width:48rem;margin:2rem auto;padding:0 1rem}pre{white-space:pre-wrap;font-family:inherit}</style></head><body>\n${sections}\n</body></html>\n`;
}
