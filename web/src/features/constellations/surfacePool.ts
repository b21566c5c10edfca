import type { Surface, SurfaceMaker } from "./linkLayer";

interface Kept {
  surface: Surface;
  width: number;
  height: number;
}

/**
 * The canvases of the map's layers, kept from one layout to the next: making three canvases the
 * size of the window costs tens of milliseconds at the next frame, and a new layout (a threshold
 * moved, more notes) is drawn on the canvases of the one it replaces, cleared. A layer takes its
 * canvases in the same order each time; only the layer being drawn uses them.
 */
export class SurfacePool {
  private readonly kept: Kept[] = [];

  constructor(private readonly make: SurfaceMaker) {}

  /** The maker for a new layer: its first canvas is the pool's first, cleared, and so on. */
  forLayer(): SurfaceMaker {
    let next = 0;
    return (width, height) => {
      const slot = next++;
      const kept = this.kept[slot];
      if (kept && kept.width === width && kept.height === height) {
        kept.surface.context.clearRect(0, 0, width, height);
        return kept.surface;
      }
      const surface = this.make(width, height);
      if (surface) this.kept[slot] = { surface, width, height };
      return surface;
    };
  }
}
