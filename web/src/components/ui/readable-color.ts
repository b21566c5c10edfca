/**
 * Text colours that stay readable: WCAG contrast between colours given as "#rrggbb" (or
 * "#rgb"), and a tag colour pulled toward black or white until it reads on its chip.
 */

type Rgb = [number, number, number];

export const READABLE_CONTRAST = 4.5;
const MARGIN = 0.05;

export function parseHex(hex: string): Rgb | null {
  const match = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(hex.trim());
  if (!match) return null;
  const digits = match[1].length === 3 ? [...match[1]].map((digit) => digit + digit).join("") : match[1];
  return [0, 2, 4].map((at) => Number.parseInt(digits.slice(at, at + 2), 16)) as Rgb;
}

const toHex = (rgb: Rgb) =>
  `#${rgb.map((channel) => Math.round(channel).toString(16).padStart(2, "0")).join("")}`;

function luminance([r, g, b]: Rgb): number {
  const linear = (channel: number) => {
    const value = channel / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

const ratioOf = (a: Rgb, b: Rgb) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
};

/** The contrast ratio (1 to 21) of two colours; 1 when either cannot be read. */
export function contrastRatio(a: string, b: string): number {
  const first = parseHex(a);
  const second = parseHex(b);
  return first && second ? ratioOf(first, second) : 1;
}

const mix = (a: Rgb, b: Rgb, share: number): Rgb =>
  a.map((channel, index) => channel * (1 - share) + b[index] * share) as Rgb;

/**
 * `textHex` as the text of a chip filled with `backgroundHex` at `alpha` over `surfaceHex`:
 * unchanged when it already reads at 4.5:1, else mixed toward black on a light surface (or
 * white on a dark one) in 5 % steps until it does. A colour that cannot be read comes back
 * as given.
 */
export function readableText(
  textHex: string,
  backgroundHex: string,
  surfaceHex: string,
  alpha = 0x30 / 255,
): string {
  const text = parseHex(textHex);
  const fill = parseHex(backgroundHex);
  const surface = parseHex(surfaceHex);
  if (!text || !fill || !surface) return textHex;
  // Whole channels, as the screen draws them; the small margin covers the engine's own
  // rounding when it lays the translucent fill over the surface.
  const behind = mix(surface, fill, alpha).map(Math.round) as Rgb;
  const reads = (candidate: Rgb) => ratioOf(candidate, behind) >= READABLE_CONTRAST + MARGIN;
  if (reads(text)) return textHex;
  const toward: Rgb = luminance(surface) > 0.5 ? [0, 0, 0] : [255, 255, 255];
  for (let step = 1; step <= 20; step++) {
    const candidate = mix(text, toward, step / 20).map(Math.round) as Rgb;
    if (reads(candidate)) return toHex(candidate);
  }
  return toHex(toward);
}
