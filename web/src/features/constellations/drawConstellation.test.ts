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
const TAG_LINES = ["0,0>100,0", "3,0>100,0"];
// Each pair both ways, strongest first.
const CONTENT_LINES = PAIRS.flatMap(([a, b]) => [`${a},0>${b},0`, `${b},0>${a},0`]);
// What the map shows, bottom to top: tag lines, then content lines over them.
const ALL_LINES = [...TAG_LINES, ...CONTENT_LINES];
const colors = () => "red";
const noHover: DrawState = { hoveredId: null, selectedId: null };

/** A clock that moves on by one at every look, and frames that may look `looks` times. */
function frames(looks: number) {
  let clock = 0;
  // Each canvas the layer makes, by the order it is made in; told apart by what it is copied from.
  const made: { canvas: object; context: ReturnType<typeof recordingContext> }[] = [];
  const layer = newLinkLayer(() => {
    const surface = { canvas: { made: made.length }, context: recordingContext() };
    made.push(surface);
    return { canvas: surface.canvas as unknown as CanvasImageSource, context: surface.context.context };
  });
  const frame = (
    target: Scene,
    on = recordingContext(),
    state = noHover,
    compose?: (complete: boolean) => boolean,
  ) => {
    const complete = drawConstellation(
      on.context,
      10,
      10,
      target,
      state,
      colors,
      layer,
      { deadline: clock + looks, now: () => clock++ },
      compose,
    );
    // The canvases copied in, bottom to top.
    const copied = on.calls
      .filter(([name]) => name === "drawImage")
      .map(([, canvas]) => made.find((surface) => surface.canvas === canvas)!.context);
    return { complete, on, copied };
  };
  return { layer, frame };
}

const arcs = (calls: Call[]) => calls.filter(([name]) => name === "arc").length;

describe("drawing the map's lines a slice per frame", () => {
  it("puts every line on its layer once, in order, content lines before tag lines, a bounded number per frame", () => {
    const { frame } = frames(3);
    const results = [];
    let layers: ReturnType<typeof recordingContext>[] = [];
    for (let k = 0; k < 20; k++) {
      const before = layers.map((layer) => layer.lines().length);
      const result = frame(scene(PAIRS));
      results.push(result.complete);
      // Copied in as tag lines, content lines over them, then the nodes; the frame draws no line or node itself.
      expect(result.copied).toHaveLength(3);
      layers = result.copied;
      const [tagLayer, contentLayer] = layers;
      const grown = layers.map((layer, n) => layer.lines().length - (before[n] ?? 0));
      expect(grown[0] + grown[1]).toBeLessThanOrEqual(2 * 3);
      // The first frame already shows content lines; no tag line is drawn while a content line waits.
      if (k === 0) expect(grown[1]).toBeGreaterThan(0);
      if (grown[0] > 0) expect(contentLayer.lines()).toEqual(CONTENT_LINES);
      expect(result.on.lines()).toEqual([]);
      expect(arcs(result.on.calls)).toBe(0);
      if (result.complete) {
        expect(tagLayer.lines()).toEqual(TAG_LINES);
        break;
      }
    }
    const [tagLayer, contentLayer, nodeLayer] = layers;
    expect(contentLayer.lines()).toEqual(CONTENT_LINES);
    expect(tagLayer.lines()).toEqual(TAG_LINES);
    // The five notes' circles were drawn once, for every frame.
    expect(arcs(nodeLayer.calls)).toBe(5);
    expect(results.length).toBeGreaterThan(2);
    expect(results.slice(0, -1).every((complete) => !complete)).toBe(true);
    expect(results.at(-1)).toBe(true);
  });

  it("draws only the new pairs when more arrive, and nothing once all are on the layer", () => {
    const { frame } = frames(100);
    const first = frame(scene(PAIRS, 2));
    expect(first.complete).toBe(true);
    const [tagLayer, contentLayer] = first.copied;
    expect(tagLayer.lines()).toEqual(TAG_LINES);
    expect(contentLayer.lines()).toEqual(CONTENT_LINES.slice(0, 4));
    expect(frame(scene(PAIRS, 5)).complete).toBe(true);
    expect(contentLayer.lines()).toEqual(CONTENT_LINES);
    frame(scene(PAIRS, 5));
    expect(contentLayer.lines()).toEqual(CONTENT_LINES);
    expect(tagLayer.lines()).toEqual(TAG_LINES);
  });

  it("draws pairs that arrive while tag lines are still being drawn before the rest of those", () => {
    const { frame } = frames(2);
    const waiting = scene(PAIRS, 0);
    // Enough tag links that they take several frames.
    const tagLinks = Array.from({ length: 12 }, (_, k) => ({
      source: `note-${k % 5}`,
      target: "tag-1",
      type: "tag" as const,
    }));
    waiting.constellation.links = tagLinks;
    const before = frame(waiting);
    const [tagLayer, contentLayer] = before.copied;
    frame(waiting);
    const tagLinesBefore = tagLayer.lines().length;
    expect(tagLinesBefore).toBeGreaterThan(0);
    expect(tagLinesBefore).toBeLessThan(tagLinks.length);
    const arrived = { ...scene(PAIRS), constellation: waiting.constellation };
    frame(arrived);
    expect(contentLayer.lines().length).toBeGreaterThan(0);
    expect(tagLayer.lines()).toHaveLength(tagLinesBefore);
  });

  it("draws the lines of the pointed note over the layer, and only those", () => {
    const { frame } = frames(100);
    frame(scene(PAIRS));
    const { on } = frame(scene(PAIRS), recordingContext(), { hoveredId: "note-3", selectedId: null });
    expect(on.lines()).toEqual(["3,0>100,0", "2,0>3,0", "3,0>2,0", "3,0>4,0", "4,0>3,0"]);
    // Its circle goes over its plain self.
    expect(on.calls.filter(([name]) => name === "arc")).toEqual([["arc", 3, 0, 5, 0, Math.PI * 2]]);
  });

  it("grows the layers in every frame but shows them only in the frames it is told to, told whether all is in", () => {
    const { frame } = frames(3);
    const told: boolean[] = [];
    const hidden = frame(scene(PAIRS), recordingContext(), noHover, (complete) => {
      told.push(complete);
      return false;
    });
    // Nothing reaches the map, not even its clearing, but the lines went on their layers.
    expect(hidden.on.calls).toEqual([]);
    expect(hidden.complete).toBe(false);
    let result = hidden;
    while (!result.complete)
      result = frame(scene(PAIRS), recordingContext(), noHover, (complete) => {
        told.push(complete);
        return complete;
      });
    expect(told.at(-1)).toBe(true);
    expect(told.slice(0, -1).every((complete) => !complete)).toBe(true);
    // The frame told that all is in shows all of it.
    const [tagLayer, contentLayer] = result.copied;
    expect(result.on.calls[0][0]).toBe("clearRect");
    expect(contentLayer.lines()).toEqual(CONTENT_LINES);
    expect(tagLayer.lines()).toEqual(TAG_LINES);
  });

  it("makes no canvas for an empty map, and only clears it", () => {
    let made = 0;
    const layer = newLinkLayer(() => {
      made++;
      return null;
    });
    const on = recordingContext();
    const empty: Scene = {
      constellation: { nodes: [], links: [] },
      content: scene([]).content,
      noteOffset: 0,
    };
    expect(
      drawConstellation(on.context, 10, 10, empty, noHover, colors, layer, { deadline: 1, now: () => 0 }),
    ).toBe(true);
    expect(made).toBe(0);
    expect(on.calls).toEqual([["clearRect", 0, 0, 10, 10]]);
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

  it("shows the map in every frame when a layer is drawn on it, whatever it is told", () => {
    let clock = 0;
    const layer: LinkLayer = newLinkLayer(() => null);
    const on = recordingContext();
    drawConstellation(
      on.context,
      10,
      10,
      scene(PAIRS),
      noHover,
      colors,
      layer,
      { deadline: 1, now: () => clock++ },
      () => false,
    );
    expect(on.lines()).toEqual(ALL_LINES);
  });
});
