// SPDX-License-Identifier: MIT
// Holds the pages to the tree and the program: node tests/docs/check.mjs CHECK, for the checks
// named at the end of this file, which docs/testing.md describes (its `docs` label). Prints one
// line for each problem, naming the page and the line, and nothing else.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const tracked = execFileSync('git', ['-C', top, 'ls-files', '--cached', '--others',
  '--exclude-standard'], { encoding: 'utf8' }).split('\n').filter((f) => f && existsSync(join(top, f)));
const pages = tracked.filter((f) => f.endsWith('.md'));
const read = (file) => readFileSync(join(top, file), 'utf8');
// A page's prose and tables: its code blocks emptied, their lines kept.
const prose = (text) => text.replace(/^```[\s\S]*?^```/gm, (block) => block.replace(/[^\n]/g, ''));
// Where in a page's text a match lies, as page:line.
const at = (page, text, index) => `${page}:${text.slice(0, index).split('\n').length}`;
const problems = [];

// A package that tests/docs/package-lock.json pins.
async function pinned(name) {
  try {
    return await import(name);
  } catch (error) {
    if (error.code !== 'ERR_MODULE_NOT_FOUND') throw error;
    console.error(`${name} is missing: run scripts/setup docs`);
    return process.exit(1);
  }
}

// remark-validate-links, through the engine of remark's command line: on its own it would not see
// the headings of the other pages. Offline: given no repository, it checks no other site's links.
async function checkLinks() {
  const { engine } = await pinned('unified-engine');
  const { remark } = await pinned('remark');
  const { default: validateLinks } = await pinned('remark-validate-links');
  const { files } = await new Promise((done, fail) => engine({
    processor: remark, cwd: top, files: pages, silent: true, reporter: () => '',
    plugins: [[validateLinks, { repository: false, root: top }]],
  }, (error, code, context) => (error ? fail(error) : done(context))));
  for (const file of files) {
    for (const { line, reason } of file.messages) problems.push(`${file.path}:${line}: ${reason}`);
  }
}

// The names a page gives in `code`, with what each must be.
const presetsOf = (kind) => new Set(JSON.parse(read('CMakePresets.json'))[kind].map((p) => p.name));
const presets = presetsOf('configurePresets');
const presetKinds = [[/cmake --build --preset[ =]([\w-]+)/g, presetsOf('buildPresets'), 'build'],
  [/ctest --preset[ =]([\w-]+)/g, presetsOf('testPresets'), 'test']];
// The builds beside the main one, each a set-up task and a step of its own; a Debian
// architecture's is also a preset and a label.
const builds = execFileSync(join(top, 'scripts/read-builds'), ['name', 'kind', 'runs', '12', '13'],
  { encoding: 'utf8' }).split('\n').filter(Boolean).map((line) => {
  const [name, kind, runs, in12, in13] = line.split('\t');
  return { name, kind, runs, in12, in13 };
});
const architectures = builds.filter((b) => b.kind === 'debian').map((b) => b.name);
const cmakeFiles = tracked.filter((f) => /(CMakeLists\.txt|\.cmake)$/.test(f)).map(read)
  .join('\n').replace(/^\s*#.*$/gm, '');
const labels = new Set([
  ...[...cmakeFiles.matchAll(/LABELS\s+"?([a-z0-9_;]+)"?/g)].flatMap((m) => m[1].split(';')),
  ...[...cmakeFiles.matchAll(/\bLABEL\s+([a-z0-9_]+)/g)].map((m) => m[1]),
  ...[...cmakeFiles.matchAll(/\b(?:program_test|discover_tests|label_binary)\(\w+\s+(\w+)/g)].map((m) => m[1]),
  ...architectures,
]);
const setupTasks = new Set([...read('scripts/setup').matchAll(/^\s+\[([a-z0-9-]+)\]=/gm)]
  .map((m) => m[1]).concat(builds.map((b) => b.name)));
// In their order: the steps before the builds, the builds, the steps after them.
const stepList = read('scripts/test').match(/^valid=\(([^)]*)\)/m)[1].split(/\s+/)
  .flatMap((step) => (step.includes('$') ? builds.map((b) => b.name) : [step]));
const testSteps = new Set(stepList);
const folders = new Set(tracked.flatMap((f) => f.split('/').slice(0, -1)
  .map((_, i, parts) => parts.slice(0, i + 1).join('/'))));
const topLevel = new Set(tracked.map((f) => f.split('/')[0]));
const basenames = new Set(tracked.map((f) => f.split('/').pop()));

function checkName(where, span) {
  const name = span.replace(/\/$/, '');
  const head = name.split('/')[0];
  if (/^[\w.-]+(\/[\w.*-]+)+$/.test(name) && topLevel.has(head)) {
    // A path in the tree; a build's own output (build*/) is made, not kept.
    if (!head.startsWith('build') && !existsSync(join(top, name)) && !folders.has(name)) {
      problems.push(`${where}: \`${span}\` is no file or folder of the tree`);
    }
  } else if (/^[\w-]+\.(cpp|h|cmake|mjs|sh|jsonc?)$/.test(name) && !basenames.has(name)) {
    problems.push(`${where}: \`${span}\` is no file of the tree`);
  }
  for (const [, preset] of span.matchAll(/--preset[ =]([\w-]+)/g)) {
    if (!presets.has(preset)) problems.push(`${where}: \`${span}\`: no preset ${preset}`);
  }
  for (const [, label] of span.matchAll(/(?:^|\s)-L\s+([a-z0-9_]+)/g)) {
    if (!labels.has(label)) problems.push(`${where}: \`${span}\`: no label ${label}`);
  }
  for (const [, list] of span.matchAll(/\bmain:([a-z0-9_,]+)/g)) {
    for (const label of list.split(',')) {
      if (!labels.has(label)) problems.push(`${where}: \`${span}\`: no label ${label}`);
    }
  }
  const setup = span.match(/^scripts\/setup ([a-z0-9 -]+)$/);
  for (const task of setup ? setup[1].split(' ') : []) {
    if (!setupTasks.has(task)) problems.push(`${where}: \`${span}\`: no set-up task ${task}`);
  }
  const steps = span.match(/^scripts\/test ([a-z0-9 ]+)$/);
  for (const step of steps ? steps[1].split(' ') : []) {
    if (!testSteps.has(step)) problems.push(`${where}: \`${span}\`: no step ${step}`);
  }
  for (const [, name] of span.matchAll(/\bcheck\.mjs ([a-z]+)/g)) {
    if (!Object.hasOwn(checks, name)) problems.push(`${where}: \`${span}\`: check.mjs has no check ${name}`);
  }
  if (/^docs\.[a-z_]+$/.test(span) && !docsTests().has(span)) {
    problems.push(`${where}: \`${span}\`: the docs label has no such test`);
  }
}

// The docs label's tests: one for each check, and those that CMake names itself.
const docsTests = () => new Set(Object.keys(checks).map((name) => `docs.${name}`)
  .concat([...cmakeFiles.matchAll(/add_test\(NAME (docs\.[a-z_]+)/g)].map((m) => m[1])));

// A list that a page writes of architectures or of steps is a whole one of the source's: every
// architecture, or a release's; every step, or a release's. A shorter run of names is a choice
// the page explains, and is not checked.
const inRelease = (release) => (b) => b[release] !== '-';
const architectureLists = [architectures,
  ...['in12', 'in13'].map((r) => builds.filter((b) => b.kind === 'debian' && inRelease(r)(b))
    .map((b) => b.name))].map((list) => [...list].sort().join(' '));
const stepLists = [stepList, ...['in12', 'in13'].map((r) => stepList.filter((step) =>
  !builds.some((b) => b.name === step) || builds.some((b) => b.name === step && inRelease(r)(b))))]
  .map((list) => list.join(' '));
const architectureRun = new RegExp(`\\b(?:${architectures.join('|')})\\b\`?(?:(?:,?\\s+and\\s+|,\\s+|\\s+)\`?`
  + `(?:${architectures.join('|')})\\b\`?)+`, 'g');

function checkLists(page, text) {
  if (page === 'CHANGELOG.md') return; // what each release had, then
  for (const { 0: run, index } of text.matchAll(architectureRun)) {
    const names = run.match(new RegExp(architectures.join('|'), 'g'));
    if (names.length >= 5 && !architectureLists.includes([...names].sort().join(' '))) {
      problems.push(`${at(page, text, index)}: the architectures "${run.replace(/\s+/g, ' ')}" are not`
        + ` all of scripts/builds (${architectures.join(' ')}), nor a release's`);
    }
  }
  for (const { 1: span, index } of text.matchAll(/`([a-z0-9 ]+)`/g)) {
    const words = span.split(' ');
    if (words.length >= 4 && words.every((w) => testSteps.has(w)) && !stepLists.includes(span)
        && !words.every((w) => architectures.includes(w))) {
      problems.push(`${at(page, text, index)}: the steps \`${span}\` are not all of scripts/test's`
        + ` (${stepList.join(' ')}), in order, nor a release's`);
    }
  }
}

// The Architectures page's table has a row for each architecture of scripts/builds, whose cell
// for a release says what scripts/builds does: proven there, not proven, or not of the release.
function checkArchitectureTable() {
  const page = 'docs/architectures.md';
  const text = read(page);
  const rows = new Map();
  for (const { 0: line, index } of text.matchAll(/^\| .*\|$/gm)) {
    const cells = line.split('|').slice(1, -1).map((cell) => cell.trim());
    rows.set(cells[0].split(' ')[0], { cells, where: at(page, text, index) });
  }
  const said = { '-': /^not a release architecture/, no: /^not proven/ };
  for (const build of builds.filter((b) => b.kind === 'debian')) {
    const row = rows.get(build.name);
    if (!row) {
      problems.push(`${page}: its table has no row for ${build.name}, an architecture of scripts/builds`);
      continue;
    }
    for (const [column, release, name] of [[1, 'in12', 'Debian 12'], [2, 'in13', 'Debian 13']]) {
      const wanted = said[build[release]];
      const cell = row.cells[column] ?? '';
      if (wanted ? !wanted.test(cell) : /^not /.test(cell)) {
        problems.push(`${row.where}: ${build.name} on ${name} is "${build[release]}" in scripts/builds, `
          + `which its cell does not say: "${cell.slice(0, 40)}"`);
      }
    }
  }
}

// The layout's table in How it works: a folder's row that names its files names each file
// directly in it (but CMakeLists.txt, every folder's build), and a folder whose files have rows of
// their own, as app/ and model/ have, has a row for each. tests/ is the testing page's to describe.
function checkLayout() {
  const page = 'docs/design.md';
  const text = read(page);
  const start = text.search(/^## Layout$/m);
  const end = text.slice(start + 1).search(/^## /m);
  const section = text.slice(start, end < 0 ? undefined : start + 1 + end);
  const fileRows = new Set();
  const folderRows = [];
  for (const { 0: row, index } of section.matchAll(/^\| `.*\|$/gm)) {
    const [first] = row.split('|').slice(1, -1);
    // A file is named by its path or by its name alone.
    const named = new Set([...row.matchAll(/`([^`]+)`/g)].flatMap((m) => [m[1], basename(m[1])]));
    const where = at(page, text, start + index);
    for (const [, path] of first.matchAll(/`([^`]+)`/g)) {
      if (path.endsWith('/')) folderRows.push({ folder: path.slice(0, -1), named, where });
      else fileRows.add(path);
    }
  }
  const inFolder = (folder) => tracked.filter((f) => dirname(f) === folder
    && basename(f) !== 'CMakeLists.txt');
  for (const { folder, named, where } of folderRows.filter((row) => row.folder !== 'tests')) {
    const files = inFolder(folder);
    const left = files.filter((f) => !named.has(f) && !named.has(basename(f)));
    if (left.length === files.length) continue; // a row that describes its files, not names them
    for (const file of left) problems.push(`${where}: the layout's row for \`${folder}/\` does not name ${file}`);
  }
  const described = new Set(folderRows.map((row) => row.folder));
  const withFileRows = new Set([...fileRows].map(dirname).filter((f) => f !== '.' && !described.has(f)));
  for (const folder of withFileRows) {
    for (const file of inFolder(folder).filter((f) => !fileRows.has(f))) {
      problems.push(`${at(page, text, start)}: the layout has no row for ${file}, as it has for the rest of ${folder}/`);
    }
  }
}

// The options table in Building: each option of CMakeLists.txt, and CTest's BUILD_TESTING, with
// its default, and in its last column every preset that sets it otherwise ("the architectures'"
// for those that inherit cross), as CMakePresets.json has them, inheritance and all.
function checkOptions() {
  const page = 'docs/building.md';
  const text = read(page);
  const truth = (value) => (/^(ON|TRUE|YES|Y|1)$/i.test(String(value?.value ?? value)) ? 'ON' : 'OFF');
  const defaults = new Map([['BUILD_TESTING', 'ON'], ...[...read('CMakeLists.txt')
    .matchAll(/^option\((\w+) "[^"]*" (ON|OFF)\)/gm)].map((m) => [m[1], m[2]])]);
  const all = JSON.parse(read('CMakePresets.json')).configurePresets;
  const byName = new Map(all.map((p) => [p.name, p]));
  // A preset's variables: its parents', the first of them last so that it wins, then its own.
  const variables = (preset) => Object.assign({}, ...[].concat(preset.inherits ?? []).reverse()
    .map((parent) => variables(byName.get(parent))), preset.cacheVariables ?? {});
  const shown = all.filter((p) => !p.hidden);
  const crossNames = all.filter((p) => [].concat(p.inherits ?? []).includes('cross')).map((p) => p.name);
  const rows = new Map();
  for (const { 0: row, index } of text.matchAll(/^\| `([A-Z_]+)` \| `(ON|OFF)` \|.*\|$/gm)) {
    rows.set(row.match(/`([A-Z_]+)`/)[1], { row, where: at(page, text, index) });
  }
  const tableAt = at(page, text, text.search(/^## Options$/m));
  for (const [option, fallback] of defaults) {
    const found = rows.get(option);
    if (!found) {
      problems.push(`${tableAt}: the options table has no row for ${option}`);
      continue;
    }
    const cells = found.row.split('|').slice(1, -1).map((cell) => cell.trim());
    if (cells[1] !== `\`${fallback}\``) {
      problems.push(`${found.where}: ${option}'s default is ${fallback} (CMakeLists.txt), not ${cells[1]}`);
    }
    const otherwise = shown.filter((p) => option in variables(p) && truth(variables(p)[option]) !== fallback)
      .map((p) => p.name);
    const last = cells[cells.length - 1] ?? '';
    const named = [...last.matchAll(/`([\w-]+)`/g)].map((m) => m[1]).filter((name) => byName.has(name))
      .concat(/the architectures'/.test(last) ? crossNames : []);
    const missing = otherwise.filter((name) => !named.includes(name));
    const extra = named.filter((name) => !otherwise.includes(name));
    if (missing.length > 0 || extra.length > 0 || cells.length < 4) {
      problems.push(`${found.where}: ${option} is set otherwise in the presets ${otherwise.join(' ') || '(none)'}`
        + ` (CMakePresets.json), and its row names ${[...new Set(named)].join(' ') || '(none)'}`);
    }
  }
  for (const [option, { where }] of rows) {
    if (!defaults.has(option)) problems.push(`${where}: ${option} is no option of CMakeLists.txt`);
  }
}

// Contributing says where app/ and model/ branch on what the system has: its Layout section names
// each file of theirs that has a preprocessor conditional.
function checkBranches() {
  const page = 'CONTRIBUTING.md';
  const text = read(page);
  const start = text.search(/^## Layout$/m);
  const section = text.slice(start).split(/\n(?=## )/)[0];
  for (const file of tracked.filter((f) => /^(app|model)\/.*\.(h|cpp)$/.test(f))) {
    if (/^\s*#\s*(if|ifdef|ifndef|elif)\b/m.test(read(file)) && !section.includes(`\`${file}\``)) {
      problems.push(`${at(page, text, start)}: ${file} has a preprocessor conditional, which the layout does not name`);
    }
  }
}

function checkNames() {
  checkLayout();
  checkOptions();
  checkBranches();
  // Build and test presets, in code blocks too.
  for (const page of pages) {
    const text = read(page);
    for (const [pattern, known, kind] of presetKinds) {
      for (const { 0: command, 1: preset, index } of text.matchAll(pattern)) {
        if (!known.has(preset)) {
          problems.push(`${at(page, text, index)}: \`${command}\`: no ${kind} preset ${preset}`);
        }
      }
    }
  }
  const crossPresets = JSON.parse(read('CMakePresets.json')).configurePresets
    .filter((p) => p.inherits === 'cross').map((p) => p.name);
  if (crossPresets.join(' ') !== architectures.join(' ')) {
    problems.push(`CMakePresets.json: the presets that inherit cross, ${crossPresets.join(' ')}, `
      + `are not the architectures of scripts/builds, ${architectures.join(' ')}`);
  }
  checkArchitectureTable();
  const testing = read('docs/testing.md');
  const sections = new Set([...testing.matchAll(/^### `([a-z0-9_]+)`/gm)].map((m) => m[1])
    .concat(architectures));
  const labelsAt = at('docs/testing.md', testing, testing.search(/^## Labels$/m));
  for (const label of labels) {
    if (!sections.has(label)) problems.push(`${labelsAt}: no section for the label ${label}`);
  }
  // The docs label's own section names each of its tests.
  const docsAt = testing.search(/^### `docs`$/m);
  const docsSection = testing.slice(docsAt).split(/\n(?=##)/)[0];
  for (const test of docsAt < 0 ? [] : docsTests()) {
    if (!docsSection.includes(`\`${test}\``)) {
      problems.push(`${at('docs/testing.md', testing, docsAt)}: the docs label's section does not name ${test}`);
    }
  }
  for (const page of pages) {
    const text = prose(read(page));
    for (const { 1: span, index } of text.matchAll(/`([^`\n]+)`/g)) checkName(at(page, text, index), span);
    checkLists(page, text);
    // A label's own section is headed by its name.
    if (page === 'docs/testing.md') {
      for (const { 1: label, index } of text.matchAll(/^### `([a-z0-9_]+)`/gm)) {
        if (!labels.has(label)) {
          problems.push(`${at(page, text, index)}: a section for the label ${label}, which is none`);
        }
      }
    }
  }
}

// The program's own figures, read from its sources, and the frame rate that the frame-rate row
// holds, read from its test: each with what it is and where it comes from, and whether pages give
// it rounded.
// Every match of a pattern in a source, N standing for a number; and the first.
const figures = (file, pattern) => {
  const number = String.raw`(-?\d+(?:\.\d+)?)f?`;
  const matches = file ? [...read(file).matchAll(new RegExp(pattern.replace(/N/g, number), 'g'))] : [];
  if (matches.length === 0) {
    problems.push(`${file ?? 'tests/'}: no ${pattern} in it, which the pages' check reads`);
  }
  return matches.map((match) => match.slice(1).map((v) => (/^-?[\d.]+$/.test(v) ? Number(v) : v)));
};
const figure = (file, pattern) => figures(file, pattern)[0] ?? [];

function programFigures() {
  const [title] = figure('app/main.cpp', String.raw`openWindow\("([^"]+)"\)`);
  const [width, height] = figure('app/window.h', String.raw`glutInitWindowSize\(N, N\)`);
  const [x, y] = figure('app/window.h', String.raw`glutInitWindowPosition\(N, N\)`);
  const [left, right, bottom, up] = figure('app/view.h', String.raw`glOrtho\(N, N, N, N,`);
  const [speed] = figure('model/ship.cpp', String.raw`velocity\.y\(\) = N;`);
  const [tail] = figure('model/ship.cpp', String.raw`glVertex2f\(0, N\); // spine, tail to nose`);
  const vertices = figures('model/ship.cpp', String.raw`glVertex2f\(N, N\)`);
  const heldIn = tracked.find((f) => /^tests\/.*\.(cpp|h)$/.test(f) && read(f).includes('kHeldFrameMs ='));
  const [heldMs] = figure(heldIn, String.raw`constexpr int kHeldFrameMs = N;`);

  const across = (axis) => {
    const along = vertices.map((vertex) => vertex[axis]);
    return Math.max(...along) - Math.min(...along);
  };
  // The view is stretched to the window's shape: a unit across is not a unit up.
  const perUnitAcross = width / (right - left), perUnitUp = height / (up - bottom);
  // Body::update's steps, in single precision as it takes them.
  const fly = (steps, ms) => {
    let position = 0;
    for (let step = 0; step < steps; step += 1) {
      position = Math.fround(position + Math.fround(speed * Math.fround(ms / 1000)));
    }
    return [position, `the ship's speed is ${speed} units/s, and ${ms} ms a step (model/ship.cpp)`, steps > 1];
  };
  const size = `the window is ${width}×${height} (app/window.h)`;
  const place = `the window is placed at (${x}, ${y}) (app/window.h)`;
  const view = `the view is ${left}…${right} by ${bottom}…${up} (app/view.h)`;
  const arrow = `the arrow is ${across(0)} by ${across(1)} units (model/ship.cpp), a unit `
    + `${perUnitAcross.toFixed(2)} px across and ${perUnitUp.toFixed(2)} px up (app/window.h, app/view.h)`;
  const pace = `the ship rises ${speed} units/s in a view ${up - bottom} units tall, in a window `
    + `${height} px tall (model/ship.cpp, app/view.h, app/window.h)`;
  const gone = `the ship's tail, at y = ${tail}, leaves the view at y = ${up} at ${speed} units/s `
    + '(model/ship.cpp, app/view.h)';
  const held = `the frame-rate row holds frames ${heldMs} ms apart (${heldIn})`;
  const [runShot] = figure('scripts/run', String.raw`\nshot_after=N`);
  const [pictureShot] = figure('scripts/make-pictures', String.raw`xvfb-shot \S+ docs/screenshot\.png N`);
  return {
    title: [title, `the window's title is "${title}" (app/main.cpp)`],
    width: [width, size],
    height: [height, size],
    centreX: [width / 2, size],
    x: [x, place],
    y: [y, place],
    left: [left, view],
    right: [right, view],
    bottom: [bottom, view],
    top: [up, view],
    viewWidth: [right - left, view],
    viewHeight: [up - bottom, view],
    arrowWidth: [across(0) * perUnitAcross, arrow, 'rounded'],
    arrowLength: [across(1) * perUnitUp, arrow, 'rounded'],
    speed: [speed, `the ship's speed is ${speed} units/s (model/ship.cpp)`],
    afterOneStep: (ms) => fly(1, ms),
    afterSteps: fly,
    pixelsPerSecond: [speed * perUnitUp, pace, 'rounded'],
    goneAfter: [(up - tail) / speed, gone, 'rounded'],
    heldMs: [heldMs, held],
    heldRate: [1000 / heldMs, held, 'rounded'],
    runShot: [runShot, `the run command's screenshot is of the window ${runShot} s after it shows (scripts/run)`],
    pictureShot: [pictureShot, `docs/screenshot.png is of the window ${pictureShot} s after it shows `
      + '(scripts/make-pictures)'],
  };
}

// Figures that pages restate of what is not the program: CI's cost, as the testing page's table
// has it (made by scripts/ci-times.mjs from whole runs), and the constants of the tests and
// benchmarks, from their sources.
function otherFigures() {
  const page = 'docs/testing.md';
  const text = read(page);
  const table = text.slice(text.search(/^### What CI costs$/m)).split(/\n(?=#)/)[0];
  const header = table.match(/^\| lane \|.*$/m)?.[0].split('|').slice(1, -1) ?? [];
  const whole = table.match(/^\| the whole run \|.*$/m)?.[0].split('|').slice(1, -1) ?? [];
  const cores = (cell) => Number(cell?.match(/(\d+) busy cores/)?.[1]);
  const seconds = (cell) => Number(cell?.match(/(\d+) s/)?.[1]);
  if (!(cores(header[3]) && cores(header[5]) && seconds(whole[3]) && seconds(whole[5]))) {
    problems.push(`${page}: its table of what CI costs has no two columns of N busy cores' wall time, or no row of the whole run`);
  }
  const run = (column) => `a whole CI run takes ${seconds(whole[column])} s on ${cores(header[column])} `
    + `busy cores (${page}, what CI costs)`;
  const constant = (file, pattern) => figure(file, pattern)[0];
  const patience = constant('tests/support/process.h', String.raw`kPatience\{N\}`);
  const byDefault = (command, file) => (what, pattern) => {
    const value = constant(file, pattern);
    return [value, `${command} gives ${what} ${value} by default (${file})`];
  };
  const [stressCores, stressLoops, stressRounds] = figure('scripts/stress',
    String.raw`cores=\$\{words\[0\]:-N\} loops=\$\{words\[1\]:-N\} rounds=\$\{words\[2\]:-N\}`);
  const stress = `scripts/stress --busy runs ${stressRounds} rounds on ${stressCores} cores beside `
    + `${stressLoops} busy loops by default (scripts/stress)`;
  const frameRate = byDefault('bench/run', 'bench/frame_rate.cpp');
  const instructions = byDefault('bench/run --instructions', 'bench/instructions.cpp');
  return {
    busyCores: [cores(header[3]), run(3)],
    busyMinutes: [seconds(whole[3]) / 60, run(3), 'rounded'],
    otherBusyCores: [cores(header[5]), run(5)],
    otherBusyMinutes: [seconds(whole[5]) / 60, run(5), 'rounded'],
    half: (limit) => [limit / 2, `half of ${limit} is ${limit / 2}`],
    stressCores: [stressCores, stress],
    stressLoops: [stressLoops, stress],
    stressRounds: [stressRounds, stress],
    patience: [patience, `xcheck::kPatience is ${patience} s (tests/support/process.h)`],
    benchRounds: frameRate('the rounds', String.raw`argv\[1\]\) : N;`),
    benchSeconds: frameRate('the seconds', String.raw`std::stod\(argv\[2\]\) : N\)`),
    countRounds: instructions('the rounds', String.raw`argv\[1\]\) : N;`),
    countFrames: instructions('the frames', String.raw`argv\[2\]\) : N;`),
    countBefore: instructions('the frames before the count', String.raw`argv\[3\]\) : N;`),
  };
}

// What the pages say of those figures, as they say it: each pattern's numbers, in order, are the
// figures named beside it, or ('-') what the next figure follows from. Tight, so that other sizes,
// places and speeds are not taken for the program's.
const N = String.raw`(\d+(?:\.\d+)?)`, signed = String.raw`(-?\d+(?:\.\d+)?)`;
const statements = [
  [String.raw`"(hello(?:\s|-|_)?glut)"`, 'title'],
  // The browser's page, and a name made of the title: "hello glut: ...".
  [String.raw`(?<=<title>|<h1>|")(hello(?:\s|-|_)?glut)(?=</|:)`, 'title'],
  [String.raw`<canvas [^>]*width="${N}" height="${N}"`, 'width', 'height'],
  [String.raw`${N}(?:×|x| by )${N}(?= pixels| canvas| capture| window| at \()`, 'width', 'height'],
  [String.raw`(?<=window,? (?:is )?)${N}(?:×| by )${N}`, 'width', 'height'],
  [String.raw`(?:(?:placed|framed|pixels|the frame|\d) at|position) \(${N}, ${N}\)`, 'x', 'y'],
  [String.raw`${N}×${N}-unit view`, 'viewWidth', 'viewHeight'],
  [String.raw`view is ${N} units across`, 'viewWidth'],
  [String.raw`${signed}…${signed} in x and y`, 'left', 'right'],
  [String.raw`${signed}…${signed} in x and y`, 'bottom', 'top'],
  [String.raw`${N}×${N} px\b`, 'arrowWidth', 'arrowLength'],
  [String.raw`\bx = ${N}`, 'centreX'],
  [String.raw`${N} units(?: per second|/s| a second)`, 'speed'],
  [String.raw`${N} ms gives (?:y = )?${N}`, '-', 'afterOneStep'],
  [String.raw`${N} steps of ${N} ms give ${N}`, '-', '-', 'afterSteps'],
  [String.raw`${N} × \d*\.\d+f\b`, 'speed'],
  [String.raw`${N} (?:px/s|pixels a second|pixels per second)`, 'pixelsPerSecond'],
  [String.raw`${N} s(?:econds)?(?= the ship has| after the centre)`, 'goneAfter'],
  [String.raw`(?<=gone after )${N} s\b`, 'goneAfter'],
  [String.raw`frames (?:are )?(?:slowed|held) (?:to|at) ${N}(?= per second| frames/s)`, 'heldRate'],
  [String.raw`holds frames ${N} ms apart`, 'heldMs'],
  [String.raw`(?<=ms apart )\(${N} frames/s\)`, 'heldRate'],
  [String.raw`at full rate and at ${N} frames/s`, 'heldRate'],
  [String.raw`screenshot of the window ${N} s after it shows`, 'runShot'],
  [String.raw`!\[The window, ${N} s after it shows\]`, 'pictureShot'],
  [String.raw`at ${N} minutes, and a whole run must stay within half of that, ${N} minutes, on a`
    + String.raw` machine of ${N} busy cores`, '-', 'half', 'busyCores'],
  [String.raw`Two runs side by side there, each on ${N} cores, took ${N} and ${N} minutes`,
    'otherBusyCores', 'busyMinutes', 'otherBusyMinutes'],
  [String.raw`${N} s \(\`xcheck::kPatience\`\)`, 'patience'],
  [String.raw`runs the sanitizer build's tests ${N} times on ${N} cores beside ${N} busy loops`,
    'stressRounds', 'stressCores', 'stressLoops'],
].map(([source, ...names]) => [new RegExp(source.replace(/ /g, String.raw`\s+`), 'gi'), names]);

// What the pages' code blocks say of the commands' defaults.
const commandStatements = [
  [String.raw`bench/run \[rounds\] \[seconds\] +# default: ${N} rounds of ${N} s`, 'benchRounds', 'benchSeconds'],
  [String.raw`bench/run --instructions \[rounds\] \[frames\] \[before\] +# default: ${N} rounds of ${N} frames`
    + String.raw` after ${N}`, 'countRounds', 'countFrames', 'countBefore'],
].map(([source, ...names]) => [new RegExp(source, 'g'), names]);

// The same figure: exactly, or where it is one that pages round, to as many places as the page
// gives; a float of the model's to its precision.
const same = (written, value, rounded) => {
  if (typeof value === 'string') return written === value;
  if (rounded) return Number(written) === Number(value.toFixed((written.split('.')[1] ?? '').length));
  return Math.abs(Number(written) - value) <= 1e-6 * Math.abs(value);
};

function checkFigures() {
  const known = { ...programFigures(), ...otherFigures() };
  if (problems.length > 0) return;
  // Each match of a pattern in a file's text against the figures it names.
  const hold = (file, text, [pattern, names]) => {
    for (const match of text.matchAll(pattern)) {
      const given = [];
      names.forEach((name, i) => {
        if (name === '-') return given.push(Number(match[i + 1]));
        const [value, why, rounded] = typeof known[name] === 'function' ? known[name](...given)
          : known[name];
        if (!same(match[i + 1], value, rounded)) {
          const said = match[0].replace(/\s+/g, ' ');
          const quoted = said.startsWith('"') ? said : `"${said}"`;
          problems.push(`${at(file, text, match.index)}: ${quoted}, where ${why}`);
        }
      });
    }
  };
  // The pages and the shipped files that describe the program: the manual page, the desktop entry
  // and the metadata, the package's description and its test's, the Windows zip's read-me, the
  // browser's page and the benchmark's bare one; of the changelog, what is not yet released, as
  // the releases had the figures of their day.
  const files = pages.concat(tracked.filter((f) => /^packaging\/.*\.(1\.in|desktop|xml\.in)$/.test(f)),
    ['debian/control', 'debian/tests/desktop', 'windows/README.txt', 'web/index.html', 'bench/web/index.html']);
  for (const file of files) {
    let text = prose(read(file));
    if (file === 'CHANGELOG.md') text = text.replace(/(?<=^## \[Unreleased\][\s\S]*?)^## [\s\S]*/m, '');
    for (const statement of statements) hold(file, text, statement);
  }
  for (const page of pages) {
    for (const statement of commandStatements) hold(page, read(page), statement);
  }
}

function checkManpage() {
  const manpage = read('packaging/hello-glut.1.in');
  const described = new Set([...manpage.matchAll(/^\.BI? \\-(\w+)/gm)].map((m) => `-${m[1]}`));
  for (const page of pages) {
    const text = prose(read(page));
    // Options given to the program, or to scripts/run, which hands them on.
    const options = /`(?:hello-glut|scripts\/run) (-\w+)|options such as `(-\w+)`/g;
    for (const { 1: given, 2: named, index } of text.matchAll(options)) {
      const option = given ?? named;
      if (!described.has(option)) {
        problems.push(`${at(page, text, index)}: the option ${option} is not in the manual page`);
      }
    }
  }
  if (!/^\.B q$/m.test(manpage)) problems.push('packaging/hello-glut.1.in: says nothing of the key q');
}

// markdownlint-cli2, in this process, its findings told as the others' are.
async function checkLint() {
  const { main } = await pinned('markdownlint-cli2');
  const tell = ({ results }) => {
    for (const { fileName, lineNumber, ruleNames, ruleDescription, errorDetail } of results) {
      problems.push(`${fileName}:${lineNumber}: ${ruleNames.join('/')} ${ruleDescription}`
        + (errorDetail ? ` [${errorDetail}]` : ''));
    }
  };
  await main({ directory: top, argv: pages, optionsOverride: { outputFormatters: [[tell]] } });
}

// tests/CMakeLists.txt makes a test of each check, docs.NAME, from this line.
const checks = { links: checkLinks, names: checkNames, manpage: checkManpage, figures: checkFigures, lint: checkLint };
const check = checks[process.argv[2]];
if (!check) {
  console.error(`usage: node tests/docs/check.mjs ${Object.keys(checks).join('|')}`);
  process.exit(2);
}
await check();
const byPlace = (a, b) => a.localeCompare(b, 'en', { numeric: true });
for (const problem of [...new Set(problems)].sort(byPlace)) console.log(problem);
process.exit(problems.length === 0 ? 0 : 1);
