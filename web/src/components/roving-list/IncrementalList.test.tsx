import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { IncrementalList } from "./IncrementalList";

// The sentinel at the end of the drawn part comes into view when the test says so.
let reachEnd: () => void = () => undefined;
beforeEach(() => {
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(private readonly callback: (entries: { isIntersecting: boolean }[]) => void) {}
      observe() {
        reachEnd = () => this.callback([{ isIntersecting: true }]);
      }
      disconnect() {}
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

const items = (count: number, tag = "") => Array.from({ length: count }, (_, i) => `item ${i}${tag}`);
const drawn = () => screen.getAllByRole("listitem").filter((item) => item.textContent !== "").length;

function List({ list, startKey }: { list: string[]; startKey?: string }) {
  return <IncrementalList items={list} startKey={startKey} label="Items" render={(item) => <li key={item}>{item}</li>} />;
}

it("keeps the pages it drew when the items change under the same key, and starts over on a new one", () => {
  const view = render(<List list={items(200)} startKey="a" />);
  expect(drawn()).toBe(60);
  act(() => reachEnd());
  expect(drawn()).toBe(120);

  // The same list again with one item changed (a note's body arrived): nothing scrolls away.
  view.rerender(<List list={items(200, "!")} startKey="a" />);
  expect(drawn()).toBe(120);
  expect(screen.getByText("item 0!")).toBeInTheDocument();

  view.rerender(<List list={items(200)} startKey="b" />);
  expect(drawn()).toBe(60);
});
