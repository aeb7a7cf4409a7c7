// SPDX-License-Identifier: MIT
// Ties the program to the page: its window is the canvas, its end is told in the status line,
// and the page's quit control types q at it.
// The runtime reads these by name, so they are set by name, past the minifier.
const canvas = document.getElementById('canvas');
const status = document.getElementById('status');
const quit = document.getElementById('quit');
Module['canvas'] = canvas;
// q works at once, without a click first. Not scrolled to, as it is in view: scrolling would lay
// the page out now, before the rest of the start.
canvas.focus({ preventScroll: true });
Module['onExit'] = (code) => {
  status.textContent = `hello-glut ended with status ${code}`;
  // Quit, disabled, would leave the focus to the page's body: the word of the end takes it.
  if (document.activeElement === quit) status.focus();
  quit.disabled = true;
};

// Until the program runs, the page says it has not started and offers no Quit (index.html): so
// it says that much where no script runs. Each way the program can fail to start says why.
let drawing = false;
const cannot = (why, as) => {
  drawing = false;
  status.textContent = why;
  quit.disabled = true;
  canvas.setAttribute('aria-label', `hello glut: nothing drawn, as ${as}`);
};
Module['onRuntimeInitialized'] = () => {
  drawing = true;
  status.textContent = 'Press q to quit.';
  quit.disabled = false;
  canvas.setAttribute('aria-label', 'hello glut: a white arrow rising through a black window');
};
// Without WebGL the program gets no window and draws nothing.
Module['noWebGL'] = () => cannot('hello-glut needs WebGL, and this browser has it turned off.', 'WebGL is off');
// A policy without 'wasm-unsafe-eval' runs this script but lets it run no WebAssembly: an empty
// module, made first, tells (WebKit refuses the instance, the others the module). The runtime's
// own attempt then throws, the end of the script, and that error is the one said here.
try {
  new WebAssembly.Instance(new WebAssembly.Module(Uint8Array.of(0, 0x61, 0x73, 0x6d, 1, 0, 0, 0)));
} catch {
  cannot(typeof WebAssembly === 'object'
    ? "hello-glut cannot start: this page's Content-Security-Policy does not allow WebAssembly."
    : 'hello-glut cannot start: this browser has WebAssembly turned off.', 'WebAssembly is blocked');
  window.addEventListener('error', (event) => event.preventDefault(), { once: true });
}

{
  // Shown larger than its own size in device pixels, as on a dense screen, the canvas is shown
  // through a copy at the screen's resolution in which each of its pixels is a sharp block: an
  // engine that composites a WebGL canvas itself (WebKit) smooths it, whatever image-rendering
  // asks. Shown at its size or smaller, it is shown as it is, smoothed where it shrinks, since
  // dropping whole rows and columns would break its lines up.
  const sharp = document.createElement('canvas');
  sharp.id = 'sharp';
  sharp.setAttribute('aria-hidden', 'true');
  let blocks = null; // its 2D context, made only when first needed: making one takes time
  let copying = false;
  const showSharply = () => {
    const shown = Math.round(canvas.getBoundingClientRect().width * window.devicePixelRatio);
    copying = drawing && shown > canvas.width;
    if (copying && sharp.width !== shown) {
      sharp.width = sharp.height = shown;
    }
    if (copying && !blocks) {
      blocks = sharp.getContext('2d');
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
  quit.addEventListener('click', () => {
    for (const type of ['keydown', 'keyup']) {
      canvas.dispatchEvent(new KeyboardEvent(type, { key: 'q', code: 'KeyQ', bubbles: true, cancelable: true }));
    }
  });
}
