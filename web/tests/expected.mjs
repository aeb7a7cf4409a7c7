// SPDX-License-Identifier: MIT
// What the browser tests expect of the program, read from tests/expected.json, which the native
// tests read too, and what follows from it: where the arrow is and how fast it goes in pixels.
import { readFileSync } from 'node:fs';

const read = JSON.parse(readFileSync(new URL('../../tests/expected.json', import.meta.url), 'utf8'));

export const { title, window, view, speed, arrow } = read;
// The view fills the window, stretched to its shape: a unit across is not a unit up.
export const pixelsPerUnitAcross = window.width / view.width;
export const pixelsPerUnitUp = window.height / view.height;
export const pixelsPerSecond = speed * pixelsPerUnitUp;
export const centreX = window.width / 2;
// The arrow's size in pixels, nose to tail and across its head.
export const arrowPx = { width: arrow.width * pixelsPerUnitAcross, length: arrow.length * pixelsPerUnitUp };
// Seconds from the start until the nose reaches the top of the view, and until the tail has left.
export const noseAtTopSeconds = (view.height / 2 - arrow.length / 2) / speed;
export const flownOutSeconds = (view.height / 2 + arrow.length / 2) / speed;
