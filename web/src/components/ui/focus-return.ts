// Where the focus goes when a dialog closes: back to what opened it, or, when a delete took that
// away, to the nearest thing still there, so the next Tab starts where the user was.

export interface ReturnPoint {
  opener: HTMLElement | null;
  /** Focusable elements around the opener, nearest first, alternating after and before. */
  neighbours: HTMLElement[];
  /** The regions holding the opener, innermost first. */
  ancestors: HTMLElement[];
}

const REGION = "ul, ol, [role=list], [role=tree], section, aside, nav, main, [role=dialog]";
const CANDIDATE =
  "a[href], button, input, select, textarea, summary, [tabindex], [contenteditable=''], [contenteditable=true], [data-nav-item]";
const NEIGHBOURS_EACH_WAY = 4;

function isVisible(element: HTMLElement): boolean {
  if (element.closest("[hidden], [inert], [aria-hidden=true]")) return false;
  return typeof element.checkVisibility === "function" ? element.checkVisibility() : true;
}

/** An element the user could be sent to: a tab stop or a list's row, shown and enabled. */
export function isFocusTarget(element: Element): element is HTMLElement {
  if (!(element instanceof HTMLElement) || !element.isConnected) return false;
  if (!element.matches(CANDIDATE)) return false;
  if ((element as HTMLButtonElement).disabled) return false;
  const isRow = element.hasAttribute("data-nav-item");
  if (!isRow && element.getAttribute("tabindex") === "-1") return false;
  return isVisible(element);
}

function targetsIn(root: Element): HTMLElement[] {
  return Array.from(root.querySelectorAll(CANDIDATE)).filter(isFocusTarget);
}

function regionsOf(element: HTMLElement): HTMLElement[] {
  const regions: HTMLElement[] = [];
  for (let region = element.closest<HTMLElement>(REGION); region;) {
    regions.push(region);
    region = region.parentElement?.closest<HTMLElement>(REGION) ?? null;
  }
  return regions;
}

function neighboursOf(opener: HTMLElement, region: HTMLElement | undefined): HTMLElement[] {
  if (!region) return [];
  const all = Array.from(region.querySelectorAll<HTMLElement>(CANDIDATE)).filter(
    (element) => element === opener || isFocusTarget(element),
  );
  const at = all.indexOf(opener);
  if (at < 0) return [];
  const around: HTMLElement[] = [];
  for (let step = 1; step <= NEIGHBOURS_EACH_WAY; step += 1) {
    const next = all[at + step];
    const previous = all[at - step];
    if (next) around.push(next);
    if (previous) around.push(previous);
  }
  return around;
}

export function captureReturnPoint(opener: HTMLElement | null): ReturnPoint {
  if (!opener) return { opener: null, neighbours: [], ancestors: [] };
  const ancestors = regionsOf(opener);
  return { opener, neighbours: neighboursOf(opener, ancestors[0]), ancestors };
}

/** The opener while it is there, else the nearest survivor, else the page's main region. */
export function pickSurvivor(point: ReturnPoint, doc: Document = document): HTMLElement | null {
  if (point.opener && isFocusTarget(point.opener)) return point.opener;
  const neighbour = point.neighbours.find(isFocusTarget);
  if (neighbour) return neighbour;
  for (const region of point.ancestors) {
    if (!region.isConnected) continue;
    const first = targetsIn(region)[0];
    if (first) return first;
  }
  return doc.getElementById("main-content");
}

/**
 * Focuses the survivor of `point` a frame from now (after the dialog's own clean-up), unless the
 * focus has been put somewhere meanwhile, then keeps
 * it: when that element leaves the page before the user does anything else (a delete that
 * finishes after its dialog closed), the focus moves on to its own survivor.
 */
export function returnFocus(point: ReturnPoint, doc: Document = document): void {
  const view = doc.defaultView ?? window;
  view.requestAnimationFrame(() => {
    // Whoever closed the dialog may have put the focus somewhere on purpose meanwhile (a new
    // note's title, say): that place stands.
    const active = doc.activeElement;
    if (active && active !== doc.body && active.isConnected) return;
    let held = pickSurvivor(point, doc);
    if (!held) return;
    let heldPoint = captureReturnPoint(held);
    let moving = false;

    const stop = () => {
      observer.disconnect();
      doc.removeEventListener("focusin", onFocusIn, true);
      doc.removeEventListener("pointerdown", stop, true);
      doc.removeEventListener("keydown", stop, true);
    };
    const onFocusIn = (event: FocusEvent) => {
      if (!moving && event.target !== held) stop();
    };
    const focusHeld = () => {
      moving = true;
      held?.focus();
      moving = false;
    };
    const observer = new MutationObserver(() => {
      if (held?.isConnected) return;
      held = pickSurvivor(heldPoint, doc);
      if (!held) return stop();
      heldPoint = captureReturnPoint(held);
      focusHeld();
    });

    focusHeld();
    observer.observe(doc.body, { childList: true, subtree: true });
    doc.addEventListener("focusin", onFocusIn, true);
    doc.addEventListener("pointerdown", stop, true);
    doc.addEventListener("keydown", stop, true);
  });
}
