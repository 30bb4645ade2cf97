// The page: the list of programs, and one program at a time on the screen.
// Each program is a WebAssembly module in programs/NAME.js, loaded by a
// script element (which file:// allows, where it forbids fetching), made
// afresh for every run. Its browser device calls Module.page (Run below) to
// show the screen, take keys and give the page its turn. index.html#NAME
// opens a program; the list is the page without a name.
'use strict';

(function () {
  const { screen, speech, keys } = window.symulacje;
  const list = document.getElementById('list');
  const run = document.getElementById('run');
  const runTitle = document.getElementById('run-title');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const endedReason = document.getElementById('ended-reason');
  const status = document.getElementById('toolbar-status');
  const PROGRAMS = new Set([...list.querySelectorAll('[data-program]')].map((a) => a.dataset.program));

  let current = null; // the program running or last run
  let active = null; // the run whose keys and screen these are
  let openedFromList = false; // the entry before this one in the history is the list
  const loaded = new Map(); // program name -> promise of its module factory

  // A task of its own, without the delay a timer has: the page draws and
  // takes its events, and the program goes on at once.
  const channel = new MessageChannel();
  const paused = [];
  channel.port1.onmessage = () => paused.shift()();
  function pause() {
    return new Promise((resolve) => {
      paused.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  // One run of a program: Module.page, the browser device's half on this
  // side. A run left for another one (or for the list) no longer draws and
  // never wakes, so its module is simply dropped.
  class Run {
    constructor(name) {
      this.name = name;
      this.keys = [];
      this.wake = null;
      this.done = false;
      this.surface = null; // while the surface shows: its drawn texts and picture number
      this.messages = []; // what the run said on its standard error, line by line
      const live = () => active === this && !this.done;
      const never = new Promise(() => {});
      this.page = {
        show: (colours, width, height) => {
          if (live()) screen.show(colours, width, height);
        },
        write: (text) => {
          if (live()) speech.write(text);
        },
        screenText: (text, graphics) => {
          if (!live()) return;
          screen.setText(text, graphics);
          if (!graphics) this.surface = null;
        },
        surface: (texts, picture) => {
          if (live()) this.surface = { texts, picture };
        },
        takeKey: () => {
          const key = (live() && this.keys.shift()) || null;
          if (key) speech.keyTaken();
          return key;
        },
        wait: (ms) => {
          if (!live()) return never;
          if (this.keys.length) return Promise.resolve();
          // While the program waits for a key, the page says so (for tests,
          // and for what the screen reader is told).
          if (document.body.dataset.waiting !== 'key') speech.keyWait(this.surface);
          document.body.dataset.waiting = 'key';
          return new Promise((resolve) => {
            const timer = setTimeout(wake, ms);
            const self = this;
            function wake() {
              clearTimeout(timer);
              self.wake = null;
              if (live()) delete document.body.dataset.waiting;
              resolve();
            }
            this.wake = wake;
          });
        },
        pause: () => (live() ? pause() : never),
      };
    }
    type(key) {
      if (active !== this) return;
      // The last screen stays until the user asks for another run: R does,
      // as the button says; Enter and every other key do nothing.
      if (this.done) {
        if (/^r$/i.test(key.key) && !key.ctrl && !key.alt && !key.meta) start(this.name);
        return;
      }
      this.keys.push(key);
      if (this.wake) this.wake();
    }
  }

  function load(name) {
    if (!loaded.has(name)) {
      loaded.set(
        name,
        new Promise((resolve, reject) => {
          const script = document.createElement('script');
          script.src = 'programs/' + name + '.js';
          script.onload = () => resolve(window['symulacje_' + name]);
          script.onerror = () => {
            loaded.delete(name);
            reject(new Error('Nie można wczytać programu ' + name + '.'));
          };
          document.head.appendChild(script);
        }),
      );
    }
    return loaded.get(name);
  }

  // The run's end stays on the page with its status and what the program
  // said of it, as a native run prints it. The focus stays where the keys
  // went, so that a key meant for the last key wait ends nothing more.
  function finish(which, code, why) {
    if (which !== active || which.done) return;
    which.done = true;
    delete document.body.dataset.waiting;
    endedText.textContent =
      code === 130
        ? 'Program przerwany (Ctrl-C).'
        : code === 0
          ? 'Program zakończył pracę.'
          : code < 0
            ? 'Program przerwał pracę z błędem.'
            : 'Program zakończył pracę (status ' + code + ').';
    endedReason.textContent = why ? which.name + ': ' + why : which.messages.join('\n');
    speech.ended([endedText.textContent, endedReason.textContent].filter(Boolean).join(' '));
    ended.hidden = false;
    document.body.dataset.state = 'ended';
    document.body.dataset.status = code;
    screen.fit();
  }

  async function start(name) {
    current = name;
    const which = new Run(name);
    active = which;
    keys.attach(which);
    speech.reset();
    screen.clear();
    screen.describe(name);
    list.hidden = true;
    run.hidden = false;
    ended.hidden = true;
    endedReason.textContent = '';
    delete document.body.dataset.status;
    status.textContent = '';
    runTitle.textContent = 'Program ' + name;
    document.body.dataset.state = 'loading';
    document.body.dataset.program = name;
    delete document.body.dataset.waiting;
    document.title = name + ' — Symulacje';
    screen.fit();
    keys.focus();
    let factory;
    try {
      factory = await load(name);
    } catch (error) {
      endedText.textContent = error.message;
      ended.hidden = false;
      return;
    }
    if (active !== which) return;
    document.body.dataset.state = 'running';
    factory({
      page: which.page,
      // The program's messages name it as natively, not as "this.program".
      thisProgram: name,
      print() {},
      printErr: (text) => {
        which.messages.push(text);
        console.warn(text);
      },
      onExit: (code) => finish(which, code),
      onAbort: (what) => finish(which, -1, String(what || '')),
    }).catch((error) => finish(which, -1, String((error && error.message) || error || '')));
  }

  function showList() {
    active = null;
    keys.attach(null);
    run.hidden = true;
    list.hidden = false;
    document.body.dataset.state = 'list';
    delete document.body.dataset.waiting;
    document.title = 'Symulacje';
    const link = current && list.querySelector('[data-program="' + current + '"]');
    (link || list.querySelector('a')).focus();
  }

  // The program the address names; a malformed address names none.
  function named() {
    try {
      return decodeURIComponent(location.hash.slice(1));
    } catch {
      return '';
    }
  }

  // The page follows its address: a program's name opens it, none the list,
  // so the browser's back and forward buttons move between them.
  function route() {
    const name = named();
    if (PROGRAMS.has(name)) {
      if (name !== current || !active) start(name);
    } else if (document.body.dataset.state !== 'list') {
      showList();
    }
  }
  window.addEventListener('hashchange', () => {
    openedFromList = document.body.dataset.state === 'list' && PROGRAMS.has(named());
    route();
  });

  // A program's exit ends its run by throwing ExitStatus through the page's
  // promise that resumed it; the run has ended by then (onExit).
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  document.getElementById('again').addEventListener('click', () => start(current));
  document.getElementById('back').addEventListener('click', () => {
    if (openedFromList) {
      history.back();
    } else {
      history.pushState(null, '', location.pathname + location.search);
      showList();
    }
  });
  // The toolbar's buttons give the keys back to the screen once done, so
  // that what is typed next goes to the program, not to the button.
  document.getElementById('save').addEventListener('click', () => {
    screen.save(current);
    status.textContent = 'Zapisano obraz ekranu.';
    keys.focus();
  });
  document.getElementById('copy').addEventListener('click', () => {
    screen.copy().then(
      () => (status.textContent = 'Skopiowano tekst ekranu.'),
      () => (status.textContent = 'Nie udało się skopiować tekstu.'),
    );
    keys.focus();
  });

  // Opened with a program's name: the list goes under it in the history, so
  // that going back returns to the list.
  document.body.dataset.state = 'list';
  if (PROGRAMS.has(named())) {
    const name = named();
    history.replaceState(null, '', location.pathname + location.search);
    history.pushState(null, '', '#' + name);
    openedFromList = true;
  }
  route();
})();
