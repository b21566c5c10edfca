import type { Root, RootContent } from "hast";

/** One update of a live preview: the blocks in order, with the nodes of blocks not sent before. */
export interface PreviewUpdate {
  id: number;
  order: string[];
  fresh: [key: string, nodes: RootContent[]][];
}

/** A 53-bit string hash (cyrb53): block keys only need to tell contents apart. */
function hash(text: string): number {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 4294967296 * (2097151 & h2) + (h1 >>> 0);
}

// Positions change with every keystroke above a block; without them, equal blocks look equal.
const withoutPositions = (key: string, value: unknown) => (key === "position" ? undefined : value);

const MAX_BLOCK_NODES = 64;

/**
 * Cuts a tree's top-level nodes into blocks keyed by their contents. A block ends after a
 * node whose own hash picks it (or at a size limit), so an edit changes the key of the block
 * it lands in and leaves the cuts, and the keys, of every other block as they were.
 */
export function previewBlocks(tree: Root): [key: string, nodes: RootContent[]][] {
  const blocks: [string, RootContent[]][] = [];
  const seen = new Map<string, number>();
  let nodes: RootContent[] = [];
  let signature = "";
  const close = () => {
    const base = hash(signature).toString(36);
    const occurrence = seen.get(base) ?? 0;
    seen.set(base, occurrence + 1);
    blocks.push([`${base}.${occurrence}`, nodes]);
    nodes = [];
    signature = "";
  };
  for (const node of tree.children) {
    const own = hash(JSON.stringify(node, withoutPositions));
    nodes.push(node);
    signature += `${own.toString(36)},`;
    if ((own % 8 === 0 && node.type === "element") || nodes.length >= MAX_BLOCK_NODES) close();
  }
  if (nodes.length > 0) close();
  return blocks;
}

// Positions are of no use to the page and are a large share of each node: leaving them out
// makes an update much smaller to copy across to the page.
function dropPositions(node: RootContent) {
  delete node.position;
  if ("children" in node) for (const child of node.children) dropPositions(child);
}

/**
 * Keeps what one preview client already holds, so each update sends only new blocks. The
 * blocks it sends lose their position data (the tree it is given is changed).
 */
export class PreviewSender {
  private held = new Set<string>();

  update(id: number, tree: Root): PreviewUpdate {
    const blocks = previewBlocks(tree);
    const fresh = blocks.filter(([key]) => !this.held.has(key));
    for (const [, nodes] of fresh) nodes.forEach(dropPositions);
    this.held = new Set(blocks.map(([key]) => key));
    return { id, order: blocks.map(([key]) => key), fresh };
  }
}

/** The page's side: the blocks it holds, brought up to date by each update in turn. */
export class PreviewReceiver {
  private held = new Map<string, RootContent[]>();

  apply(update: PreviewUpdate): [key: string, nodes: RootContent[]][] {
    for (const [key, nodes] of update.fresh) this.held.set(key, nodes);
    const blocks = update.order.map((key): [string, RootContent[]] => [key, this.held.get(key) ?? []]);
    this.held = new Map(blocks);
    return blocks;
  }
}
