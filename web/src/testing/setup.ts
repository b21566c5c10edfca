import "@testing-library/jest-dom/vitest";
import "fake-indexeddb/auto";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// waitFor and findBy* poll for a state the page reaches by itself; on a machine other suites
// load that can take longer than the library's one second, so they wait up to five.
configure({ asyncUtilTimeout: 5_000 });

// Without Vitest's globals, Testing Library cannot unmount by itself: every rendered tree
// would stay mounted, its timers firing into later tests and past the file's end.
afterEach(() => {
  cleanup();
});
