import { describe, expect, it } from "vitest";
import { drawConstellation, type DrawState, type Scene } from "./drawConstellation";
import type { ConstellationNode } from "./layout";
import { newLinkLayer, type LinkLayer } from "./linkLayer";

type Call = [string, ...unknown[]];

/** A 2D context that writes down what is drawn on it: each stroked line as "x,y>x,y". */
function recordingContext() {
  const calls: Call[] = [];
  const context = new Proxy(
    {},
    {
      get: (_target, name: string) => {
        if (name === "calls") return calls;
        return (...args: unknown[]) => {
          calls.push([name, ...args]);
          if (name === "createLinearGradient") return { addColorStop: () => undefined };
          return undefined;
        };
      },
      set: () => true,
    },
  ) as CanvasRenderingContext2D & { calls: Call[] };
  const lines = () => {
    const drawn: string[] = [];
    let path: string[] = [];
    for (const [name, ...args] of calls) {
      if (name === "beginPath") path = [];
      else if (name === "moveTo" || name === "lineTo") path.push(args.join(","));
      else if (name === "stroke" && path.length === 2) drawn.push(path.join(">"));
    }
    return drawn;
  };
  return { context, calls, lines };
}

const node = (id: string, x: number, type: "tag" | "note" = "note"): ConstellationNode => ({
  id,
  x,
  y: 0,
  type,
  name: id,
  radius: type === "tag" ? 8 : 5,
});

// Nodes on a line, each at x = its number, so every line names its two ends.
function scene(pairs: [number, number, number][], shown = pairs.length): Scene {
  const nodes = [node("tag-1", 100, "tag"), ...[0, 1, 2, 3, 4].map((k) => node(`note-${k}`, k))];
  return {
    constellation: {
      nodes,
      links: [
        { source: "note-0", target: "tag-1", type: "tag" },
        { source: "note-3", target: "tag-1", type: "tag" },
      ],
    },
    content: {
      first: Int32Array.from(pairs, ([a]) => a),
      second: Int32Array.from(pairs, ([, b]) => b),
      strengths: Float64Array.from(pairs, ([, , strength]) => strength),
      count: shown,
    },
    noteOffset: 1,
  };
}

const PAIRS: [number, number, number][] = [
  [1, 2, 0.9],
  [0, 4, 0.7],
  [2, 3, 0.5],
  [0, 1, 0.4],
  [3, 4, 0.2],
];
// Tag links first, then each pair both ways, strongest first.
const ALL_LINES = [
  "0,0>100,0",
  "3,0>100,0",
  ...PAIRS.flatMap(([a, b]) => [`${a},0>${b},0`, `${b},0>${a},0`]),
];
const colors = () => "red";
const noHover: DrawState = { hoveredId: null, selectedId: null };

/** A clock that moves on by one at every look, and frames that may look `looks` times. */
function frames(layerCanvas: ReturnType<typeof recordingContext>, looks: number) {
  let clock = 0;
  // The first surface takes the lines, the second the nodes.
  const nodeCanvas = recordingContext();
  const surfaces = [layerCanvas, nodeCanvas];
  const layer = newLinkLayer(() => {
    const surface = surfaces.shift()!;
    return { canvas: surface.context.canvas, context: surface.context };
  });
  const frame = (target: Scene, on = recordingContext(), state = noHover) => {
    const complete = drawConstellation(on.context, 10, 10, target, state, colors, layer, {
      deadline: clock + looks,
      now: () => clock++,
    });
    return { complete, on };
  };
  return { layer, frame, nodeCanvas };
}

const arcs = (calls: Call[]) => calls.filter(([name]) => name === "arc").length;

describe("drawing the map's lines a slice per frame", () => {
  it("puts every line on the layer once, in order, a bounded number per frame, and copies the layer in each frame", () => {
    const layerCanvas = recordingContext();
    const { frame, nodeCanvas } = frames(layerCanvas, 3);
    const results = [];
    for (let k = 0; k < 20; k++) {
      const before = layerCanvas.lines().length;
      const result = frame(scene(PAIRS));
      results.push(result.complete);
      expect(layerCanvas.lines().length - before).toBeLessThanOrEqual(2 * 3);
      // Each frame copies the lines, then the nodes; it draws no line and no node itself.
      expect(result.on.calls.filter(([name]) => name === "drawImage")).toHaveLength(2);
      expect(result.on.lines()).toEqual([]);
      expect(arcs(result.on.calls)).toBe(0);
      if (result.complete) break;
    }
    expect(layerCanvas.lines()).toEqual(ALL_LINES);
    // The five notes' circles were drawn once, for every frame.
    expect(arcs(nodeCanvas.calls)).toBe(5);
    expect(results.length).toBeGreaterThan(2);
    expect(results.slice(0, -1).every((complete) => !complete)).toBe(true);
    expect(results.at(-1)).toBe(true);
  });

  it("draws only the new pairs when more arrive, and nothing once all are on the layer", () => {
    const layerCanvas = recordingContext();
    const { frame } = frames(layerCanvas, 100);
    expect(frame(scene(PAIRS, 2)).complete).toBe(true);
    expect(layerCanvas.lines()).toEqual(ALL_LINES.slice(0, 2 + 4));
    expect(frame(scene(PAIRS, 5)).complete).toBe(true);
    expect(layerCanvas.lines()).toEqual(ALL_LINES);
    frame(scene(PAIRS, 5));
    expect(layerCanvas.lines()).toEqual(ALL_LINES);
  });

  it("draws the lines of the pointed note over the layer, and only those", () => {
    const layerCanvas = recordingContext();
    const { frame } = frames(layerCanvas, 100);
    frame(scene(PAIRS));
    const { on } = frame(scene(PAIRS), recordingContext(), { hoveredId: "note-3", selectedId: null });
    expect(on.lines()).toEqual(["3,0>100,0", "2,0>3,0", "3,0>2,0", "3,0>4,0", "4,0>3,0"]);
    // Its circle goes over its plain self.
    expect(on.calls.filter(([name]) => name === "arc")).toEqual([["arc", 3, 0, 5, 0, Math.PI * 2]]);
  });

  it("draws every line straight onto the map when no layer can be made", () => {
    let clock = 0;
    const layer: LinkLayer = newLinkLayer(() => null);
    const on = recordingContext();
    const complete = drawConstellation(on.context, 10, 10, scene(PAIRS), noHover, colors, layer, {
      deadline: 1,
      now: () => clock++,
    });
    expect(complete).toBe(true);
    expect(on.lines()).toEqual(ALL_LINES);
    expect(arcs(on.calls)).toBe(5);
  });
});
