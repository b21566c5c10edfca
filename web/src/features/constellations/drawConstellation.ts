import type { Constellation, ConstellationLink, ConstellationNode } from "./layout";
import type { ContentPairs, LinkLayer } from "./linkLayer";
import type { ThemeColorName } from "./themeColors";

export interface DrawState {
  hoveredId: string | null;
  selectedId: string | null;
}

type Colors = (name: ThemeColorName, alpha: number) => string;

const STAR_OUTER = 8;
const STAR_INNER = 4;

function starPath(ctx: CanvasRenderingContext2D, x: number, y: number) {
  ctx.beginPath();
  for (let i = 0; i < 10; i++) {
    const radius = i % 2 === 0 ? STAR_OUTER : STAR_INNER;
    // The first point straight up, then every 36 degrees.
    const angle = -Math.PI / 2 + (i * Math.PI) / 5;
    const px = x + radius * Math.cos(angle);
    const py = y + radius * Math.sin(angle);
    if (i === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.closePath();
}

function drawLabel(ctx: CanvasRenderingContext2D, node: ConstellationNode, colors: Colors) {
  ctx.save();
  ctx.font = "12px system-ui, -apple-system, sans-serif";
  ctx.textAlign = "center";
  ctx.fillStyle = colors("foreground", 1);
  ctx.shadowColor = colors("background", 0.8);
  ctx.shadowBlur = 3;
  ctx.fillText(node.name, node.x, node.y + node.radius * 2 + 10);
  ctx.restore();
}

// A layout's nodes by id, made once per layout rather than once per frame.
const indexes = new WeakMap<readonly ConstellationNode[], Map<string, ConstellationNode>>();
function nodesById(nodes: readonly ConstellationNode[]): Map<string, ConstellationNode> {
  let byId = indexes.get(nodes);
  if (!byId) indexes.set(nodes, (byId = new Map(nodes.map((node) => [node.id, node]))));
  return byId;
}

export interface Scene {
  /** The nodes and the tag links of the layout. */
  constellation: Constellation;
  /** The content pairs to draw; nothing while content connections are switched off. */
  content: ContentPairs;
  /** Where note 0's node sits in `constellation.nodes` (the tags come first). */
  noteOffset: number;
}

/** Until when a frame may draw lines onto the layer, and the clock it is read on. */
export interface FrameBudget {
  deadline: number;
  now: () => number;
}

type LinkStyle = "plain" | "highlighted";

const NOTHING_MARKED: DrawState = { hoveredId: null, selectedId: null };

function tagLine(
  ctx: CanvasRenderingContext2D,
  from: ConstellationNode,
  to: ConstellationNode,
  style: LinkStyle,
  colors: Colors,
) {
  ctx.beginPath();
  ctx.moveTo(from.x, from.y);
  ctx.lineTo(to.x, to.y);
  ctx.strokeStyle = colors("muted-foreground", style === "highlighted" ? 0.6 : 0.2);
  ctx.lineWidth = style === "highlighted" ? 2 : 1;
  ctx.stroke();
}

function contentLine(
  ctx: CanvasRenderingContext2D,
  from: ConstellationNode,
  to: ConstellationNode,
  strength: number,
  style: LinkStyle,
  colors: Colors,
) {
  ctx.beginPath();
  ctx.moveTo(from.x, from.y);
  ctx.lineTo(to.x, to.y);
  const width = 3 * strength;
  if (style === "highlighted") {
    ctx.strokeStyle = colors("primary", 0.8);
    ctx.lineWidth = width + 1;
  } else {
    const gradient = ctx.createLinearGradient(from.x, from.y, to.x, to.y);
    gradient.addColorStop(0, colors("primary", 0.4));
    gradient.addColorStop(1, colors("accent", 0.4));
    ctx.strokeStyle = gradient;
    ctx.lineWidth = width;
  }
  ctx.stroke();
}

// Each similar pair is two links, one each way: both lines are drawn, one over the other.
function contentPair(
  ctx: CanvasRenderingContext2D,
  scene: Scene,
  k: number,
  style: LinkStyle,
  colors: Colors,
) {
  const { nodes } = scene.constellation;
  const a = nodes[scene.noteOffset + scene.content.first[k]];
  const b = nodes[scene.noteOffset + scene.content.second[k]];
  if (!a || !b) return;
  const strength = scene.content.strengths[k];
  contentLine(ctx, a, b, strength, style, colors);
  contentLine(ctx, b, a, strength, style, colors);
}

function tagLink(
  ctx: CanvasRenderingContext2D,
  byId: Map<string, ConstellationNode>,
  link: ConstellationLink,
  style: LinkStyle,
  colors: Colors,
) {
  const source = byId.get(link.source);
  const target = byId.get(link.target);
  if (source && target) tagLine(ctx, source, target, style, colors);
}

/** Draws the layer's next content pairs, strongest first, until the deadline. */
function extendContent(
  ctx: CanvasRenderingContext2D,
  layer: LinkLayer,
  scene: Scene,
  colors: Colors,
  budget: FrameBudget,
) {
  while (layer.contentPairsDrawn < scene.content.count && budget.now() < budget.deadline)
    contentPair(ctx, scene, layer.contentPairsDrawn++, "plain", colors);
}

/** Draws the layer's next tag links, in link order, until the deadline. */
function extendTagLinks(
  ctx: CanvasRenderingContext2D,
  layer: LinkLayer,
  scene: Scene,
  byId: Map<string, ConstellationNode>,
  colors: Colors,
  budget: FrameBudget,
) {
  const { links } = scene.constellation;
  while (layer.tagLinksDrawn < links.length && budget.now() < budget.deadline)
    tagLink(ctx, byId, links[layer.tagLinksDrawn++], "plain", colors);
}

// Nodes per look at the clock: a star or a circle is too quick to time one by one.
const NODES_PER_CHECK = 64;

/** Draws the layer's next plain stars and circles until the deadline. */
function extendNodes(
  ctx: CanvasRenderingContext2D,
  layer: LinkLayer,
  nodes: readonly ConstellationNode[],
  colors: Colors,
  budget: FrameBudget,
) {
  while (layer.nodesDrawn < nodes.length && budget.now() < budget.deadline) {
    const end = Math.min(nodes.length, layer.nodesDrawn + NODES_PER_CHECK);
    drawNodes(ctx, nodes.slice(layer.nodesDrawn, end), NOTHING_MARKED, colors);
    layer.nodesDrawn = end;
  }
}

/** The lines of the node under the pointer, drawn over the layer in the highlighted style. */
function drawHighlighted(
  ctx: CanvasRenderingContext2D,
  layer: LinkLayer,
  scene: Scene,
  byId: Map<string, ConstellationNode>,
  hoveredId: string,
  colors: Colors,
) {
  const links = scene.constellation.links;
  for (let k = 0; k < layer.tagLinksDrawn; k++)
    if (links[k].source === hoveredId || links[k].target === hoveredId)
      tagLink(ctx, byId, links[k], "highlighted", colors);
  const node = byId.get(hoveredId);
  const index = node ? scene.constellation.nodes.indexOf(node) - scene.noteOffset : -1;
  if (node?.type !== "note" || index < 0) return;
  for (let k = 0; k < layer.contentPairsDrawn; k++)
    if (scene.content.first[k] === index || scene.content.second[k] === index)
      contentPair(ctx, scene, k, "highlighted", colors);
}

function drawNodes(
  ctx: CanvasRenderingContext2D,
  nodes: readonly ConstellationNode[],
  state: DrawState,
  colors: Colors,
) {
  const marked = (node: ConstellationNode) => node.id === state.hoveredId || node.id === state.selectedId;
  for (const node of nodes) {
    ctx.save();
    if (node.type === "tag") {
      const fill = node.color || colors("primary", 1);
      ctx.fillStyle = fill;
      ctx.shadowColor = fill;
      ctx.shadowBlur = marked(node) ? 20 : 10;
      starPath(ctx, node.x, node.y);
      ctx.fill();
    } else {
      if (marked(node)) {
        ctx.fillStyle = colors("primary", 1);
        ctx.shadowColor = colors("primary", 1);
        ctx.shadowBlur = 15;
      } else {
        ctx.fillStyle = colors("foreground", 0.8);
      }
      ctx.beginPath();
      ctx.arc(node.x, node.y, node.radius, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.restore();
  }
}

const UNLIMITED: FrameBudget = { deadline: Infinity, now: () => 0 };

/** Makes the layer's canvases on first use; null where no canvas can be made. */
function ensureSurfaces(layer: LinkLayer, width: number, height: number) {
  if (layer.tagSurface === undefined) layer.tagSurface = layer.makeSurface(width, height);
  if (layer.contentSurface === undefined) layer.contentSurface = layer.makeSurface(width, height);
  if (layer.nodeSurface === undefined) layer.nodeSurface = layer.makeSurface(width, height);
}

/**
 * One frame of the map: the layers grow by what the budget allows, content lines first (few,
 * and what the map is opened for), then the stars and circles, then the tag lines; they are
 * copied in as tag lines, content lines over them, the pointed node's lines, then the stars,
 * circles and names. Returns whether everything is on the layers (no further frame is needed
 * until something changes).
 *
 * `compose`, when given, says after the layers have grown whether this frame shows them: the
 * copies and the page's repaint of the whole canvas cost more than the frame's own lines, so
 * while thousands of lines are added the map is shown only now and then. A layer without a
 * canvas of its own is drawn on the map itself, so the map is then always composed.
 */
export function drawConstellation(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  scene: Scene,
  state: DrawState,
  colors: Colors,
  layer: LinkLayer,
  budget: FrameBudget,
  compose?: (complete: boolean) => boolean,
): boolean {
  const { nodes, links } = scene.constellation;
  // Nothing laid out yet: no canvas is made for the layers of an empty map.
  if (nodes.length === 0) {
    ctx.clearRect(0, 0, width, height);
    return true;
  }
  const byId = nodesById(nodes);
  ensureSurfaces(layer, width, height);
  const { tagSurface, contentSurface, nodeSurface } = layer;
  if (contentSurface) extendContent(contentSurface.context, layer, scene, colors, budget);
  if (nodeSurface) extendNodes(nodeSurface.context, layer, nodes, colors, budget);
  if (tagSurface) extendTagLinks(tagSurface.context, layer, scene, byId, colors, budget);
  const complete = () =>
    layer.tagLinksDrawn >= links.length &&
    layer.contentPairsDrawn >= scene.content.count &&
    (nodeSurface === null || layer.nodesDrawn >= nodes.length);
  const everyLayerKept = tagSurface !== null && contentSurface !== null && nodeSurface !== null;
  if (compose && everyLayerKept && !compose(complete())) return complete();
  ctx.clearRect(0, 0, width, height);
  // Without a canvas to keep them on, a layer's lines are drawn in full on every frame.
  if (tagSurface) ctx.drawImage(tagSurface.canvas, 0, 0);
  else {
    layer.tagLinksDrawn = 0;
    extendTagLinks(ctx, layer, scene, byId, colors, UNLIMITED);
  }
  if (contentSurface) ctx.drawImage(contentSurface.canvas, 0, 0);
  else {
    layer.contentPairsDrawn = 0;
    extendContent(ctx, layer, scene, colors, UNLIMITED);
  }
  if (state.hoveredId !== null) drawHighlighted(ctx, layer, scene, byId, state.hoveredId, colors);
  if (nodeSurface) {
    ctx.drawImage(nodeSurface.canvas, 0, 0);
    // The pointed and selected nodes go over their plain selves.
    const marked = [...new Set([state.hoveredId, state.selectedId])]
      .map((id) => (id === null ? undefined : byId.get(id)))
      .filter((node): node is ConstellationNode => node !== undefined);
    drawNodes(ctx, marked, state, colors);
  } else {
    drawNodes(ctx, nodes, state, colors);
  }
  for (const id of new Set([state.hoveredId, state.selectedId])) {
    const node = id === null ? undefined : byId.get(id);
    if (node) drawLabel(ctx, node, colors);
  }
  return complete();
}
