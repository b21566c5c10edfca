import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Only the bridge touches the shell object the start-up script defines.
      "no-restricted-syntax": [
        "error",
        {
          selector: "MemberExpression[property.name='__plumeaShell']",
          message: "Use the bridge module (src/lib/bridge) instead of window.__plumeaShell.",
        },
      ],
    },
  },
  {
    files: ["src/lib/bridge/**/*.{ts,tsx}"],
    rules: { "no-restricted-syntax": "off" },
  },
  // End-to-end suites run in Node; the functions they hand to the page run there.
  {
    files: ["e2e/**/*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
