import { describe, expect, it } from "vitest";
import { notesAsHtml, notesAsJson, notesAsMarkdown, type ExportNote } from "./data-export";

const note = (title: string, content: string): ExportNote => ({
  title,
  content,
  path: `${title}.md`,
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-02T00:00:00.000Z",
  tags: [{ name: "Work" }],
});

describe("data export", () => {
  const notes = [note("One", "First body\n"), note("<b>Two</b>", '<script>alert("x")</script>')];

  it("joins the notes as Markdown sections", () => {
    expect(notesAsMarkdown(notes)).toBe(
      '# One\n\nFirst body\n\n---\n\n# <b>Two</b>\n\n<script>alert("x")</script>\n',
    );
  });

  it("keeps every field a reader needs in JSON, tags by name", () => {
    const parsed = JSON.parse(notesAsJson(notes));
    expect(parsed.notes[0]).toEqual({
      title: "One",
      path: "One.md",
      content: "First body\n",
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-02T00:00:00.000Z",
      tags: ["Work"],
    });
  });

  it("escapes note text in HTML so nothing in a note runs when the export is opened", () => {
    const html = notesAsHtml(notes);
    expect(html).not.toContain("<script>");
    expect(html).not.toContain("<b>");
    expect(html).toContain("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;");
    expect(html).toContain("<h1>&lt;b&gt;Two&lt;/b&gt;</h1>");
  });
});
