// The page: the list of programs, and one program at a time on the canvas.
// Each program is a WebAssembly module in programs/NAME.js, loaded by a
// script element (which file:// allows, where it forbids fetching), made
// afresh for every run. Its browser device calls Module.page (below) to
// show the screen, take keys and give the page its turn.
'use strict';

(function () {
  // The standard 16 colours, as canvas pixels (RGBA bytes in memory).
  const PALETTE = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
    [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
    [255, 255, 255],
  ];
  const PIXELS = new Uint32Array(16);
  new Uint8Array(PIXELS.buffer).set(PALETTE.flatMap(([r, g, b]) => [r, g, b, 255]));

  // Keys that have no character but that the programs read (the device
  // turns these names into the old key codes).
  const NAMED_KEYS = new Set([
    'Enter', 'Backspace', 'Escape', 'Tab', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  ]);

  const list = document.getElementById('list');
  const run = document.getElementById('run');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const again = document.getElementById('again');
  const back = document.getElementById('back');

  let image = null;
  let current = null; // the program running or last run
  let active = null; // the run whose keys and screen these are
  const loaded = new Map(); // program name -> promise of its module factory

  // Whole device pixels per screen pixel, as large as fits, so that every
  // pixel of the screen is the same square and nothing is smoothed.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = run.clientWidth || window.innerWidth;
    const height = window.innerHeight - (ended.hidden ? 0 : ended.offsetHeight + 16) - 32;
    const scale = Math.max(1, Math.floor(Math.min((width * ratio) / canvas.width, (height * ratio) / canvas.height)));
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fit);

  function show(colours, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
      fit();
    }
    if (!image) image = context.createImageData(width, height);
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0; i < out.length; i++) out[i] = PIXELS[colours[i]];
    context.putImageData(image, 0, 0);
  }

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
      const live = () => active === this && !this.done;
      const never = new Promise(() => {});
      this.page = {
        show: (colours, width, height) => {
          if (live()) show(colours, width, height);
        },
        takeKey: () => (live() && this.keys.shift()) || null,
        wait: (ms) => {
          if (!live()) return never;
          if (this.keys.length) return Promise.resolve();
          // While the program waits for a key, the page says so (for tests,
          // and for what the page offers then).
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
      this.keys.push(key);
      if (this.wake) this.wake();
    }
  }

  function key(event) {
    if (!active || active.done || event.isComposing) return;
    // Keys on the page's own controls work them.
    if (document.activeElement !== canvas && document.activeElement !== document.body) return;
    const typed = [...event.key].length === 1;
    const taken =
      !event.metaKey &&
      !(event.key === 'Tab' && event.shiftKey) &&
      (event.ctrlKey && !event.altKey ? typed && /^[a-z]$/i.test(event.key) : typed || NAMED_KEYS.has(event.key));
    if (!taken) return;
    event.preventDefault();
    active.type({ key: event.key, ctrl: event.ctrlKey, alt: event.altKey, meta: event.metaKey });
  }
  document.addEventListener('keydown', key);
  canvas.addEventListener('pointerdown', () => canvas.focus());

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
            reject(new Error('nie można wczytać programu ' + name));
          };
          document.head.appendChild(script);
        }),
      );
    }
    return loaded.get(name);
  }

  function finish(which, status) {
    if (which !== active || which.done) return;
    which.done = true;
    delete document.body.dataset.waiting;
    endedText.textContent =
      status === 130
        ? 'Program przerwany (Ctrl-C).'
        : status === 0
          ? 'Program zakończył pracę.'
          : 'Program zakończył pracę (status ' + status + ').';
    ended.hidden = false;
    document.body.dataset.state = 'ended';
    fit();
    again.focus();
  }

  async function start(name) {
    current = name;
    const which = new Run(name);
    active = which;
    list.hidden = true;
    run.hidden = false;
    ended.hidden = true;
    document.body.dataset.state = 'loading';
    document.body.dataset.program = name;
    document.title = name + ' — Symulacje';
    fit();
    canvas.focus();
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
      print() {},
      printErr: (text) => console.error(name + ': ' + text),
      onExit: (status) => finish(which, status),
      onAbort: () => finish(which, -1),
    }).catch(() => finish(which, -1));
  }

  function showList() {
    active = null;
    run.hidden = true;
    list.hidden = false;
    document.body.dataset.state = 'list';
    document.title = 'Symulacje';
    const button = current && list.querySelector('[data-program="' + current + '"]');
    (button || list.querySelector('button')).focus();
  }

  // A program's exit ends its run by throwing ExitStatus through the page's
  // promise that resumed it; the run has ended by then (onExit).
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  for (const button of list.querySelectorAll('button[data-program]'))
    button.addEventListener('click', () => start(button.dataset.program));
  again.addEventListener('click', () => start(current));
  back.addEventListener('click', showList);
  document.body.dataset.state = 'list';
})();
