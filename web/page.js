// The page: the list of programs, and one program at a time on the screen.
// Each program is a WebAssembly module in programs/NAME.js, loaded by a
// script element (which file:// allows, where it forbids fetching), made
// afresh for every run. Its browser device calls Module.page (Run below) to
// show the screen, take keys and give the page its turn. index.html#NAME
// opens a program; index.html#NAME:KEYS opens it and replays the keys of a
// run (and its clock readings), as the device writes them out for a link
// (console/devices/sources/run_link.hpp); the list is the page without a
// name.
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
  const linkButton = document.getElementById('link');
  const PROGRAMS = new Set([...list.querySelectorAll('[data-program]')].map((a) => a.dataset.program));
  // Runs of more keys get no link: it would be longer than browsers and
  // the places links are pasted into take.
  const LINK_KEYS = 4000;
  const LINK_LABEL = linkButton.textContent;

  let current = null; // the program running or last run
  let active = null; // the run whose keys and screen these are
  let openedFromList = false; // the entry before this one in the history is the list
  const loaded = new Map(); // program name -> promise of its module factory
  // The runs of this page's history entries (history.state.run), so that
  // going forward to one replays it.
  const runs = new Map();
  let runNumber = 0;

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

  // Keys typed and not yet taken, first in first out, each at a constant
  // cost however many wait (a long paste).
  class KeyQueue {
    constructor() {
      this.items = [];
      this.head = 0;
    }
    get length() {
      return this.items.length - this.head;
    }
    push(item) {
      this.items.push(item);
    }
    shift() {
      if (this.head >= this.items.length) return null;
      const item = this.items[this.head];
      this.items[this.head++] = undefined;
      if (this.head >= 4096 && this.head * 2 >= this.items.length) {
        this.items = this.items.slice(this.head);
        this.head = 0;
      }
      return item;
    }
  }

  // One run of a program: Module.page, the browser device's half on this
  // side. A run left for another one (or for the list) no longer draws and
  // never wakes, so its module is simply dropped. `replay`: the text of a
  // link to a run, whose events the device gives first.
  class Run {
    constructor(name, replay) {
      this.name = name;
      this.keys = new KeyQueue();
      this.interrupt = false; // Ctrl-C typed
      this.replay = replay;
      this.replaying = replay !== '';
      this.record = ''; // what the run took, as the text of a link to it
      this.recordKeys = 0;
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
        takeKeys: (count) => {
          const taken = [];
          if (!live()) return taken;
          for (let key; taken.length < count && (key = this.keys.shift()) !== null; ) taken.push(key);
          if (taken.length) speech.keyTaken();
          return taken;
        },
        keysWaiting: () => live() && this.keys.length > 0,
        interrupted: () => live() && this.interrupt,
        replay,
        // Whether more is wanted: not once the run is too long for a link.
        written: (text, key) => {
          if (this.record === null) return false;
          if (key && ++this.recordKeys > LINK_KEYS) {
            this.record = null;
            if (active === this) showLinkState(this);
            return false;
          }
          this.record += text;
          return true;
        },
        replayed: () => {
          this.replaying = false;
          if (live()) speech.replayed();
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
      const plain = !key.ctrl && !key.alt && !key.meta;
      // The last screen stays until the user asks for another run: R does,
      // as the button says; Enter and every other key do nothing.
      if (this.done) {
        if (plain && /^r$/i.test(key.key)) again();
        return;
      }
      // Ctrl-C stops the run at once, not after the keys typed before it.
      if (key.ctrl && !key.alt && !key.meta && /^c$/i.test(key.key)) this.interrupt = true;
      else this.keys.push(plain ? key.key : key);
      if (this.wake) this.wake();
    }
    // The text of a link that replays this run so far; null when too long.
    link() {
      return this.replaying ? this.replay : this.record;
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

  // A run of `name` in the history entry shown: afresh, or replaying
  // `replay`, the text of a link to a run; `id` the entry's run, so that
  // going forward to the entry again replays this one.
  async function start(name, replay = '', id = null) {
    current = name;
    const which = new Run(name, replay);
    which.id = id || 'run-' + Date.now() + '-' + ++runNumber;
    runs.set(which.id, which);
    history.replaceState({ run: which.id }, '');
    leave();
    active = which;
    keys.attach(which);
    speech.reset(which.replaying);
    showLinkState(which);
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

  // The run shown is left: only what a link to it needs is kept, not the
  // keys it never took.
  function leave() {
    if (active) active.keys = new KeyQueue();
    active = null;
  }

  function showList() {
    leave();
    keys.attach(null);
    run.hidden = true;
    list.hidden = false;
    document.body.dataset.state = 'list';
    delete document.body.dataset.waiting;
    document.title = 'Symulacje';
    const link = current && list.querySelector('[data-program="' + current + '"]');
    (link || list.querySelector('a')).focus();
  }

  // The program the address names, and the run it replays ('' for none);
  // a malformed address names none.
  function addressed() {
    let text;
    try {
      text = decodeURIComponent(location.hash.slice(1));
    } catch {
      text = '';
    }
    const colon = text.indexOf(':');
    return colon < 0 ? { name: text, replay: '' } : { name: text.slice(0, colon), replay: text.slice(colon + 1) };
  }

  // The page follows its address: a program's name opens it, none the list,
  // so the browser's back and forward buttons move between them. An entry
  // whose run was left goes on from where it was: the run is replayed.
  function route() {
    const { name, replay } = addressed();
    if (PROGRAMS.has(name)) {
      const left = history.state && runs.get(history.state.run);
      if (left && left.name === name) start(name, left.link() || '', left.id);
      else start(name, replay);
    } else if (document.body.dataset.state !== 'list') {
      showList();
    }
  }
  window.addEventListener('hashchange', () => {
    openedFromList = document.body.dataset.state === 'list' && PROGRAMS.has(addressed().name);
    route();
  });

  // A fresh run in the same entry, named by its program alone.
  function again() {
    history.replaceState(history.state, '', '#' + current);
    start(current);
  }

  // The link button says when the run has too many keys for a link.
  function showLinkState(which) {
    const tooLong = which.link() === null;
    linkButton.textContent = tooLong ? 'Brak linku: ponad ' + LINK_KEYS + ' klawiszy' : LINK_LABEL;
    if (tooLong) linkButton.setAttribute('aria-disabled', 'true');
    else linkButton.removeAttribute('aria-disabled');
  }

  // A program's exit ends its run by throwing ExitStatus through the page's
  // promise that resumed it; the run has ended by then (onExit).
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  document.getElementById('again').addEventListener('click', again);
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
  // The link to this run goes in the address bar, where it can be copied,
  // shared or kept, and in the clipboard where the page may write there.
  linkButton.addEventListener('click', () => {
    const which = runs.get(history.state && history.state.run);
    const text = which && which.link();
    if (text === null || text === undefined) {
      status.textContent = 'Ten przebieg ma ponad ' + LINK_KEYS + ' klawiszy: to za dużo na link.';
    } else {
      history.replaceState(history.state, '', '#' + which.name + ':' + text);
      const done = (copied) => {
        status.replaceChildren(copied ? 'Link w schowku i w pasku adresu: ' : 'Link w pasku adresu: ');
        const link = document.createElement('a');
        link.id = 'run-link';
        link.href = location.href;
        link.textContent = '#' + which.name + ':' + (text.length > 40 ? text.slice(0, 40) + '…' : text);
        status.appendChild(link);
        screen.fit();
      };
      (navigator.clipboard ? navigator.clipboard.writeText(location.href) : Promise.reject()).then(
        () => done(true),
        () => done(false),
      );
    }
    keys.focus();
  });
  document.getElementById('copy').addEventListener('click', () => {
    screen.copy().then(
      () => (status.textContent = 'Skopiowano tekst ekranu.'),
      () => (status.textContent = 'Nie udało się skopiować tekstu.'),
    );
    keys.focus();
  });

  // How many keys typed wait for the program, for whoever watches the page
  // (its tests and benchmarks).
  window.symulacje.keysWaiting = () => (active ? active.keys.length : 0);

  // Opened with a program's name: the list goes under it in the history, so
  // that going back returns to the list.
  document.body.dataset.state = 'list';
  if (PROGRAMS.has(addressed().name)) {
    const hash = location.hash;
    history.replaceState(null, '', location.pathname + location.search);
    history.pushState(null, '', hash);
    openedFromList = true;
  }
  route();
})();
