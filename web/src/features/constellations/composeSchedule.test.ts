import { expect, it } from "vitest";
import { composeSchedule } from "./composeSchedule";
import { newLinkLayer } from "./linkLayer";

// Each row: the clock, the content pairs on the layer, whether all is in; then whether the map is shown.
type Frame = [time: number, pairs: number, complete: boolean, shown: boolean];

it("shows the first frame, the first content links, the complete map, and else one frame in a while", () => {
  const layer = newLinkLayer(() => null);
  let time = 0;
  let marks = 0;
  const compose = composeSchedule(
    layer,
    () => marks++,
    () => time,
    250,
  );
  const run: Frame[] = [
    [0, 0, false, true],
    [16, 0, false, false],
    [200, 0, false, false],
    [260, 0, false, true],
    [276, 3, false, true],
    [292, 9, false, false],
    [530, 12, false, true],
    [546, 12, true, true],
  ];
  for (const [at, pairs, complete, shown] of run) {
    time = at;
    layer.contentPairsDrawn = pairs;
    expect([at, compose(complete)]).toEqual([at, shown]);
  }
  expect(marks).toBe(1);
});

it("marks the first content links of a layer once, whichever run of frames shows them", () => {
  const layer = newLinkLayer(() => null);
  let marks = 0;
  layer.contentPairsDrawn = 4;
  expect(
    composeSchedule(
      layer,
      () => marks++,
      () => 0,
    )(false),
  ).toBe(true);
  // A later run over the same layer (more pairs arrived) shows its first frame, without a mark.
  expect(
    composeSchedule(
      layer,
      () => marks++,
      () => 10,
    )(false),
  ).toBe(true);
  expect(marks).toBe(1);
  // A new layer (a new layout) is marked again.
  const next = newLinkLayer(() => null);
  next.contentPairsDrawn = 1;
  composeSchedule(
    next,
    () => marks++,
    () => 20,
  )(true);
  expect(marks).toBe(2);
});
