// SPDX-License-Identifier: MIT
// node tests/docs/check.mjs links|names|manpage|lint
//   links    every relative link and picture of every page leads to a file, and to a heading of
//            it where it names one
//   names    every file, folder, preset, label, set-up task and script step a page names exists
//   manpage  every option the pages give the program is one the manual page describes
//   lint     markdownlint, with the settings in .markdownlint-cli2.jsonc
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const tracked = execFileSync('git', ['-C', top, 'ls-files', '--cached', '--others',
  '--exclude-standard'], { encoding: 'utf8' }).split('\n').filter((f) => f && existsSync(join(top, f)));
const pages = tracked.filter((f) => f.endsWith('.md'));
const read = (file) => readFileSync(join(top, file), 'utf8');
// A page's prose and tables, without its code blocks.
const prose = (text) => text.replace(/^```[\s\S]*?^```/gm, '');
const problems = [];

// GitHub's anchors: lower case, punctuation dropped, spaces as hyphens.
const anchors = (text) => new Set(prose(text).split('\n').filter((l) => /^#+ /.test(l))
  .map((l) => l.replace(/^#+ /, '').toLowerCase().replace(/[^\p{L}\p{N} _-]/gu, '')
    .replace(/ /g, '-')));

function checkLinks() {
  for (const page of pages) {
    const text = prose(read(page));
    for (const [, target] of text.matchAll(/\]\(([^)\s]+)\)/g)) {
      if (/^[a-z]+:/.test(target)) continue; // another site's: not checked here
      const [path, anchor] = target.split('#');
      const file = path ? relative(top, resolve(top, dirname(page), path)) : page;
      if (!existsSync(join(top, file))) {
        problems.push(`${page}: the link ${target} leads to no file`);
      } else if (anchor && !anchors(read(file)).has(anchor)) {
        problems.push(`${page}: the link ${target} leads to no heading of ${file}`);
      }
    }
  }
}

// The names a page gives in `code`, with what each must be.
const presets = new Set(JSON.parse(read('CMakePresets.json')).configurePresets.map((p) => p.name));
// Debian's other architectures: each a preset, a label, a set-up task and a step of its own.
const architectures = read('scripts/test').match(/^known=\(([^)]*)\)/m)[1].trim().split(/\s+/);
const cmakeFiles = tracked.filter((f) => /(CMakeLists\.txt|\.cmake)$/.test(f)).map(read).join('\n');
const labels = new Set([
  ...[...cmakeFiles.matchAll(/LABELS\s+"?([a-z0-9_;]+)"?/g)].flatMap((m) => m[1].split(';')),
  ...[...cmakeFiles.matchAll(/\bLABEL\s+([a-z0-9_]+)/g)].map((m) => m[1]),
  ...[...cmakeFiles.matchAll(/program_test\(\w+\s+(\w+)/g)].map((m) => m[1]),
  ...architectures,
]);
const setupTasks = new Set([...read('scripts/setup').matchAll(/^\s+\[([a-z0-9-]+)\]=/gm)]
  .map((m) => m[1]).concat(architectures));
const testSteps = new Set(read('scripts/test').match(/^valid=\(([^)]*)\)/m)[1].split(/\s+/)
  .filter((step) => !step.includes('$')).concat(architectures));
const folders = new Set(tracked.flatMap((f) => f.split('/').slice(0, -1)
  .map((_, i, parts) => parts.slice(0, i + 1).join('/'))));
const topLevel = new Set(tracked.map((f) => f.split('/')[0]));
const basenames = new Set(tracked.map((f) => f.split('/').pop()));

function checkName(page, span) {
  const name = span.replace(/\/$/, '');
  const head = name.split('/')[0];
  if (/^[\w.-]+(\/[\w.*-]+)+$/.test(name) && topLevel.has(head)) {
    // A path in the tree; a build's own output (build*/) is made, not kept.
    if (!head.startsWith('build') && !existsSync(join(top, name)) && !folders.has(name)) {
      problems.push(`${page}: \`${span}\` is no file or folder of the tree`);
    }
  } else if (/^[\w-]+\.(cpp|h|cmake|mjs|sh|jsonc?)$/.test(name) && !basenames.has(name)) {
    problems.push(`${page}: \`${span}\` is no file of the tree`);
  }
  for (const [, preset] of span.matchAll(/--preset[ =]([\w-]+)/g)) {
    if (!presets.has(preset)) problems.push(`${page}: \`${span}\`: no preset ${preset}`);
  }
  for (const [, label] of span.matchAll(/(?:^|\s)-L\s+([a-z0-9_]+)/g)) {
    if (!labels.has(label)) problems.push(`${page}: \`${span}\`: no label ${label}`);
  }
  for (const [, list] of span.matchAll(/\bmain:([a-z0-9_,]+)/g)) {
    for (const label of list.split(',')) {
      if (!labels.has(label)) problems.push(`${page}: \`${span}\`: no label ${label}`);
    }
  }
  const setup = span.match(/^scripts\/setup ([a-z0-9 -]+)$/);
  for (const task of setup ? setup[1].split(' ') : []) {
    if (!setupTasks.has(task)) problems.push(`${page}: \`${span}\`: no set-up task ${task}`);
  }
  const steps = span.match(/^scripts\/test ([a-z0-9 ]+)$/);
  for (const step of steps ? steps[1].split(' ') : []) {
    if (!testSteps.has(step)) problems.push(`${page}: \`${span}\`: no step ${step}`);
  }
}

function checkNames() {
  for (const page of pages) {
    const text = prose(read(page));
    for (const [, span] of text.matchAll(/`([^`\n]+)`/g)) checkName(page, span);
    // A label's own section is headed by its name.
    if (page === 'docs/testing.md') {
      for (const [, label] of text.matchAll(/^### `([a-z0-9_]+)`/gm)) {
        if (!labels.has(label)) problems.push(`${page}: a section for the label ${label}, which is none`);
      }
    }
  }
}

function checkManpage() {
  const manpage = read('packaging/hello-glut.1.in');
  const described = new Set([...manpage.matchAll(/^\.BI? \\-(\w+)/gm)].map((m) => `-${m[1]}`));
  for (const page of pages) {
    const text = prose(read(page));
    // Options given to the program, or to scripts/run, which hands them on.
    for (const [, option] of text.matchAll(/`(?:hello-glut|scripts\/run) (-\w+)/g)) {
      if (!described.has(option)) problems.push(`${page}: the option ${option} is not in the manual page`);
    }
    for (const [, option] of text.matchAll(/options such as `(-\w+)`/g)) {
      if (!described.has(option)) problems.push(`${page}: the option ${option} is not in the manual page`);
    }
  }
  if (!/^\.B q$/m.test(manpage)) problems.push('packaging/hello-glut.1.in: says nothing of the key q');
}

function lint() {
  const linter = join(top, 'tests/docs/node_modules/.bin/markdownlint-cli2');
  if (!existsSync(linter)) {
    console.error('markdownlint-cli2 is missing: run scripts/setup docs');
    process.exit(1);
  }
  const run = spawnSync(linter, pages, { cwd: top, stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

const checks = { links: checkLinks, names: checkNames, manpage: checkManpage, lint };
const check = checks[process.argv[2]];
if (!check) {
  console.error(`check.mjs: ${Object.keys(checks).join(', ')} or ${'lint'}, not '${process.argv[2] ?? ''}'`);
  process.exit(2);
}
check();
console.log(`${pages.length} pages, ${problems.length} problems`);
for (const problem of problems) console.log(`  ${problem}`);
process.exit(problems.length === 0 ? 0 : 1);
