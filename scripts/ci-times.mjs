// SPDX-License-Identifier: MIT
// What a run of CI cost, as the testing page's table gives it: each lane, each root in it and each
// step of the root and of its test command, with wall and processor time, from the output of
// whole runs of .ci/run of one commit (two side by side, each on 2 busy cores, say).
//   node scripts/ci-times.mjs NAME=LOG [NAME=LOG...]   each NAME heads its two columns
import { readFileSync } from 'node:fs';

// The lanes of one run, in the order they ended: each with its time and its roots' steps. The
// test command's times come before those of the root it ran in.
function lanesOf(log) {
  const lanes = [];
  let lane = null, mode = null, tests = [], steps = [];
  for (const line of readFileSync(log, 'utf8').split('\n')) {
    const ended = line.match(/^=== CI: the (\S+) lane (\w+), after (\d+) s, (\d+) s of processor time ===$/);
    const root = line.match(/^fresh-root-check: times on (Debian \S+) \(\w+, (\w+)\)/);
    const testStep = line.match(/^ +(\d+) s +(\d+) s {2}(.*)$/);
    const rootStep = line.match(/^ {2}(\S.*?) +(\d+) s +(\d+) s( +FAILED)?$/);
    const whole = line.match(/^=== CI: (\d+) s in all, (\d+) s of processor time ===$/);
    if (whole) {
      lanes.push({ name: 'the whole run', wall: +whole[1], cpu: +whole[2], roots: [] });
    } else if (ended) {
      lane = { name: ended[1], failed: ended[2] !== 'passed', wall: +ended[3], cpu: +ended[4], roots: [] };
      lanes.push(lane);
      mode = null;
    } else if (/^scripts\/test: times/.test(line)) {
      mode = 'tests';
      tests = [];
    } else if (root && lane) {
      mode = 'root';
      steps = [];
      lane.roots.push({ name: `${root[1]}, ${root[2]}`, steps, tests });
      tests = [];
    } else if (mode === 'tests' && testStep) {
      // The set-up's tasks and a build's description are words of the run, not of the step.
      tests.push({ name: testStep[3].replace(/^(set-up|[\w-]+(?= \()|[\w-]+(?=:)).*/, '$1'),
                   wall: +testStep[1], cpu: +testStep[2] });
    } else if (mode === 'root' && rootStep) {
      steps.push({ name: rootStep[1], wall: +rootStep[2], cpu: +rootStep[3], failed: Boolean(rootStep[4]) });
    } else {
      mode = null;
    }
  }
  return lanes;
}

const runs = process.argv.slice(2).map((arg) => {
  const [name, log] = arg.split('=');
  return { name, lanes: lanesOf(log) };
});
if (runs.length === 0) {
  console.error('usage: node scripts/ci-times.mjs NAME=LOG [NAME=LOG...]');
  process.exit(2);
}

// One row for each lane, root and step of the first run, with the others' beside it: roots by
// their place in the lane, as a lane may make two of one release.
const find = (lanes, [lane, root, list, step]) => {
  const found = lanes.find(({ name }) => name === lane);
  if (root === undefined) return found;
  return found?.roots[root]?.[list].find(({ name }) => name === step);
};
const cells = (...at) => runs.map(({ lanes }) => {
  const found = find(lanes, at);
  return found ? `${found.wall} s | ${found.cpu} s${found.failed ? ' (failed)' : ''}` : '|';
}).join(' | ');
console.log(`| lane | root | step | ${runs.map(({ name }) => `${name}: wall | processor`).join(' | ')} |`);
console.log(`| --- | --- | --- | ${runs.map(() => '---: | ---:').join(' | ')} |`);
for (const lane of runs[0].lanes) {
  console.log(`| ${lane.name} | | ${lane.roots.length > 0 ? 'the whole lane' : ''} | ${cells(lane.name)} |`);
  for (const [r, root] of lane.roots.entries()) {
    for (const step of root.steps) {
      if (step.name.startsWith('scripts/test') && root.tests.length > 0) {
        for (const test of root.tests) {
          console.log(`| ${lane.name} | ${root.name} | ${test.name} | ${cells(lane.name, r, 'tests', test.name)} |`);
        }
      } else {
        console.log(`| ${lane.name} | ${root.name} | ${step.name} | ${cells(lane.name, r, 'steps', step.name)} |`);
      }
    }
  }
}
