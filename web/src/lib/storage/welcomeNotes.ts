import { newNoteText } from "./format/noteFile";
import { uniqueNotePath } from "./format/noteNames";
import { writeNewNoteFile } from "./noteFiles";
import type { StorageRoot } from "./types";

const WELCOME_BODY = `# Welcome to Plumea!

Plumea is an AI-assisted note-taking app and Markdown editor for capturing ideas, organising your thoughts and visualising the connections between your notes.

## Features

- Write in Markdown
- Organize with tags
- Visualize connections with Constellation View
- Create vision boards
- Use AI assistance

Get started by creating your first note!
`;

const CHEAT_SHEET_BODY = `# Markdown Cheat Sheet

## Headers

# Heading 1
## Heading 2
### Heading 3

## Emphasis

*italic* **bold** ~~strikethrough~~

## Lists

- Item one
- Item two
  - Nested item

1. First
2. Second

## Links & Images

[A link](https://example.com)

![An image](https://example.com/image.png)

## Code

Inline \`code\` in a sentence.

\`\`\`javascript
function greet() {
  console.log("Hello Plumea!");
}
\`\`\`

## Blockquotes

> A quote worth keeping.

## Tables

| Column 1 | Column 2 |
| -------- | -------- |
| Cell 1   | Cell 2   |
`;

export const WELCOME_NOTES = [
  { title: "Welcome to Plumea", body: WELCOME_BODY, pinned: true },
  { title: "Markdown Cheat Sheet", body: CHEAT_SHEET_BODY, pinned: false },
] as const;

/**
 * Writes the two welcome notes at the root; never over a file that is already there, and none
 * once `stop` says the folder is being left.
 */
export async function writeWelcomeNotes(
  root: StorageRoot,
  now: () => Date = () => new Date(),
  stop: () => boolean = () => false,
): Promise<string[]> {
  const written: string[] = [];
  for (const note of WELCOME_NOTES) {
    if (stop()) break;
    const stamp = now().toISOString();
    const text = newNoteText(
      { tags: [], pinned: note.pinned, starred: false, created: stamp, updated: stamp },
      note.body,
    );
    const path = uniqueNotePath("", note.title, written);
    const result = await writeNewNoteFile(root, path, text, (taken) => {
      written.push(taken);
      return uniqueNotePath("", note.title, written);
    });
    written.push(result.path);
  }
  return written;
}
