import type { Note, Tag } from "@/lib/storage";
import type { ContentLink } from "./similarity";

export interface ConstellationNode {
  id: string;
  x: number;
  y: number;
  type: "tag" | "note";
  name: string;
  color?: string;
  radius: number;
  /** The note's id, for opening it. */
  noteId?: string;
}

export interface ConstellationLink {
  source: string;
  target: string;
  type: "tag" | "content";
  strength?: number;
}

export interface Constellation {
  nodes: ConstellationNode[];
  links: ConstellationLink[];
}

export const TAG_RADIUS = 8;
export const NOTE_RADIUS = 5;
const NOTE_SPREAD = 50;

export const tagNodeId = (tagId: string) => `tag-${tagId}`;
export const noteNodeId = (noteId: string) => `note-${noteId}`;

export interface LayoutInput {
  notes: readonly Pick<Note, "id" | "title" | "tags">[];
  tags: readonly Tag[];
  contentLinks: readonly ContentLink[];
  showContent: boolean;
  width: number;
  height: number;
  /** A number in [0, 1); the offsets are random so that crowded notes spread apart. */
  random: () => number;
}

/** Tags on a circle around the centre, each note near the mean of its tags' places. */
export function layoutConstellation(input: LayoutInput): Constellation {
  const { width, height, random } = input;
  const centre = { x: width / 2, y: height / 2 };
  const ring = Math.min(width, height) / 4;
  const nodes: ConstellationNode[] = [];
  const links: ConstellationLink[] = [];
  // Each node's id is made once and shared by its links: looking a fresh copy up in a map
  // costs a hash of the whole string every time, for every one of thousands of links.
  const tagPlaces = new Map<string, { x: number; y: number; nodeId: string }>();

  input.tags.forEach((tag, k) => {
    const angle = (2 * Math.PI * k) / input.tags.length;
    const place = { x: centre.x + ring * Math.cos(angle), y: centre.y + ring * Math.sin(angle) };
    const nodeId = tagNodeId(tag.id);
    tagPlaces.set(tag.id, { ...place, nodeId });
    nodes.push({
      id: nodeId,
      ...place,
      type: "tag",
      name: tag.name,
      color: tag.color,
      radius: TAG_RADIUS,
    });
  });

  const offset = () => (random() * 2 - 1) * NOTE_SPREAD;
  for (const note of input.notes) {
    const nodeId = noteNodeId(note.id);
    let x: number;
    let y: number;
    if (note.tags.length > 0) {
      // Tags without a star still count in the mean, pulling the note towards the corner.
      let sumX = 0;
      let sumY = 0;
      for (const tag of note.tags) {
        const place = tagPlaces.get(tag.id);
        if (!place) continue;
        sumX += place.x;
        sumY += place.y;
        links.push({ source: nodeId, target: place.nodeId, type: "tag" });
      }
      x = sumX / note.tags.length + offset();
      y = sumY / note.tags.length + offset();
    } else {
      x = width * (0.2 + 0.6 * random());
      y = height * (0.2 + 0.6 * random());
    }
    nodes.push({
      id: nodeId,
      x,
      y,
      type: "note",
      name: note.title,
      radius: NOTE_RADIUS,
      noteId: note.id,
    });
  }

  if (input.showContent) {
    for (const link of input.contentLinks)
      links.push({
        source: noteNodeId(link.sourceId),
        target: noteNodeId(link.targetId),
        type: "content",
        strength: link.strength,
      });
  }
  return { nodes, links };
}

const HIT_SLACK = 5;

/** The first node (tags come first) whose centre lies within its radius plus a little of the point. */
export function nodeAt(nodes: readonly ConstellationNode[], x: number, y: number): ConstellationNode | null {
  return nodes.find((node) => Math.hypot(node.x - x, node.y - y) <= node.radius + HIT_SLACK) ?? null;
}
