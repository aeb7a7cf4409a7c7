// SPDX-License-Identifier: MIT
// Ties the program to the page: its window is the canvas, what the view shows and the program's
// end are said in the status line and in the canvas's name, and the page's quit control types q
// at it. The runtime reads these by name, so they are set by name, past the minifier.
const canvas = document.getElementById('canvas');
const statusLine = document.getElementById('status');
const quit = document.getElementById('quit');
const main = document.querySelector('main');
Module['canvas'] = canvas;

// The line after this script says that a policy blocked it, which is true only where it never
// runs: the page's style hides it once this has run, and it is taken out as it is read, which
// WebKit may tell the observer only after a frame has shown it.
main.classList.add('ran');
new MutationObserver((_, observer) => {
  const blocked = document.getElementById('blocked');
  if (blocked) {
    blocked.remove();
    observer.disconnect();
  }
}).observe(main, { childList: true });

// A policy that blocks the page's style leaves the page to the browser's own: said, and the view
// kept small enough for the line and Quit to stay in view on a small screen. A blocked style has
// no sheet, which tells without laying the page out before its first frame.
const sheet = document.querySelector('style').sheet;
const styled = sheet !== null;
const aside = styled ? '' : " This site's Content-Security-Policy blocks the page's style.";

// What the page says, in the status line and as the canvas's name, each written only as it
// changes: a screen reader hears each change once, not every frame. The canvas is named after
// the page's title, the window's once the program has made it.
let drawing = false;
const say = (words, picture) => {
  const name = `${document.title}: ${picture}`;
  if (statusLine.textContent !== words + aside) statusLine.textContent = words + aside;
  if (canvas.getAttribute('aria-label') !== name) canvas.setAttribute('aria-label', name);
};
// Until the program has its window, the page offers no Quit and nothing to focus (index.html).
// Each way the program can fail to start says why.
const cannot = (why, as) => {
  drawing = false;
  quit.disabled = true;
  say(`hello-glut cannot start: ${why}`, `nothing drawn, as ${as}`);
};
const rising = () => say('Press q to quit.', 'a white arrow rising through a black window');
// The window is made (glut.js), at the size the program asked for: the view takes its shape,
// the canvas takes keys, and the focus with its second frame. The shape is a rule added to the
// page's sheet: an element's own style takes WebKit ten times as long to change.
Module['onWindow'] = () => {
  drawing = true;
  quit.disabled = false;
  canvas.tabIndex = 0;
  if (styled) sheet.insertRule(`main { --width: ${canvas.width}; --height: ${canvas.height}; }`, sheet.cssRules.length);
  else canvas.style.width = `min(${canvas.width}px, 100vw - 16px, (100svh - 15em) * ${canvas.width / canvas.height})`;
  rising();
};
// What the view shows changed: the arrow, or nothing once it has flown out of the top.
Module['onShown'] = (shown) => {
  if (!drawing) return;
  if (shown) rising();
  else say('The arrow has flown out of view. Press q to quit.', 'an empty black window, the arrow flown out of its top');
};
Module['onExit'] = (code) => {
  drawing = false;
  showSharply();
  canvas.getContext('webgl').clear(0x4000); // GL_COLOR_BUFFER_BIT: no flight left standing
  say(`hello-glut ended with status ${code}. Reload the page to start it again.`,
      `nothing drawn, as the program ended. Reload the page to start it again.`);
  // Quit, disabled, and the window, no longer focusable, would leave the focus to the page's
  // body: the word of the end takes it.
  if (document.activeElement === quit || document.activeElement === canvas) statusLine.focus();
  quit.disabled = true;
  canvas.removeAttribute('tabindex');
};

// Without WebGL the program gets no window and draws nothing. The browser may say why as it
// refuses a context, in words of its own: "disabled" where it was turned off (Chromium, Firefox),
// others where it could not make one; WebKit says nothing.
let webglRefused = false, webglSaid = null;
const noWebGL = () => {
  if (/disabled/i.test(webglSaid)) cannot('it needs WebGL, which this browser has turned off.', 'WebGL is turned off');
  else if (webglSaid) cannot('it needs WebGL, which this browser could not set up here.', 'WebGL could not be set up');
  else cannot('it needs WebGL, which this browser does not offer here.', 'the browser offers no WebGL');
};
canvas.addEventListener('webglcontextcreationerror', (event) => {
  webglSaid = event.statusMessage;
  if (webglRefused) noWebGL();
});
Module['noWebGL'] = () => {
  webglRefused = true;
  noWebGL();
};
// Without WebAssembly, or under a policy without 'wasm-unsafe-eval', which runs this script but
// lets it run no WebAssembly, the runtime's own start throws, at the end of this script: said
// here, as the error comes, the browser's words for a policy telling which of the two.
window.addEventListener('error', (event) => {
  if (drawing) return;
  if (typeof WebAssembly !== 'object') { // turned off, or never there: the page cannot tell
    cannot('it needs WebAssembly, which this browser does not offer here.', 'the browser offers no WebAssembly');
  } else if (/Content.Security.Policy|CSP|unsafe-eval/i.test(event.message)) {
    cannot("this site's Content-Security-Policy does not allow WebAssembly.", "the site's policy blocks WebAssembly");
  } else {
    return;
  }
  event.preventDefault();
}, { once: true });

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
function showSharply() {
  const box = canvas.getBoundingClientRect();
  const [width, height] = [box.width, box.height].map((size) => Math.round(size * window.devicePixelRatio));
  copying = drawing && width > canvas.width;
  if (copying && (sharp.width !== width || sharp.height !== height)) {
    sharp.width = width;
    sharp.height = height;
  }
  if (copying && !blocks) {
    blocks = sharp.getContext('2d');
  }
  if (copying !== sharp.isConnected) {
    copying ? canvas.after(sharp) : sharp.remove();
  }
}
new ResizeObserver(showSharply).observe(canvas);
window.addEventListener('resize', showSharply); // also when the zoom, and so the ratio, changes
// Each frame is copied right after the program drew it, in the same animation frame. In the
// second, the window takes the focus, so that q works at once, unless the visitor has put it
// elsewhere: taken once the first is on the screen, it makes the page be laid out again only
// then, not before the first frame as well.
const animationFrame = window.requestAnimationFrame.bind(window);
let framesDrawn = 0;
window.requestAnimationFrame = (callback) =>
  animationFrame((time) => {
    callback(time);
    if (drawing && ++framesDrawn === 2 && document.activeElement === document.body) canvas.focus({ preventScroll: true });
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
