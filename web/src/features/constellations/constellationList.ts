import type { Constellation, ConstellationNode } from "./layout";
import { once } from "./once";

export interface ListedNote {
  /** The node's id on the map, so a focused row lights up the same star or circle. */
  nodeId: string;
  noteId: string;
  title: string;
  /** How many notes are similar enough to this one to be linked on the map. */
  similar: number;
}

export interface ListedGroup {
  /** The tag's node id, or null for the notes without a tag on the map. */
  nodeId: string | null;
  name: string;
  /** How many notes are listed under it. */
  count: number;
  /**
   * Its notes, made when first asked for: over ten thousand notes making every row of every
   * group costs a frame's time, and the groups start closed.
   */
  notes(): ListedNote[];
}

export const UNTAGGED_GROUP = "Notes without tags";

/**
 * The map's notes and tags as a list: every tag in the map's order with the notes linked to
 * it, then the notes linked to no tag. A note with several tags is listed under each.
 * `similarOf`, when given, counts a note's similar notes in place of its content links.
 */
export function listGroups(
  constellation: Constellation,
  similarOf?: (nodeId: string) => number,
): ListedGroup[] {
  const noteNodes = new Map<string, ConstellationNode>();
  for (const node of constellation.nodes) if (node.type === "note") noteNodes.set(node.id, node);

  const similar = new Map<string, number>();
  // Sets keep a note once per tag, in link order, at any size of folder.
  const notesOfTag = new Map<string, Set<string>>();
  const tagged = new Set<string>();
  for (const link of constellation.links) {
    if (link.type === "content") {
      // Similar pairs are linked both ways: counting the outgoing side counts each pair once.
      similar.set(link.source, (similar.get(link.source) ?? 0) + 1);
    } else if (noteNodes.has(link.source)) {
      let members = notesOfTag.get(link.target);
      if (!members) notesOfTag.set(link.target, (members = new Set<string>()));
      members.add(link.source);
      tagged.add(link.source);
    }
  }

  const listed = (nodeId: string): ListedNote => {
    const node = noteNodes.get(nodeId)!;
    return {
      nodeId,
      noteId: node.noteId ?? "",
      title: node.name,
      similar: similarOf ? similarOf(nodeId) : (similar.get(nodeId) ?? 0),
    };
  };
  const group = (nodeId: string | null, name: string, members: Iterable<string>, count: number) => ({
    nodeId,
    name,
    count,
    notes: once(() => Array.from(members, listed)),
  });
  const groups: ListedGroup[] = [];
  for (const node of constellation.nodes) {
    if (node.type !== "tag") continue;
    const members = notesOfTag.get(node.id) ?? new Set<string>();
    groups.push(group(node.id, node.name, members, members.size));
  }
  if (tagged.size < noteNodes.size) {
    const untagged = once(() => [...noteNodes.keys()].filter((id) => !tagged.has(id)));
    groups.push({
      nodeId: null,
      name: UNTAGGED_GROUP,
      count: noteNodes.size - tagged.size,
      notes: once(() => untagged().map(listed)),
    });
  }
  return groups;
}
