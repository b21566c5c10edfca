import { describe, expect, it } from "vitest";
import { PALETTE } from "@/lib/boards";
import { DEFAULT_TAGS } from "@/lib/storage";
import { contrastRatio, parseHex, readableText } from "./readable-color";

// The event card's surface in the two modes (hsl(240 5% 10%) and white).
const SURFACES = { midnight: "#18181b", light: "#ffffff" };
const behind = (color: string, surface: string) => {
  const [fill, base] = [parseHex(color)!, parseHex(surface)!];
  const alpha = 0x30 / 255;
  return `#${base
    .map((channel, index) =>
      Math.round(channel * (1 - alpha) + fill[index] * alpha)
        .toString(16)
        .padStart(2, "0"),
    )
    .join("")}`;
};

describe("contrast ratio", () => {
  it.each([
    ["#000000", "#ffffff", 21],
    ["#ffffff", "#ffffff", 1],
    ["#fff", "#000", 21],
    ["#777777", "#ffffff", 4.48],
  ])("%s on %s is %d", (a, b, ratio) => {
    expect(contrastRatio(a, b)).toBeCloseTo(ratio, 1);
  });

  it("is 1 for a colour it cannot read", () => {
    expect(contrastRatio("red", "#ffffff")).toBe(1);
  });
});

describe("tag chip text", () => {
  const colors = [...new Set([...PALETTE, ...DEFAULT_TAGS.map((tag) => tag.color), "#111827", "#9b87f5"])];
  const cases = colors.flatMap((color) =>
    Object.entries(SURFACES).map(([mode, surface]) => ({ color, mode, surface })),
  );

  it.each(cases)("$color reads at 4.5:1 on its chip in $mode", ({ color, surface }) => {
    const text = readableText(color, color, surface);
    expect(contrastRatio(text, behind(color, surface))).toBeGreaterThanOrEqual(4.5);
  });

  it.each([
    { color: "#111827", surface: SURFACES.light },
    { color: "#f5f5f5", surface: SURFACES.midnight },
  ])("keeps $color as it is where it already reads", ({ color, surface }) => {
    expect(readableText(color, color, surface)).toBe(color);
  });

  it("darkens on a light surface and lightens on a dark one", () => {
    const darker = parseHex(readableText("#f59e0b", "#f59e0b", SURFACES.light))!;
    const lighter = parseHex(readableText("#111827", "#111827", SURFACES.midnight))!;
    expect(darker.every((channel, index) => channel <= parseHex("#f59e0b")![index])).toBe(true);
    expect(lighter.every((channel, index) => channel >= parseHex("#111827")![index])).toBe(true);
  });

  it("gives back a colour it cannot read", () => {
    expect(readableText("tomato", "tomato", SURFACES.light)).toBe("tomato");
  });
});
