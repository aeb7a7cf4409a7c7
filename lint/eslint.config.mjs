// SPDX-License-Identifier: MIT
// ESLint's recommended rules for every .mjs and .js of the tree, which scripts/lint names file by
// file: Node.js modules, and the browser build's files that Emscripten takes in.
import js from '@eslint/js';
import globals from 'globals';

// What Emscripten's runtime gives the code it takes in, and the libraries' own members ($Glut).
// glutMainLoop replaces quit_, the runtime's way to stop the program.
const emscripten = {
  ...Object.fromEntries(['Module', 'ABORT', 'ExitStatus', 'err', 'getWasmTableEntry', 'UTF8ToString',
    'runtimeKeepalivePush', 'runtimeKeepalivePop', 'Glut', 'FixedFunction'].map((name) => [name, 'readonly'])),
  quit_: 'writable',
};

export default [
  js.configs.recommended,
  {
    files: ['**/*.mjs'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module', globals: globals.node },
  },
  {
    // They hand functions to the browser to run in the page (puppeteer's evaluate, WebDriver's
    // executeScript), which see the page's globals.
    files: ['web/tests/*.mjs', 'bench/web.mjs', 'scripts/browser-shot.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The libraries Emscripten links in: each function takes the C call's parameters, used or not.
    files: ['web/gl.js', 'web/glut.js'],
    languageOptions: {
      ecmaVersion: 'latest', sourceType: 'script',
      globals: { ...globals.browser, ...emscripten, mergeInto: 'readonly', LibraryManager: 'readonly' },
    },
    rules: { 'no-unused-vars': ['error', { args: 'none' }] },
  },
  {
    files: ['web/page.pre.js'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'script', globals: { ...globals.browser, ...emscripten } },
  },
];
