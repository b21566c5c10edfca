import { afterEach, expect, it, vi } from "vitest";
import { goBack } from "./go-back";

afterEach(() => window.history.replaceState(null, "", "/"));

it.each([
  ["an earlier entry of the page", { idx: 2 }, [-1]],
  ["the page loaded at this address", { idx: 0 }, ["/", { replace: true }]],
  ["a history entry the router did not make", null, ["/", { replace: true }]],
])("goes back with %s behind it", (_name, state, expected) => {
  window.history.replaceState(state, "", "/note/Plan.md");
  const navigate = vi.fn();
  goBack(navigate);
  expect(navigate).toHaveBeenCalledExactlyOnceWith(...expected);
});
