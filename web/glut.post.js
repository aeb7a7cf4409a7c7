// SPDX-License-Identifier: MIT
// Mends three ways in which the browser's GLUT differs from a desktop one.

// GLUT makes a key's character from its key code and Shift alone, so Caps Lock, or a layout that
// gives Q without Shift, would turn Q into q. Deliver the character that was really typed.
const characterFromCode = GLUT.getASCIIKey;
GLUT.getASCIIKey = (event) => {
  const character = characterFromCode(event);
  const typed = event.key.length === 1 ? event.key.charCodeAt(0) : 256;
  return character !== null && typed < 256 ? typed : character;
};

// GLUT calls the keyboard callback straight from its DOM listener, so the ExitStatus that exit()
// throws would reach the page uncaught; and GLUT's idle timer keeps the runtime alive, so the
// frames would go on. End the program there as a process ends: for good, with its status.
// GLUT also cancels the page's own handling of every key it delivers, so the keyboard could never
// leave the canvas with Tab, nor press the quit control with Enter or Space. The program still
// gets those keys, and the page does what they usually do as well.
const pageKeepsIt = (event) =>
  event.key === 'Tab' ||
  (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' '));
const uncancellable = (event) =>
  new Proxy(event, {
    get: (target, name) => (name === 'preventDefault' ? () => {} : Reflect.get(target, name)),
  });

const deliverKeydown = GLUT.onKeydown;
GLUT.onKeydown = (event) => {
  try {
    deliverKeydown(pageKeepsIt(event) ? uncancellable(event) : event);
  } catch (thrown) {
    if (!(thrown instanceof ExitStatus)) {
      throw thrown;
    }
    GLUT.idleFunc = GLUT.displayFunc = null; // nothing asks for another frame
    try {
      _emscripten_force_exit(thrown.status);
    } catch (exited) {
      if (!(exited instanceof ExitStatus)) {
        throw exited;
      }
    }
  }
};
