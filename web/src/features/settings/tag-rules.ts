export const isHexColor = (value: string): boolean => /^#[0-9a-fA-F]{6}$/.test(value);

/** A colour as typed, with the leading "#" it may lack. */
export const withHash = (value: string): string => (value.startsWith("#") ? value : `#${value}`);

type TagRef = string | { id: string };

export function countNotesPerTag(
  tags: { id: string }[],
  notes: { tags?: TagRef[] }[],
): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const tag of tags) counts[tag.id] = 0;
  for (const note of notes) {
    for (const ref of note.tags ?? []) {
      const id = typeof ref === "string" ? ref : ref.id;
      counts[id] = (counts[id] ?? 0) + 1;
    }
  }
  return counts;
}
