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
 * The lines of one layout, drawn once onto canvases of their own a slice at a time, so a frame
 * never waits for thousands of lines and later frames only copy them: the content lines on one,
 * the tag lines on another below it, so the few content lines are on screen before the many tag
 * lines are done; the stars and circles, drawn once onto a third. Made afresh whenever the
 * layout, the area's size or the appearance changes; more pairs arriving only extend it.
 */
export interface LinkLayer {
  tagLinksDrawn: number;
  contentPairsDrawn: number;
  /** How many of the plain stars and circles are on `nodeSurface`. */
  nodesDrawn: number;
  tagSurface: Surface | null | undefined;
  contentSurface: Surface | null | undefined;
  nodeSurface: Surface | null | undefined;
  makeSurface: SurfaceMaker;
}

/**
 * The map's 2D context, kept in memory rather than in GPU textures: it is drawn once in slices
 * and then only copied, and where GL is slow or done in software an accelerated canvas costs
 * seconds to set up and a texture upload for every frame.
 */
export const MAP_CONTEXT: CanvasRenderingContext2DSettings = { willReadFrequently: true };

export const canvasSurface: SurfaceMaker = (width, height) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext?.("2d", MAP_CONTEXT);
  return context ? { canvas, context } : null;
};

export function newLinkLayer(makeSurface: SurfaceMaker = canvasSurface): LinkLayer {
  return {
    tagLinksDrawn: 0,
    contentPairsDrawn: 0,
    nodesDrawn: 0,
    tagSurface: undefined,
    contentSurface: undefined,
    nodeSurface: undefined,
    makeSurface,
  };
}
