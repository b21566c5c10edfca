import { expect, it } from "vitest";
import type { Surface } from "./linkLayer";
import { SurfacePool } from "./surfacePool";

function counting() {
  const made: { width: number; height: number; cleared: number[][] }[] = [];
  const pool = new SurfacePool((width, height) => {
    const record = { width, height, cleared: [] as number[][] };
    made.push(record);
    const context = { clearRect: (...area: number[]) => record.cleared.push(area) };
    return { canvas: record, context } as unknown as Surface;
  });
  return { pool, made };
}

it("hands a new layer the canvases of the last one, in order and cleared, while the size is the same", () => {
  const { pool, made } = counting();
  const first = pool.forLayer();
  const a = [first(100, 50), first(100, 50), first(100, 50)];
  expect(made).toHaveLength(3);
  expect(made.every((record) => record.cleared.length === 0)).toBe(true);
  const second = pool.forLayer();
  const b = [second(100, 50), second(100, 50), second(100, 50)];
  expect(b).toEqual(a);
  expect(b[0]).toBe(a[0]);
  expect(made).toHaveLength(3);
  expect(made.map((record) => record.cleared)).toEqual([
    [[0, 0, 100, 50]],
    [[0, 0, 100, 50]],
    [[0, 0, 100, 50]],
  ]);
});

it("makes new canvases for another size, and keeps those for the layers after", () => {
  const { pool, made } = counting();
  const first = pool.forLayer();
  first(100, 50);
  first(100, 50);
  const resized = pool.forLayer();
  const wide = resized(200, 50);
  expect(made).toHaveLength(3);
  expect(made[2]).toMatchObject({ width: 200, height: 50 });
  expect(pool.forLayer()(200, 50)).toBe(wide);
  expect(made).toHaveLength(3);
});

it("makes nothing to keep where no canvas can be made", () => {
  let asked = 0;
  const pool = new SurfacePool(() => {
    asked++;
    return null;
  });
  expect(pool.forLayer()(10, 10)).toBeNull();
  expect(pool.forLayer()(10, 10)).toBeNull();
  expect(asked).toBe(2);
});
