// SPDX-License-Identifier: MIT
// Ties the program to the page: its window is the canvas, its end is told in the status line,
// and the page's quit control types q at it.
// The runtime reads these by name, so they are set by name, past the minifier.
Module['canvas'] = document.getElementById('canvas');
// The GL emulation announces itself at every start; anything else the runtime says still shows.
Module['printErr'] = (text) => {
  if (!/^WARNING: using emscripten GL (immediate mode )?emulation/.test(text)) {
    console.warn(text);
  }
};
Module['onExit'] = (status) => {
  document.getElementById('status').textContent = `hello-glut ended with status ${status}`;
  document.getElementById('quit').disabled = true;
};
Module['canvas'].focus(); // q works at once, without a click first

{
  const canvas = Module['canvas'];

  // Sharp blocks where the canvas is shown at its own size or larger, in device pixels; smoothed
  // where it is shown smaller, since dropping whole rows and columns would break its lines up.
  const showCrisply = () => {
    const shown = canvas.getBoundingClientRect().width * window.devicePixelRatio;
    canvas.classList.toggle('upscaled', shown >= canvas.width);
  };
  new ResizeObserver(showCrisply).observe(canvas);
  window.addEventListener('resize', showCrisply); // also when the zoom, and so the ratio, changes

  // For touch screens and keyboards alike: the same key events a typed q makes, at the canvas.
  document.getElementById('quit').addEventListener('click', () => {
    for (const type of ['keydown', 'keyup']) {
      const event = new KeyboardEvent(type, { key: 'q', code: 'KeyQ', bubbles: true, cancelable: true });
      Object.defineProperty(event, 'keyCode', { value: 81 }); // the legacy code GLUT reads
      canvas.dispatchEvent(event);
    }
  });
}
