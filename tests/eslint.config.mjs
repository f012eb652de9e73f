// ESLint's settings for the memory page's script (its files, and the whole
// script as page.py joins them), the browser checks that
// run in it (a script too) and the Node.js driver of Firefox (a module,
// whose functions evaluated in the page see its window). The tests copy this file
// beside package.json into the build folder, where npm ci installs
// @eslint/js, so that its import is found there.
import js from "@eslint/js";

export default [
  js.configs.recommended,
  {
    files: ["**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: {
        atob: "readonly",
        CSS: "readonly",
        DecompressionStream: "readonly",
        document: "readonly",
        MutationObserver: "readonly",
        navigator: "readonly",
        Response: "readonly",
        window: "readonly",
      },
    },
    rules: {
      eqeqeq: "error",
      "no-var": "error",
      "prefer-const": "error",
      strict: ["error", "global"],
    },
  },
  {
    // The page's script is its files joined (page.py --script), one scope:
    // a file uses what those before it define. Names are checked on the
    // whole script, where each is defined once.
    files: ["memory_page/*.js"],
    rules: { "no-undef": "off", "no-unused-vars": "off", "no-redeclare": "off", "prefer-const": "off" },
  },
  {
    files: ["**/*.mjs"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: { console: "readonly", process: "readonly", URL: "readonly", window: "readonly" },
    },
  },
];
