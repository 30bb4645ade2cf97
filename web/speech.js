// What the program writes, for screen readers: a log (a polite live region)
// that says each finished line, and at a key wait the prompt being answered,
// but not each key echoed; on the graphics surface, its texts once they
// change.
'use strict';

(function () {
  const symulacje = (window.symulacje = window.symulacje || {});
  const log = document.getElementById('spoken');
  // Lines kept in the log; older ones go.
  const KEPT = 200;

  let line = '';
  let said = 0; // how much of `line` is said already
  let answering = false; // a key was taken since the line began: its echo follows
  let surface = null; // the graphics texts said last

  function say(text) {
    const entry = document.createElement('p');
    entry.textContent = text;
    log.appendChild(entry);
    while (log.childElementCount > KEPT) log.firstElementChild.remove();
  }

  function sayRest() {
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

  // The program waits for a key: the prompt (the line so far, unless it is
  // an answer being typed), and the graphics surface's texts when they
  // changed.
  function keyWait(graphicsText) {
    if (!answering) sayRest();
    if (graphicsText !== null && graphicsText !== surface) {
      surface = graphicsText;
      const texts = graphicsText.trim().split('\n').filter(Boolean);
      say('Ekran graficzny' + (texts.length ? ': ' + texts.join('; ') : '') + '.');
    }
    if (graphicsText === null) surface = null;
  }

  function ended(message) {
    sayRest();
    say(message);
  }

  function reset() {
    line = '';
    said = 0;
    answering = false;
    surface = null;
    log.replaceChildren();
  }

  symulacje.speech = { write, keyTaken, keyWait, ended, reset };
})();
