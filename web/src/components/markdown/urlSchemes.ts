import type { Root } from "hast";
import { visit } from "unist-util-visit";

const SCHEME = /^([a-z][a-z0-9+.-]*):/i;

/**
 * URL schemes are case-insensitive, but the sanitizer compares them as written, so
 * "MAILTO:" would lose its address. Writing every scheme in lower case first lets the
 * sanitizer judge "MAILTO:" like "mailto:" (and "JavaScript:" like "javascript:").
 */
export function rehypeLowercaseSchemes(properties: readonly string[]) {
  return () => (tree: Root) => {
    visit(tree, "element", (element) => {
      for (const name of properties) {
        const value = element.properties[name];
        if (typeof value !== "string") continue;
        const scheme = SCHEME.exec(value)?.[1];
        if (scheme && scheme !== scheme.toLowerCase())
          element.properties[name] = scheme.toLowerCase() + value.slice(scheme.length);
      }
    });
  };
}
