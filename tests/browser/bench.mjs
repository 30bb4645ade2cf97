// Benchmark rows of the page, for scripts/bench.sh (bench/browser_rows.cpp
// prints them in its table): orbita's flight on the page against the native
// program's, side by side in rounds; the frames a second the page shows of
// it; a megabyte pasted; the time to load the page and start a program, as
// served, at a first visit with the service worker and with no network
// after it; the bytes the page and one program take to transfer. One row a
// line, tab-separated: measurement, result, goal, verdict, detail.
//   SYMULACJE_SITE=... SYMULACJE_NATIVE_BIN=... node bench.mjs [ROUNDS]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { PHONE, launch, openSite } from './support/browser.mjs';
import { nativeBin, site } from './support/native.mjs';
import { serve } from './support/server.mjs';

const rounds = Math.max(1, parseInt(process.argv[2] || '3', 10));
// The benchmarks' slow straight fall: 17,406,026 passes, ending by itself.
const FALL = '320\n240\n1000000\n620\n240\n0\n1\n0\n0.0000057220458984375\n';
const PASSES = 17406026;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const row = (...cells) => console.log(cells.join('\t'));

// Seconds from the last reply to the key wait after the flight, natively
// (headless: the snapshot of that key wait appears).
async function nativeFlight() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'symulacje-bench-flight-'));
  const child = spawn(path.join(nativeBin, 'orbita'), [], {
    env: { ...process.env, SYMULACJE_DEVICE: 'headless', SYMULACJE_SNAPSHOTS: dir },
    stdio: ['pipe', 'ignore', 'inherit'],
  });
  const start = process.hrtime.bigint();
  // The input stays open: at its end the flight would stop at its first check.
  child.stdin.write(FALL);
  while (!fs.existsSync(path.join(dir, '002.png'))) await new Promise((resolve) => setTimeout(resolve, 1));
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  child.kill();
  fs.rmSync(dir, { recursive: true, force: true });
  return seconds;
}

// The same flight on the page: seconds from the last reply to the key wait,
// and the frames shown in between.
async function pageFlight(browser, url) {
  const s = await openSite(browser, url);
  await s.page.evaluate(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.frames_shown = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      window.frames_shown++;
      return put.apply(this, args);
    };
  });
  await s.start('orbita');
  await s.type(FALL.slice(0, -1));
  await s.page.waitForFunction(() => document.body.dataset.waiting === 'key');
  const result = await s.page.evaluate(
    () =>
      new Promise((resolve) => {
        const start = performance.now();
        const before = window.frames_shown;
        const observer = new MutationObserver(() => {
          if (document.body.dataset.waiting === 'key' && document.getElementById('screen').height === 480) {
            observer.disconnect();
            resolve({ seconds: (performance.now() - start) / 1000, frames: window.frames_shown - before });
          }
        });
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
        observer.observe(document.body, { attributes: true });
      }),
  );
  await s.page.close();
  return result;
}

// Milliseconds from pasting a mebibyte of digits at staz's prompt to its
// key wait after taking them all (127 of them into the line).
async function paste(browser, url) {
  const s = await openSite(browser, url + '#staz', { ...PHONE });
  await s.page.waitForFunction(() => document.body.dataset.waiting === 'key');
  const ms = await s.page.evaluate(async (n) => {
    const input = document.getElementById('typing');
    input.value = '1'.repeat(n);
    const start = performance.now();
    input.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
    while (window.symulacje.keysWaiting() > 0 || document.body.dataset.waiting !== 'key')
      await new Promise((resolve) => setTimeout(resolve, 1));
    return performance.now() - start;
  }, 1 << 20);
  await s.page.close();
  return ms;
}

// Milliseconds to load the page, and from choosing a program to its first
// screen; the bytes transferred for both. `target`: the browser or one of
// its contexts; `bypass`: past any service worker; `offline`: with no network.
async function loadAndStart(target, url, { bypass = true, offline = false } = {}) {
  const page = await target.newPage();
  await page.setCacheEnabled(false);
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  if (bypass) await session.send('Network.setBypassServiceWorker', { bypass: true });
  if (offline) await page.setOfflineMode(true);
  // What crossed the network: not the data: URL a program reads its own
  // WebAssembly from.
  const served = new Set();
  let bytes = 0;
  session.on('Network.requestWillBeSent', (event) => {
    if (event.request.url.startsWith('http')) served.add(event.requestId);
  });
  session.on('Network.loadingFinished', (event) => {
    if (served.has(event.requestId)) bytes += event.encodedDataLength;
  });
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  const loaded = Date.now() - started;
  const chosen = Date.now();
  await page.click('[data-program="gielda"]');
  await page.waitForFunction(() => document.body.dataset.waiting === 'key');
  const first = Date.now() - chosen;
  await new Promise((resolve) => setTimeout(resolve, 200));
  await page.close();
  return { loaded, first, bytes };
}

// Visits in a fresh profile: the first, and the milliseconds from its start
// until the service worker keeps the site whole; one more with the network,
// through the service worker; one with no network, from what it keeps.
async function visits(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const started = Date.now();
    const first = await loadAndStart(context, url, { bypass: false });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(async () => (await caches.keys()).length === 1 && !!navigator.serviceWorker.controller, {
      polling: 20,
    });
    const kept = Date.now() - started;
    await page.close();
    const again = await loadAndStart(context, url, { bypass: false });
    const offline = await loadAndStart(context, url, { bypass: false, offline: true });
    return { first, kept, again, offline };
  } finally {
    await context.close();
  }
}

const browser = await launch();
const server = await serve(site);
try {
  const url = server.url + 'index.html';
  const native = [], onPage = [];
  for (let i = 0; i < rounds; i++) {
    native.push(await nativeFlight());
    onPage.push(await pageFlight(browser, url));
  }
  const nativeSeconds = median(native);
  const pageSeconds = median(onPage.map((r) => r.seconds));
  const fps = median(onPage.map((r) => r.frames / r.seconds));
  const ratios = onPage.map((r, i) => native[i] / r.seconds);
  const mps = (seconds) => (PASSES / seconds / 1e6).toFixed(2);
  const pageRatio = nativeSeconds / pageSeconds;
  row(
    '8. flight, Chromium page',
    pageRatio.toFixed(3),
    '≥ 0.25',
    pageRatio >= 0.25 ? 'met' : 'MISSED',
    `${mps(pageSeconds)} M passes/s vs native headless ${mps(nativeSeconds)} M/s; rounds ` +
      `${Math.min(...ratios).toFixed(3)}..${Math.max(...ratios).toFixed(3)}`,
  );
  row(
    '8. flight frames a second, Chromium page',
    fps.toFixed(1),
    '≥ 30',
    fps >= 30 ? 'met' : 'MISSED',
    `frames drawn during the ${pageSeconds.toFixed(1)} s flight; one each 65,536 passes at most`,
  );

  const pastes = [];
  for (let i = 0; i < rounds; i++) pastes.push(await paste(browser, url));
  const pasted = median(pastes) / 1000;
  row(
    '8. 1 MiB pasted, Chromium page',
    `${pasted.toFixed(2)} s`,
    '≤ 2 s',
    pasted <= 2 ? 'met' : 'MISSED',
    `staz's prompt takes 1,048,576 digits (127 into the line), the page's turn each frame; rounds ` +
      `${(Math.min(...pastes) / 1000).toFixed(2)}..${(Math.max(...pastes) / 1000).toFixed(2)} s`,
  );

  const loads = [];
  for (let i = 0; i < rounds; i++) loads.push(await loadAndStart(browser, url));
  const loaded = median(loads.map((l) => l.loaded)), first = median(loads.map((l) => l.first));
  row(
    '8. page load and program start, Chromium',
    `${loaded + first} ms`,
    '(none yet)',
    '',
    `page ${loaded} ms, then gielda's first screen ${first} ms (from 127.0.0.1, no cache, past the service worker)`,
  );
  const kept = [];
  for (let i = 0; i < rounds; i++) kept.push(await visits(browser, url));
  const total = (l) => l.loaded + l.first;
  const keptFiles = JSON.parse(/const FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1]);
  const keptBytes = keptFiles.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
  const visit = (what, measure, detail) =>
    row(
      `8. page load and program start, ${what}, Chromium`,
      `${median(kept.map((k) => total(measure(k))))} ms`,
      '(none yet)',
      '',
      `page ${median(kept.map((k) => measure(k).loaded))} ms, then gielda's first screen ` +
        `${median(kept.map((k) => measure(k).first))} ms; ${detail}`,
    );
  visit(
    'first visit',
    (k) => k.first,
    `a fresh profile; the service worker then keeps the site whole (${keptFiles.length} files, ` +
      `${(keptBytes / 1024).toFixed(0)} KiB) ${median(kept.map((k) => k.kept))} ms after the visit began`,
  );
  visit('next visit', (k) => k.again, 'through the service worker, network first');
  visit('offline', (k) => k.offline, "from the service worker's cache, with no network");
  const bytes = loads[0].bytes;
  const largest = Math.max(...fs.readdirSync(path.join(site, 'programs')).map((f) => fs.statSync(path.join(site, 'programs', f)).size));
  row(
    '8. transfer, page and one program',
    `${(bytes / 1024).toFixed(0)} KiB`,
    '< 1 MiB',
    bytes < 1 << 20 ? 'met' : 'MISSED',
    `page and gielda as served, uncompressed; the largest program ${(largest / 1024).toFixed(0)} KiB`,
  );
} finally {
  await browser.close();
  await server.close();
}
