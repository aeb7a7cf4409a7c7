// SPDX-License-Identifier: MIT
// Ties the program to the page: its window is the canvas, and its end is told in the status line.
var Module = {
  canvas: document.getElementById('canvas'),
  // The GL emulation announces itself at every start; anything else the runtime says still shows.
  printErr: (text) => {
    if (!/^WARNING: using emscripten GL (immediate mode )?emulation/.test(text)) {
      console.warn(text);
    }
  },
  onExit: (status) => {
    document.getElementById('status').textContent = `hello-glut ended with status ${status}`;
  },
};
Module.canvas.focus(); // q works at once, without a click first
