import type { LinkLayer } from "./linkLayer";

/** How often the map is shown while its lines are still being added. */
export const COMPOSE_EVERY_MS = 250;

// The layers whose content links have been on screen.
const linksShown = new WeakSet<LinkLayer>();

/**
 * When a run of frames over one layer shows the map: its first frame (something changed), the
 * frame in which the first content links are in, the frame in which everything is, and else
 * once every `every` ms. Copying the layers in and the page's repaint of the whole canvas cost
 * more than a frame's own lines, so while thousands of lines are added the map is shown only
 * now and then. `onFirstLinks` is told once per layer, when its content links are first shown.
 */
export function composeSchedule(
  layer: LinkLayer,
  onFirstLinks: () => void,
  now: () => number = () => performance.now(),
  every = COMPOSE_EVERY_MS,
): (complete: boolean) => boolean {
  let composedAt = -Infinity;
  let composedPairs = 0;
  return (complete) => {
    const time = now();
    const firstContent = composedPairs === 0 && layer.contentPairsDrawn > 0;
    if (!(complete || firstContent || time - composedAt >= every)) return false;
    composedAt = time;
    composedPairs = layer.contentPairsDrawn;
    if (composedPairs > 0 && !linksShown.has(layer)) {
      linksShown.add(layer);
      onFirstLinks();
    }
    return true;
  };
}
