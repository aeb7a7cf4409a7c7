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

// Without WebGL the program could draw nothing and would fail in every frame: the page says so
// and the program does not start.
const hasWebGL = (() => {
  try {
    return document.createElement('canvas').getContext('webgl') !== null;
  } catch {
    return false;
  }
})();
if (!hasWebGL) {
  Module['noInitialRun'] = true;
  document.getElementById('status').textContent =
    'hello-glut needs WebGL, and this browser has it turned off.';
  document.getElementById('quit').disabled = true;
  Module['canvas'].setAttribute('aria-label', 'hello glut: nothing drawn, as WebGL is off');
}

{
  const canvas = Module['canvas'];

  // Shown larger than its own size in device pixels, as on a dense screen, the canvas is shown
  // through a copy at the screen's resolution in which each of its pixels is a sharp block: an
  // engine that composites a WebGL canvas itself (WebKit) smooths it, whatever image-rendering
  // asks. Shown at its size or smaller, it is shown as it is, smoothed where it shrinks, since
  // dropping whole rows and columns would break its lines up.
  const sharp = document.createElement('canvas');
  sharp.id = 'sharp';
  sharp.setAttribute('aria-hidden', 'true');
  const blocks = sharp.getContext('2d');
  let copying = false;
  const showSharply = () => {
    const shown = Math.round(canvas.getBoundingClientRect().width * window.devicePixelRatio);
    copying = hasWebGL && shown > canvas.width;
    if (copying && sharp.width !== shown) {
      sharp.width = sharp.height = shown;
    }
    if (copying !== sharp.isConnected) {
      copying ? canvas.after(sharp) : sharp.remove();
    }
  };
  new ResizeObserver(showSharply).observe(canvas);
  window.addEventListener('resize', showSharply); // also when the zoom, and so the ratio, changes
  // Each frame is copied right after the program drew it, in the same animation frame.
  const animationFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    animationFrame((time) => {
      callback(time);
      if (copying) {
        blocks.imageSmoothingEnabled = false;
        blocks.drawImage(canvas, 0, 0, sharp.width, sharp.height);
      }
    });

  // For touch screens and keyboards alike: the same key events a typed q makes, at the canvas.
  document.getElementById('quit').addEventListener('click', () => {
    for (const type of ['keydown', 'keyup']) {
      const event = new KeyboardEvent(type, { key: 'q', code: 'KeyQ', bubbles: true, cancelable: true });
      Object.defineProperty(event, 'keyCode', { value: 81 }); // the legacy code GLUT reads
      canvas.dispatchEvent(event);
    }
  });
}
