import type { Constellation, ConstellationNode } from "./layout";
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

export function drawConstellation(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  { nodes, links }: Constellation,
  state: DrawState,
  colors: Colors,
) {
  ctx.clearRect(0, 0, width, height);
  const byId = new Map(nodes.map((node) => [node.id, node]));

  for (const link of links) {
    const source = byId.get(link.source);
    const target = byId.get(link.target);
    if (!source || !target) continue;
    const highlighted =
      state.hoveredId !== null && (link.source === state.hoveredId || link.target === state.hoveredId);
    ctx.beginPath();
    ctx.moveTo(source.x, source.y);
    ctx.lineTo(target.x, target.y);
    if (link.type === "content") {
      const width = 3 * (link.strength ?? 0.3);
      if (highlighted) {
        ctx.strokeStyle = colors("primary", 0.8);
      } else {
        const gradient = ctx.createLinearGradient(source.x, source.y, target.x, target.y);
        gradient.addColorStop(0, colors("primary", 0.4));
        gradient.addColorStop(1, colors("accent", 0.4));
        ctx.strokeStyle = gradient;
      }
      ctx.lineWidth = highlighted ? width + 1 : width;
    } else {
      ctx.strokeStyle = colors("muted-foreground", highlighted ? 0.6 : 0.2);
      ctx.lineWidth = highlighted ? 2 : 1;
    }
    ctx.stroke();
  }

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

  for (const id of new Set([state.hoveredId, state.selectedId])) {
    const node = id === null ? undefined : byId.get(id);
    if (node) drawLabel(ctx, node, colors);
  }
}
