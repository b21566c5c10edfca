/** The content pairs the map shows: note indices, strongest first, the first `count` of them. */
export interface ContentPairs {
  first: Int32Array;
  second: Int32Array;
  strengths: Float64Array;
  count: number;
}

export const NO_CONTENT: ContentPairs = {
  first: new Int32Array(0),
  second: new Int32Array(0),
  strengths: new Float64Array(0),
  count: 0,
};

export interface Surface {
  canvas: CanvasImageSource;
  context: CanvasRenderingContext2D;
}

export type SurfaceMaker = (width: number, height: number) => Surface | null;

/**
 * The lines of one layout, drawn once onto a canvas of their own a slice at a time, so a frame
 * never waits for thousands of lines and later frames only copy them; the stars and circles,
 * drawn once onto another. Made afresh whenever the layout, the area's size or the appearance
 * changes; more pairs arriving only extend it.
 */
export interface LinkLayer {
  tagLinksDrawn: number;
  contentPairsDrawn: number;
  /** How many of the plain stars and circles are on `nodeSurface`. */
  nodesDrawn: number;
  surface: Surface | null | undefined;
  nodeSurface: Surface | null | undefined;
  makeSurface: SurfaceMaker;
}

const canvasSurface: SurfaceMaker = (width, height) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext?.("2d");
  return context ? { canvas, context } : null;
};

export function newLinkLayer(makeSurface: SurfaceMaker = canvasSurface): LinkLayer {
  return {
    tagLinksDrawn: 0,
    contentPairsDrawn: 0,
    nodesDrawn: 0,
    surface: undefined,
    nodeSurface: undefined,
    makeSurface,
  };
}
