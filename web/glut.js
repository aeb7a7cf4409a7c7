// SPDX-License-Identifier: MIT
// The program's GLUT in a page: its window is the page's canvas (Module['canvas']), and its main
// loop runs on the browser's animation frames, the idle callback and then, when a redisplay was
// posted, the display callback in each. Only the calls the program makes are here, so that a call
// it starts to make fails the link instead of finding a stand-in.
mergeInto(LibraryManager.library, {
  $Glut__deps: ['$FixedFunction', '$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  $Glut: {
    start: 0, // performance.now() at glutInit
    displayMode: 0,
    width: 300, // the window size that glutInitWindowSize gives, freeglut's default until then
    height: 300,
    display: 0, // the callbacks, as table indices
    keyboard: 0,
    idle: 0,
    redisplay: false,
    frameAsked: false,
    shown: null, // whether the last frame showed anything in the view, as the page was told
    pointer: [0, 0], // where the mouse last was, in the window's pixels

    // Runs a callback of the program's, in which exit() may end the runtime: it tells the page
    // through Module['onExit'] and throws ExitStatus, which ends the callback here.
    call: function(callback, ...args) {
      if (ABORT) return;
      runtimeKeepalivePop();
      try {
        getWasmTableEntry(callback)(...args);
      } catch (thrown) {
        if (!(thrown instanceof ExitStatus)) throw thrown;
      }
      if (!ABORT) runtimeKeepalivePush();
    },

    askFrame: function() {
      if (!Glut.frameAsked && !ABORT && (Glut.idle || Glut.redisplay)) {
        Glut.frameAsked = true;
        requestAnimationFrame(Glut.frame);
      }
    },

    frame: function() {
      Glut.frameAsked = false;
      if (Glut.idle) Glut.call(Glut.idle);
      if (Glut.redisplay && Glut.display) {
        Glut.redisplay = false;
        Glut.call(Glut.display);
        // The page says what the view shows: told as that changes, not every frame.
        if (!ABORT && FixedFunction.drawnInView !== Glut.shown) {
          Glut.shown = FixedFunction.drawnInView;
          Module['onShown'](Glut.shown);
        }
      }
      Glut.askFrame();
    },

    // The character a key typed, as a desktop GLUT gives it: Ctrl turns a letter into its
    // control code (AltGr, which some systems report as Ctrl and Alt, does not); keys without one
    // (the arrows, F1 and so on) give none.
    character: function(event) {
      const named = { 'Backspace': 8, 'Tab': 9, 'Enter': 13, 'Escape': 27, 'Delete': 127 };
      const key = event.key;
      const code = key.length === 1 ? key.charCodeAt(0) : named[key];
      if (code === undefined || code > 255) return null;
      const control = event.ctrlKey && !event.altKey && /^[a-z@[\\\]^_]$/i.test(key);
      return control ? key.toUpperCase().charCodeAt(0) & 0x1f : code;
    },

    // Every key with a character goes to the program, and the browser still does what it does
    // with it, its shortcuts and Tab alike, as a desktop takes no key from a GLUT window. Only the
    // page's own scrolling by a plain key typed at the window is cancelled: the window has the key.
    scrollKeys: [' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End'],
    onKeydown: function(event) {
      if (ABORT) return;
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
      if (plain && event.target === Module['canvas'] && Glut.scrollKeys.includes(event.key)) event.preventDefault();
      const character = Glut.character(event);
      if (character !== null && Glut.keyboard) Glut.call(Glut.keyboard, character, Glut.pointer[0], Glut.pointer[1]);
    },

    onMousemove: function(event) {
      const canvas = Module['canvas'];
      const box = canvas.getBoundingClientRect();
      Glut.pointer = [Math.floor((event.clientX - box.left) * canvas.width / box.width),
                      Math.floor((event.clientY - box.top) * canvas.height / box.height)];
    },
  },

  glutInit__deps: ['$Glut'],
  glutInit: function(argcp, argv) {
    Glut.start = performance.now();
    window.addEventListener('keydown', Glut.onKeydown);
    window.addEventListener('mousemove', Glut.onMousemove);
  },

  glutInitDisplayMode__deps: ['$Glut'],
  glutInitDisplayMode: function(mode) {
    Glut.displayMode = mode;
  },

  glutInitWindowSize__deps: ['$Glut'],
  glutInitWindowSize: function(width, height) {
    Glut.width = width;
    Glut.height = height;
  },

  // The page places the window.
  glutInitWindowPosition: function(x, y) {},

  // The window is the canvas, drawn on by WebGL with the buffers the display mode asks for: a
  // single-buffered window keeps what was drawn from one frame to the next. The page is told
  // through Module['onWindow']; without WebGL there is no window, and the program goes no
  // further, which the page is told through Module['noWebGL'].
  glutCreateWindow__deps: ['$Glut', '$FixedFunction'],
  glutCreateWindow: function(title) {
    const canvas = Module['canvas'];
    if (canvas.width !== Glut.width || canvas.height !== Glut.height) {
      canvas.width = Glut.width;
      canvas.height = Glut.height;
    }
    title = UTF8ToString(title);
    if (document.title !== title) document.title = title; // telling the browser takes time
    const mode = Glut.displayMode;
    const gl = canvas.getContext('webgl', {
      'alpha': (mode & 8) !== 0, // GLUT_ALPHA
      'depth': (mode & 16) !== 0, // GLUT_DEPTH
      'stencil': (mode & 32) !== 0, // GLUT_STENCIL
      'antialias': (mode & 128) !== 0, // GLUT_MULTISAMPLE
      'preserveDrawingBuffer': (mode & 2) === 0, // not GLUT_DOUBLE
    });
    if (!gl) {
      Module['noWebGL']();
      throw 'unwind';
    }
    FixedFunction.makeCurrent(gl);
    Glut.redisplay = true; // a new window is shown, and so drawn
    Module['onWindow']();
    return 1;
  },

  glutDisplayFunc__deps: ['$Glut'],
  glutDisplayFunc: function(callback) {
    Glut.display = callback;
  },

  glutKeyboardFunc__deps: ['$Glut'],
  glutKeyboardFunc: function(callback) {
    Glut.keyboard = callback;
  },

  glutIdleFunc__deps: ['$Glut'],
  glutIdleFunc: function(callback) {
    Glut.idle = callback;
    Glut.askFrame();
  },

  glutPostRedisplay__deps: ['$Glut'],
  glutPostRedisplay: function() {
    Glut.redisplay = true;
    Glut.askFrame();
  },

  // The browser shows what a frame drew once its animation frame ends.
  glutSwapBuffers: function() {},

  glutGet__deps: ['$Glut'],
  glutGet: function(state) {
    if (state === 700) return Math.floor(performance.now() - Glut.start); // GLUT_ELAPSED_TIME, in ms
    err(`glutGet: no state ${state} here`);
    return -1;
  },

  // Returns, and the browser runs the loop from here on: the runtime is kept alive, so main's
  // return ends nothing, and throws nothing either, as a page's first exception is dear in V8.
  // exit() from a callback still ends the program, and throws to stop it there (Glut.call).
  glutMainLoop__deps: ['$Glut'],
  glutMainLoop: function() {
    runtimeKeepalivePush();
    const stop = quit_;
    quit_ = (status, thrown) => {
      if (ABORT) stop(status, thrown);
    };
    Glut.askFrame();
  },
});
