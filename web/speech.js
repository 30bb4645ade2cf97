// What the program writes, for screen readers: a log (a polite live region)
// that says each finished line, and at a key wait the prompt being answered,
// but not each key echoed, on the text screen and on the graphics surface
// alike; and at a key wait on the surface, once for each new picture or new
// drawn texts, that it shows and the texts drawn on it.
'use strict';

(function () {
  const symulacje = (window.symulacje = window.symulacje || {});
  const log = document.getElementById('spoken');
  // Lines kept in the log; older ones go.
  const KEPT = 200;

  let line = '';
  let said = 0; // how much of `line` is said already
  let answering = false; // a key was taken since the line began: its echo follows
  let surface = null; // the surface's picture and texts said last
  let replaying = false; // a run replayed from a link: nothing is said until it is over

  function say(text) {
    if (replaying) return;
    const entry = document.createElement('p');
    entry.textContent = text;
    log.appendChild(entry);
    while (log.childElementCount > KEPT) log.firstElementChild.remove();
  }

  function sayRest() {
    if (replaying) return;
    const rest = line.slice(said).trim();
    if (rest) say(rest);
    said = line.length;
  }

  // Text as the program wrote it. "\r" starts the line again, over what it
  // held, which is said first, as it was there to be read.
  function write(text) {
    for (const c of text) {
      if (c === '\n' || c === '\r') {
        sayRest();
        line = '';
        said = 0;
        answering = false;
      } else if (c === '\b') {
        line = line.slice(0, -1);
        said = Math.min(said, line.length);
      } else if (c === '\t') {
        line += ' ';
      } else if (c >= ' ') {
        line += c;
      }
    }
  }

  // The program took a key: what it writes on this line now is the echo of
  // the answer, said when the line ends.
  function keyTaken() {
    answering = true;
  }

  // The program waits for a key: on the graphics surface ({texts,
  // picture}) its drawn texts when the picture or they are new, then the
  // prompt (the line so far, unless it is an answer being typed).
  function keyWait(shown) {
    if (shown && (!surface || shown.picture !== surface.picture || shown.texts !== surface.texts)) {
      const texts = shown.texts.trim().split('\n').filter(Boolean);
      say('Ekran graficzny' + (texts.length ? ': ' + texts.join('; ') : '') + '.');
    }
    surface = shown;
    if (!answering) sayRest();
  }

  function ended(message) {
    replayed();
    sayRest();
    say(message);
  }

  // The replay is over: what it left on the line is said at the key wait,
  // prompt and answer so far.
  function replayed() {
    if (!replaying) return;
    replaying = false;
    said = 0;
    answering = false;
    say('Przebieg odtworzony.');
  }

  function reset(replay = false) {
    line = '';
    said = 0;
    answering = false;
    surface = null;
    replaying = replay;
    log.replaceChildren();
  }

  symulacje.speech = { write, keyTaken, keyWait, ended, replayed, reset };
})();
