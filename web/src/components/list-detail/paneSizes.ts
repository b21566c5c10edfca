/** Percent of a layout W px wide that p px take, never above the list's maximum. */
export const pxToPercent = (px: number, width: number, maxPercent: number) =>
  Math.min((px / width) * 100, maxPercent);

export interface ListSizeOptions {
  width: number;
  storedPx: number | undefined;
  listDefaultPx: number | undefined;
  listDefaultSize: number;
  listMaxSize: number;
  listMinPx: number;
}

/** The list pane's size in percent: the stored or default width, kept between its bounds. */
export function listSizePercent(options: ListSizeOptions): { size: number; min: number } {
  const { width, storedPx, listDefaultPx, listDefaultSize, listMaxSize, listMinPx } = options;
  const min = pxToPercent(listMinPx, width, listMaxSize);
  const wanted = storedPx ?? listDefaultPx;
  const size = wanted === undefined ? listDefaultSize : pxToPercent(wanted, width, listMaxSize);
  return { size: Math.min(Math.max(size, min), listMaxSize), min };
}

/** The larger of a share of a layout W px wide and a width in px, as a size the pane library reads. */
export const atLeast = (percent: number, px: number, width: number): string =>
  width > 0 && (width * percent) / 100 < px ? `${px}px` : `${percent}%`;
