// Probes shared by the desktop and browser suites. Each runs inside the page (the suites
// pass the function itself to the page), so it must not use anything from this module.

/**
 * How readable the note's text is while the find bar marks matches: the contrast ratio
 * (1 to 21) of the plain text and of each match's text against what lies behind them,
 * read from the computed colours. Null while no match is drawn, and while a colour is still on
 * its way: with animations turned off every style change is still a 0.01 ms transition, and a
 * busy page may not have drawn its first frame yet (the computed colour is then the old one).
 */
export function findTextContrast() {
  const area = document.querySelector("textarea[aria-label='Note content']");
  const marks = [...document.querySelectorAll("[data-match-index]")];
  if (!area || marks.length === 0) return null;
  const layer = marks[0].parentElement;
  if ([area, layer, ...marks].some((element) => element.getAnimations().length > 0)) return null;

  const canvas = document.createElement("canvas");
  canvas.width = 1;
  canvas.height = 1;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  // Any CSS colour (oklch, hsl, …) as [r, g, b, alpha], through the canvas.
  const rgba = (color) => {
    context.clearRect(0, 0, 1, 1);
    context.fillStyle = "rgba(0, 0, 0, 0)";
    context.fillStyle = color;
    context.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = (top, bottom) => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + bottom[i] * (1 - a)).concat(1);
  };
  // The backgrounds from the element up to the first opaque one, laid over each other.
  const backdrop = (element) => {
    const layers = [];
    for (let node = element; node; node = node.parentElement) {
      const color = rgba(getComputedStyle(node).backgroundColor);
      if (color[3] > 0) layers.push(color);
      if (color[3] === 1) break;
    }
    return layers.reverse().reduce((below, top) => over(top, below), [255, 255, 255, 1]);
  };
  const luminance = ([r, g, b]) => {
    const linear = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const contrast = (element) => {
    const behind = backdrop(element);
    const text = over(rgba(getComputedStyle(element).color), behind);
    const [light, dark] = [luminance(text), luminance(behind)].sort((x, y) => y - x);
    return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;
  };
  return {
    text: contrast(layer),
    marks: marks.map(contrast),
    // The text area's own letters sit exactly over the copy; drawn too, they would double it.
    fieldTextAlpha: rgba(getComputedStyle(area).color)[3],
  };
}
