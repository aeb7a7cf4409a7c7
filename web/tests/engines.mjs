// SPDX-License-Identifier: MIT
// The three browser engines, each driven the way its own project supports, behind one small
// interface for the tests: Chromium and Firefox through puppeteer-core (CDP and WebDriver BiDi),
// WebKit through WebKitWebDriver with selenium-webdriver (W3C WebDriver). Firefox and WebKit
// draw WebGL only on an X display, so they get an Xvfb of their own.
//   const browser = await launch('chromium' | 'firefox' | 'webkit', { scripts, wasm, webgl, gpu });
// Each of those is true unless turned off: the page's scripts, WebAssembly, WebGL, and the
// graphics that WebGL is drawn with. What an engine cannot turn off, it says: cannotTurnOff.
//   const tab = await browser.open(url, { probe, viewport }); ... await browser.close();
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { createServer } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import webdriver from 'selenium-webdriver';
import input from 'selenium-webdriver/lib/input.js';

export const engines = ['chromium', 'firefox', 'webkit'];

// What an engine has no way to turn off here, and why.
export const cannotTurnOff = {
  webkit: {
    wasm: 'WebKitGTK has no setting for WebAssembly, and its web process takes no JavaScriptCore ' +
          'option from the environment (JSC_useWebAssembly=false leaves WebAssembly there)',
    gpu: 'WebKitGTK draws the page itself with EGL: without it, MiniBrowser does not start',
  },
};

// A program by name: from an environment variable, on PATH, or at one of Debian's own places.
function find(variable, names, places = []) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  const place = places.find((path) => existsSync(path));
  if (place) return place;
  throw new Error(`no ${names[0]} found: run scripts/setup web, or set ${variable}`);
}
const libexec = (file) =>
  ['x86_64-linux-gnu', 'aarch64-linux-gnu'].map((triplet) => `/usr/lib/${triplet}/webkit2gtk-4.1/${file}`);

// An X server of its own, started as the native tests start theirs, by scripts/xvfb, which says
// "N PID" once display :N is answered by it, and ends it as it is itself ended.
const screen = { width: 1280, height: 1024 };
async function startXvfb() {
  const xvfb = spawn(fileURLToPath(new URL('../../scripts/xvfb', import.meta.url)),
                     [`${screen.width}x${screen.height}x24`], { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '', out = '';
  xvfb.stderr.on('data', (data) => (said += data));
  const ended = new Promise((done) => xvfb.once('exit', done));
  const number = await new Promise((resolve, reject) => {
    xvfb.stdout.on('data', (data) => {
      out += data;
      const line = /^(\d+) \d+\n/.exec(out);
      if (line) resolve(line[1]);
    });
    ended.then((code) => reject(new Error(`scripts/xvfb started no display (${code}): ${said}`)));
  });
  return { display: `:${number}`, close: async () => {
    xvfb.kill();
    await ended;
  } };
}

// The TCP port a process listens on, read from /proc: the driver picks a free one itself.
async function listeningPort(pid, timeoutMs = 10000) {
  for (const deadline = performance.now() + timeoutMs; performance.now() < deadline; await sleep(10)) {
    const sockets = new Set();
    for (const fd of readdirSync(`/proc/${pid}/fd`)) {
      try {
        const socket = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
        if (socket) sockets.add(socket[1]);
      } catch {
        // closed meanwhile
      }
    }
    for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
      for (const line of readFileSync(table, 'utf8').split('\n').slice(1)) {
        const [, local, , state, , , , , , inode] = line.trim().split(/\s+/);
        if (state === '0A' && sockets.has(inode)) return parseInt(local.split(':').pop(), 16);
      }
    }
  }
  throw new Error(`process ${pid} listens on no port`);
}

// Runs in the page before its own scripts: counts the animation frames and timer callbacks that
// run, can slow the page's clock (performance.now) to `clockRate` of time's, or hold that clock
// where a test sets it (`heldClock`, from 0), and keeps what the page says on its console, what
// it throws and what its Content-Security-Policy refuses.
export function probe({ clockRate = 1, heldClock = false } = {}) {
  const realFrame = window.requestAnimationFrame.bind(window);
  const realTimeout = window.setTimeout.bind(window);
  // times: the page's clock as each frame began, as the program reads it in that frame.
  const work = (window.__work = { frames: 0, times: [], timers: 0, realFrame, said: [], now: 0 });
  if (heldClock) {
    performance.now = () => work.now;
  } else if (clockRate !== 1) {
    const realNow = performance.now.bind(performance);
    performance.now = () => realNow() * clockRate;
  }
  window.requestAnimationFrame = (callback) =>
    realFrame((time) => {
      work.frames += 1;
      work.times.push(performance.now());
      callback(time);
    });
  window.setTimeout = (callback, delay, ...rest) =>
    realTimeout(() => {
      work.timers += 1;
      callback(...rest);
    }, delay);
  for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
    const real = console[type].bind(console);
    console[type] = (...items) => {
      work.said.push(`console ${type}: ${items.join(' ')}`);
      real(...items);
    };
  }
  window.addEventListener('error', (event) => work.said.push(`page error: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) =>
    work.said.push(`page error: ${event.reason}`));
  document.addEventListener('securitypolicyviolation', (event) =>
    work.said.push(`policy violation: ${event.effectiveDirective} ${event.blockedURI}`));
}

// What the tests need of a tab, whatever drives it.
class Tab {
  // The page's own count of frames and timers, as the probe keeps it.
  work() {
    return this.evaluate(() => ({ frames: window.__work.frames, timers: window.__work.timers }));
  }

  // What the page said or threw, and the resources it loaded from elsewhere than `origin`. (No
  // probe runs in a WebKit page whose scripts are off, and nothing there can say anything.)
  async problems(origin) {
    const { said, elsewhere } = await this.evaluate((from) => ({
      said: window.__work?.said ?? [],
      elsewhere: performance.getEntriesByType('resource').map((entry) => entry.name)
        .filter((name) => !name.startsWith(from)),
    }), origin);
    return [...this.reported, ...said, ...elsewhere.map((name) => `loaded ${name}`)];
  }

  // Waits until fn(arg) holds in the page. The deadline only ends a wait that would hang: what
  // is waited for is the page's own progress, however slowly this machine makes it. Asked from
  // here, not by a poller in the page (puppeteer's runs on its animation frames, which the
  // probe would count as the page's).
  async waitFor(fn, arg = null, timeoutMs = 60000) {
    for (const deadline = performance.now() + timeoutMs; ; await sleep(20)) {
      if (await this.evaluate(fn, arg)) return;
      if (performance.now() > deadline) throw new Error(`waited ${timeoutMs} ms for ${fn}`);
    }
  }

  // Where an element is on screen, with `margin` around it, in the page's CSS pixels, and the
  // device pixels to each.
  box(selector, margin = 0) {
    return this.evaluate(([css, around]) => {
      const box = document.querySelector(css).getBoundingClientRect();
      return { x: box.left - around, y: box.top - around, width: box.width + 2 * around,
               height: box.height + 2 * around, ratio: window.devicePixelRatio };
    }, [selector, margin]);
  }
}

class PuppeteerTab extends Tab {
  constructor(page) {
    super();
    this.page = page;
    this.reported = []; // what the browser itself reports besides the page's own console
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async keyDown(key) {
    await this.page.keyboard.down(key);
  }

  async keyUp(key) {
    await this.page.keyboard.up(key);
  }

  // A PNG of `box` alone, in device pixels.
  async shoot(box) {
    const { x, y, width, height } = box;
    return { png: await this.page.screenshot({ type: 'png', clip: { x, y, width, height } }), crop: null };
  }

  async tap(selector) {
    await this.page.tap(selector);
  }

  // At the element's middle, found as box() finds it: puppeteer's own click first runs a script
  // of its own in the page, which never returns in a Firefox with scripts off.
  async click(selector) {
    const { x, y, width, height } = await this.box(selector);
    await this.page.mouse.click(x + width / 2, y + height / 2);
  }

  // The page's viewport at another size, as puppeteer's setViewport takes it.
  canResize() {
    return true;
  }

  async resize(viewport) {
    await this.page.setViewport(viewport);
  }

  // Whether the element has one of these roles, and this accessible name if one is given, in
  // the engine's accessibility tree.
  // Asked of the tree itself, not through puppeteer's ::-p-aria selector, which first runs a
  // script of its own in the page: one that never returns in a Firefox with scripts off.
  async accessible(selector, roles, name = null) {
    const root = await this.page.$('html');
    for (const role of roles) {
      for await (const node of root.queryAXTree(name ?? undefined, role)) {
        if (await node.evaluate((element, css) => element.matches(css), selector)) return true;
      }
    }
    return false;
  }

  close() {
    return this.page.close();
  }
}

// Chromium and Firefox, through puppeteer-core.
class PuppeteerBrowser {
  static async launch(engine, { scripts = true, wasm = true, webgl = true, gpu = true } = {}) {
    if (engine === 'chromium') {
      const args = [
        '--use-angle=swiftshader', // WebGL on the CPU, the same on every machine
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
      ];
      if (!scripts) args.push('--blink-settings=scriptEnabled=false');
      if (!wasm) args.push('--js-flags=--jitless'); // V8 without its compilers has no WebAssembly
      if (!webgl) args.push('--disable-webgl');
      if (!gpu) args.push('--disable-gpu', '--disable-software-rasterizer');
      if (process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium will not start as root otherwise
      const executablePath = find('CHROMIUM', ['chromium', 'chromium-browser', 'google-chrome']);
      return new PuppeteerBrowser(await puppeteer.launch({ executablePath, headless: true, args }), null);
    }
    // WebGL in Firefox needs a display, headless or not: without one it has no graphics for it.
    const x = gpu ? await startXvfb() : null;
    const env = { ...process.env, DISPLAY: x?.display };
    if (!x) delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const executablePath = find('FIREFOX', ['firefox-esr', 'firefox'], ['/usr/lib/firefox-esr/firefox-esr']);
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath, headless: true, env,
      extraPrefsFirefox: { ...(scripts ? {} : { 'javascript.enabled': false }),
                           ...(wasm ? {} : { 'javascript.options.wasm': false }),
                           ...(webgl ? {} : { 'webgl.disabled': true }) },
    });
    return new PuppeteerBrowser(browser, x);
  }

  constructor(browser, x) {
    this.browser = browser;
    this.x = x;
  }

  async version() {
    return this.browser.version();
  }

  // The DevTools address that other tools may drive this browser through.
  endpoint() {
    return this.browser.wsEndpoint();
  }

  async open(url, { probe: probeOptions = {}, more = null, viewport = null } = {}) {
    const page = await this.browser.newPage();
    const tab = new PuppeteerTab(page);
    if (viewport) await page.setViewport(viewport);
    page.on('pageerror', (error) => tab.reported.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => {
      if (!request.url().startsWith('data:')) tab.reported.push(`failed: ${request.url()}`);
    });
    page.on('response', (response) => {
      if (response.status() >= 400) tab.reported.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    await page.evaluateOnNewDocument(probe, probeOptions);
    if (more) await page.evaluateOnNewDocument(more);
    await page.goto(url, { waitUntil: 'load' });
    return tab;
  }

  async close() {
    await this.browser.close();
    await this.x?.close();
  }
}

const { Builder, By, Key } = webdriver;
// The tests' key names, as WebDriver spells them.
const webdriverKeys = {
  Shift: Key.SHIFT, Control: Key.CONTROL, Escape: Key.ESCAPE, Enter: Key.ENTER, Tab: Key.TAB,
  F1: Key.F1, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, PageDown: Key.PAGE_DOWN, End: Key.END,
  ' ': Key.SPACE, KeyQ: 'q',
};

class WebDriverTab extends Tab {
  constructor(browser, frame) {
    super();
    this.browser = browser;
    this.session = browser.session;
    this.frame = frame; // the phone-sized frame the page is in, or null
    this.reported = [];
  }

  evaluate(fn, ...args) {
    return this.session.executeScript(`return (${fn}).apply(null, arguments)`, ...args);
  }

  keyDown(key) {
    return this.session.actions().keyDown(webdriverKeys[key] ?? key).perform();
  }

  keyUp(key) {
    return this.session.actions().keyUp(webdriverKeys[key] ?? key).perform();
  }

  // WebDriver takes the whole view, from which `box` is to be cut (WebKit's screenshot of a
  // WebGL canvas alone is black).
  async shoot(box) {
    // WebKit's screenshot is of what it last painted, which a busy machine may leave behind the
    // page: so taken after two frames of its own, uncounted; or where the page has no scripts,
    // and WebKit may run no frame, once two screenshots in a row agree.
    const screenshot = async () => Buffer.from(await this.session.takeScreenshot(), 'base64');
    let png;
    if (this.browser.scripts) {
      await this.evaluate(() => new Promise((painted) => {
        const frame = window.__work?.realFrame ?? window.requestAnimationFrame.bind(window);
        frame(() => frame(painted));
      }));
      png = await screenshot();
    } else {
      let previous;
      png = await screenshot();
      do {
        previous = png;
        png = await screenshot();
      } while (!png.equals(previous));
    }
    const { x, y, width, height, ratio } = box;
    const offset = this.frame ?? { x: 0, y: 0 };
    return { png, crop: { x: Math.round((x + offset.x) * ratio), y: Math.round((y + offset.y) * ratio),
                          width: Math.round(width * ratio), height: Math.round(height * ratio) } };
  }

  // The page's viewport at another size: its frame's, where it is in one, else the window's,
  // which will not go below 447 px wide.
  canResize({ width }) {
    return this.frame !== null || width >= 447;
  }

  async resize({ width, height }) {
    if (!this.frame) {
      await this.browser.fit({ width, height });
      return;
    }
    await this.session.switchTo().defaultContent();
    const element = await this.session.findElement(By.css('iframe'));
    await this.session.executeScript('arguments[0].width = arguments[1]; arguments[0].height = arguments[2]',
                                     element, width, height);
    this.frame = await element.getRect();
    await this.session.switchTo().frame(element);
    await this.waitFor(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
  }

  async tap(selector) {
    const element = await this.session.findElement(By.css(selector));
    const finger = new input.Pointer('finger', input.Pointer.Type.TOUCH);
    const actions = this.session.actions({ async: true });
    actions.insert(finger, finger.move({ origin: element }), finger.press(), finger.release());
    await actions.perform();
  }

  async click(selector) {
    await (await this.session.findElement(By.css(selector))).click();
  }

  async accessible(selector, roles, name = null) {
    const element = await this.session.findElement(By.css(selector));
    return roles.includes(await element.getAriaRole()) &&
      (name === null || (await element.getAccessibleName()) === name);
  }

  async close() {
    if (this.frame) await this.session.switchTo().defaultContent();
    await this.session.get('about:blank');
  }
}

// WebKitGTK's MiniBrowser, driven by WebKitWebDriver. One tab at a time, as WebDriver has one
// window here. Its device pixel ratio is the display's (GDK_SCALE), so a tab at another ratio
// gets a browser of its own; and the window will not go below 447 px wide, so a narrower
// screen is a frame of that size in the window, with the page in it.
class WebDriverBrowser {
  static async launch(engine, { scripts = true, wasm = true, webgl = true, gpu = true, scale = 1, server = null } = {}) {
    for (const [feature, on] of Object.entries({ wasm, gpu })) {
      if (!on) throw new Error(`${engine} cannot turn ${feature} off: ${cannotTurnOff.webkit[feature]}`);
    }
    const x = await startXvfb();
    const driver = spawn(find('WEBKITWEBDRIVER', ['WebKitWebDriver']), ['--port=0'], {
      env: { ...process.env, DISPLAY: x.display, GDK_SCALE: String(scale) }, stdio: 'ignore',
    });
    try {
      const port = await listeningPort(driver.pid);
      const args = ['--automation'];
      if (!webgl) args.push('--enable-webgl=false');
      if (!scripts) args.push('--enable-javascript=false'); // WebDriver's own scripts still run
      const session = await new Builder().usingServer(`http://127.0.0.1:${port}/`).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: find('MINIBROWSER', ['MiniBrowser'], libexec('MiniBrowser')), args },
      }).build();
      return new WebDriverBrowser({ x, driver, session, webgl, scripts, scale, server });
    } catch (error) {
      driver.kill();
      await x.close();
      throw error;
    }
  }

  constructor(parts) {
    Object.assign(this, parts);
  }

  async version() {
    return `WebKitGTK ${(await this.session.getCapabilities()).get('browserVersion')}`;
  }

  async open(url, { probe: probeOptions = {}, more = null, viewport = null, server = this.server } = {}) {
    const scale = viewport?.deviceScaleFactor ?? 1;
    if (scale !== this.scale) {
      this.other ??= {};
      this.other[scale] ??= await WebDriverBrowser.launch('webkit', { webgl: this.webgl, scripts: this.scripts,
                                                                       scale, server });
      return this.other[scale].open(url, { probe: probeOptions, more, viewport, server });
    }
    // WebDriver cannot run a script before the page's own, so the page's server puts the probe
    // at the top of its head.
    const extra = typeof more === 'string' ? more : more ? `(${more})();` : '';
    server.inject = `(${probe})(${JSON.stringify(probeOptions)});${extra}`;
    let frame = null;
    if (viewport && viewport.width < 447) {
      const { width, height } = viewport;
      await this.session.get(await this.holder(`<!doctype html><body style="margin:0"><iframe src="${url}" ` +
                             `style="border:0;display:block" width="${width}" height="${height}"></iframe>`));
      const element = await this.session.findElement(By.css('iframe'));
      frame = await element.getRect();
      await this.session.switchTo().frame(element);
      // Until the page comes, the frame holds a blank document that is complete too.
      await new WebDriverTab(this, frame).waitFor(() => location.protocol === 'http:' && document.readyState === 'complete');
    } else {
      if (viewport) await this.fit(viewport);
      await this.session.get(url);
    }
    return new WebDriverTab(this, frame);
  }

  // Sizes the window so that the page's viewport is `width` x `height`: the window's frame and
  // bars are what it has beyond the viewport it gives.
  async fit({ width, height }) {
    const inner = () => this.session.executeScript('return [innerWidth, innerHeight]');
    let [innerWidth, innerHeight] = await inner();
    if (innerWidth === width && innerHeight === height) return;
    let outer = { width, height };
    for (let tries = 0; tries < 3; tries++) {
      await this.resize(outer);
      [innerWidth, innerHeight] = await inner();
      if (innerWidth === width && innerHeight === height) return;
      outer = { width: outer.width + width - innerWidth, height: outer.height + height - innerHeight };
      if (outer.width <= 0 || outer.height <= 0) {
        throw new Error(`a viewport of ${innerWidth}x${innerHeight} in a window of ${JSON.stringify(outer)}`);
      }
    }
    throw new Error(`no window gives a viewport of ${width}x${height}`);
  }

  // The page learns of a new size after its window does, so this waits until the page has it.
  async resize(size) {
    const window = this.session.manage().window();
    const now = await window.getRect();
    if (now.width === size.width && now.height === size.height) return;
    // As the size the page has changes: no script of the page's may run to hear it, scripts off.
    const before = await this.session.executeScript('return [innerWidth, innerHeight]');
    // Over the middle of the screen: without a window manager the keyboard's focus is where the
    // pointer is, which Xvfb starts there, and a page out of it has no :focus.
    await window.setRect({ ...size, x: Math.round((screen.width - size.width) / 2),
                           y: Math.round((screen.height - size.height) / 2) });
    await new WebDriverTab(this, null).waitFor(([width, height]) => innerWidth !== width || innerHeight !== height, before);
  }

  // The address of `page`, served by a server of this browser's own. (A data: URL would do, but
  // that WebKit gives it the policy of the page it showed before, which lets in no frame.)
  async holder(page) {
    if (!this.holding) {
      this.holding = createServer((request, response) =>
        response.writeHead(200, { 'Content-Type': 'text/html' }).end(this.holding.page));
      await new Promise((ready) => this.holding.listen(0, '127.0.0.1', ready));
    }
    this.holding.page = page;
    return `http://127.0.0.1:${this.holding.address().port}/`;
  }

  async close() {
    for (const other of Object.values(this.other ?? {})) await other.close();
    await new Promise((closed) => (this.holding ? this.holding.close(closed) : closed()));
    await this.session.quit().catch(() => {});
    this.driver.kill();
    await this.x.close();
  }
}

// `server` is the page's server, which a WebKit browser asks to put the probe in the page.
export function launch(engine, options = {}) {
  if (!engines.includes(engine)) throw new Error(`no engine '${engine}': ${engines.join(', ')}`);
  return engine === 'webkit' ? WebDriverBrowser.launch(engine, options) : PuppeteerBrowser.launch(engine, options);
}
