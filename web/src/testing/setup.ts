import "@testing-library/jest-dom/vitest";
import "fake-indexeddb/auto";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

// Without Vitest's globals, Testing Library cannot unmount by itself: every rendered tree
// would stay mounted, its timers firing into later tests and past the file's end.
afterEach(() => {
  cleanup();
});
