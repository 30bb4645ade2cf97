// Keys for the program: the page's keyboard events while the screen has the
// focus, and text pasted there; on a touch screen, the system's own
// keyboard through an input kept out of sight (its text arrives as input
// events, also what a phone's autocorrect or prediction sends, or a paste),
// and a row of the keys it lacks.
'use strict';

(function () {
  const symulacje = (window.symulacje = window.symulacje || {});
  const canvas = document.getElementById('screen');
  const typing = document.getElementById('typing');
  const keyrow = document.getElementById('keyrow');

  // Keys that have no character but that the programs read (the device
  // turns these names into the old key codes).
  const NAMED_KEYS = new Set([
    'Enter', 'Backspace', 'Escape', 'Tab', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  ]);

  let target = null; // the run the keys go to
  let typed = ''; // what the hidden input held when last read
  let composing = false;
  // Past this the hidden input is emptied once read: a word autocorrect
  // replaces is never that long, and a long paste is not compared again
  // with every key that follows it.
  const KEPT_TYPING = 256;

  function send(key, event = {}) {
    if (!target) return;
    target.type({ key, ctrl: !!event.ctrlKey, alt: !!event.altKey, meta: !!event.metaKey });
  }

  function clearTyping() {
    typing.value = '';
    typed = '';
  }

  function keydown(event) {
    if (!target || event.isComposing || ['Process', 'Unidentified', 'Dead'].includes(event.key)) return;
    const onScreen = document.activeElement === canvas || document.activeElement === document.body;
    const onTyping = document.activeElement === typing;
    // Keys on the page's own controls work them.
    if (!onScreen && !onTyping) return;
    const character = [...event.key].length === 1;
    const ctrlLetter = event.ctrlKey && !event.altKey && character && /^[a-z]$/i.test(event.key);
    // Ctrl-V is the browser's paste, which comes as text (below).
    if (ctrlLetter && /^v$/i.test(event.key)) return;
    let taken =
      !event.metaKey &&
      !(event.key === 'Tab' && event.shiftKey) &&
      (event.ctrlKey && !event.altKey ? ctrlLetter : character || NAMED_KEYS.has(event.key));
    // Characters typed into the hidden input come as its input instead.
    if (onTyping && character && !ctrlLetter) taken = false;
    if (!taken) return;
    event.preventDefault();
    if (onTyping && event.key === 'Enter') clearTyping();
    send(event.key, event);
  }
  document.addEventListener('keydown', keydown);

  // What changed in the hidden input since it was last read, as keys: a
  // Backspace for each character gone from its end, then each one added.
  // So a word that autocorrect replaces is typed again as it now reads.
  function read() {
    if (composing) return;
    const before = [...typed];
    const now = [...typing.value];
    let same = 0;
    while (same < before.length && same < now.length && before[same] === now[same]) same++;
    for (let i = same; i < before.length; i++) send('Backspace');
    for (const c of now.slice(same)) send(c === '\n' ? 'Enter' : c);
    typed = typing.value;
    if (typed.length > KEPT_TYPING) clearTyping();
  }
  typing.addEventListener('compositionstart', () => (composing = true));
  typing.addEventListener('compositionend', () => {
    composing = false;
    read();
  });
  typing.addEventListener('input', (event) => {
    if (!event.isComposing) read();
  });

  // Text pasted on the screen, each character a key: a line break is
  // Enter, a tab Tab.
  document.addEventListener('paste', (event) => {
    if (!target || (document.activeElement !== canvas && document.activeElement !== document.body)) return;
    event.preventDefault();
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    for (const c of text.replace(/\r\n?/g, '\n')) send(c === '\n' ? 'Enter' : c === '\t' ? 'Tab' : c);
  });

  // The row's keys keep the focus where it is, so the system keyboard stays.
  keyrow.addEventListener('pointerdown', (event) => {
    if (event.target.closest('button')) event.preventDefault();
  });
  keyrow.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    if (button.dataset.key === 'Enter') clearTyping();
    send(button.dataset.key);
  });

  // Where keys are typed: the screen, or on a touch screen the hidden input
  // that brings up the system's keyboard.
  function focus() {
    if (symulacje.screen.touch()) typing.focus({ preventScroll: true });
    else canvas.focus({ preventScroll: true });
  }
  canvas.addEventListener('pointerdown', (event) => {
    if (symulacje.screen.touch()) {
      event.preventDefault();
      typing.focus({ preventScroll: true });
    } else {
      canvas.focus();
    }
  });

  function attach(run) {
    target = run;
    clearTyping();
  }

  symulacje.keys = { attach, focus };
})();
