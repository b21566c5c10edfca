import type { Root, RootContent } from "hast";
import { toJsxRuntime } from "hast-util-to-jsx-runtime";
import type { ReactElement } from "react";
import { Fragment, jsx, jsxs } from "react/jsx-runtime";
import { markdownComponents } from "./components";

/** React elements for (part of) a sanitized Markdown tree. */
export function renderTree(nodes: Root | readonly RootContent[]): ReactElement {
  const tree: Root = "type" in nodes ? nodes : { type: "root", children: [...nodes] };
  return toJsxRuntime(tree, {
    Fragment,
    jsx,
    jsxs,
    components: markdownComponents,
    ignoreInvalidStyle: true,
    passKeys: true,
    passNode: true,
  });
}
