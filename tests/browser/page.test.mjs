// The site in headless Chromium: each program typed key by key on the page
// shows exactly what the native program shows for the same keys.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { PHONE, browserAndSite, openSite } from './support/browser.mjs';
import { assertSamePicture, colourAt } from './support/pictures.mjs';
import { decodePng } from './support/png.mjs';
import { lastSnapshot, renderedText, runNative, site, snapshotPicture } from './support/native.mjs';

const WORKED_GAME = 'A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n';
const TWO_PROCESSORS = '2\n4\n30\n50\n40\n50\n';
const STRAIGHT_FALL = '320\n240\n1000000\n420\n240\n0\n1\n0\n1\n';
// Nearly a circle: it never ends by itself.
const ORBIT = '320\n240\n1000000\n420\n240\n90\n1\n7.746\n0.01\n';
// A slow fall of 17 million passes, long enough to watch.
const SLOW_FALL = '320\n240\n1000000\n620\n240\n0\n1\n0\n0.0000057220458984375\n';
const BROWN = [170, 85, 0];

function countColour(picture, [r, g, b]) {
  let n = 0;
  for (let i = 0; i < picture.rgb.length; i += 3)
    if (picture.rgb[i] === r && picture.rgb[i + 1] === g && picture.rgb[i + 2] === b) n++;
  return n;
}

// The page after the run of `program` with `keys` ends, against the
// native run's last screen drawn by the text picture.
async function expectEndsAsNatively(site, program, keys) {
  await site.type(keys);
  await site.waitFor('ended');
  const native = runNative(program, keys);
  assert.equal(native.status, 0, native.err);
  assertSamePicture(await site.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), program);
}

describe('the page in Chromium', () => {
  const suite = browserAndSite();

  async function open(viewport) {
    const s = await openSite(suite.browser, suite.server.url + 'index.html', viewport);
    return s;
  }

  test('the worked gielda game typed key by key ends on the brown verdict, as natively drawn', async () => {
    const s = await open();
    await s.start('gielda');
    await expectEndsAsNatively(s, 'gielda', WORKED_GAME);
    const screen = await s.canvas();
    // The verdict, row 25: brown ink on black.
    const row = [];
    for (let x = 0; x < 640; x++) for (let y = 384; y < 400; y++) row.push(colourAt(screen, x, y).join(','));
    assert.deepEqual([...new Set(row)].sort(), ['0,0,0', BROWN.join(',')]);
    assert.match(await s.page.$eval('#ended-text', (e) => e.textContent), /zakończył/);
    assert.deepEqual(s.errors, []);
  });

  test("harmonogram's two-processor chart equals the native snapshot, scaled crisply by whole pixels", async () => {
    // Room for twice the surface.
    const s = await open({ width: 1400, height: 1100, deviceScaleFactor: 1 });
    await s.start('harmonogram');
    await s.type(TWO_PROCESSORS);
    await s.keyWait(480);
    const native = runNative('harmonogram', TWO_PROCESSORS + '\n');
    const chart = snapshotPicture(native.dir, 2);
    assertSamePicture(await s.canvas(), chart, 'canvas');

    const shot = decodePng(await s.screenshotCanvas());
    assert.equal(shot.width, 1280, 'scaled twice');
    const unscaled = { width: 640, height: 480, rgb: Buffer.alloc(640 * 480 * 3) };
    let blurred = 0;
    for (let y = 0; y < 480; y++)
      for (let x = 0; x < 640; x++) {
        const square = [0, 1, 2, 3].map((d) => colourAt(shot, 2 * x + (d & 1), 2 * y + (d >> 1)).join(','));
        if (new Set(square).size !== 1) blurred++;
        unscaled.rgb.set(colourAt(shot, 2 * x, 2 * y), (y * 640 + x) * 3);
      }
    assert.equal(blurred, 0, 'every screen pixel is one square of one colour');
    assertSamePicture(unscaled, chart, 'screenshot');

    await s.type('\n');
    await s.waitFor('ended');
    assert.deepEqual(s.errors, []);
  });

  test('an orbita flight stopped by a key typed ahead equals the native flight, and F1 ends both key waits', async () => {
    const s = await open();
    await s.start('orbita');
    // The key typed ahead stops the flight at its first check, as natively.
    await s.type(ORBIT.slice(0, -1));
    await s.typeAtOnce('\nx');
    await s.keyWait(480);
    const native = runNative('orbita', ORBIT + 'x' + 'ab');
    assertSamePicture(await s.canvas(), snapshotPicture(native.dir, 3), 'stopped orbit');
    // F1 is two codes: the chart's key wait takes the first, the text
    // screen's the second.
    await s.press('F1');
    await s.waitFor('ended');
    assert.deepEqual(s.errors, []);
  });

  test('orbita draws a flight that ends by itself as natively, and shows a long one growing until a key', async () => {
    const s = await open();
    await s.start('orbita');
    await s.type(STRAIGHT_FALL);
    await s.keyWait(480);
    const native = runNative('orbita', STRAIGHT_FALL + 'ab');
    assertSamePicture(await s.canvas(), snapshotPicture(native.dir, 2), 'straight fall');
    await s.type('ab');
    await s.waitFor('ended');

    await s.page.click('#again');
    await s.type(SLOW_FALL);
    // Trajectory pixels on the canvas, as the page shows them during the flight.
    const trail = () =>
      s.page.evaluate(() => {
        const d = document.getElementById('screen').getContext('2d').getImageData(0, 240, 640, 1).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) n += d[i] === 85 && d[i + 1] === 85 && d[i + 2] === 85;
        return n;
      });
    await s.page.waitForFunction(() => document.getElementById('screen').height === 480);
    const early = await trail();
    await s.page.waitForFunction(
      (before) => {
        const d = document.getElementById('screen').getContext('2d').getImageData(0, 240, 640, 1).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) n += d[i] === 85 && d[i + 1] === 85 && d[i + 2] === 85;
        return n > before + 2;
      },
      { timeout: 30000 },
      early,
    );
    const later = await trail();
    assert.ok(later > early, `the trajectory grows during the flight (${early} pixels, then ${later})`);
    assert.notEqual(await s.page.evaluate(() => document.body.dataset.waiting), 'key', 'still flying');
    await s.type('x');
    await s.keyWait(480);
    await s.type('ab');
    await s.waitFor('ended');
    assert.deepEqual(s.errors, []);
  });

  test('Backspace edits the typed reply, and Polish letters reach the program in code page 852', async () => {
    const s = await open();
    await s.start('stopnie');
    await expectEndsAsNatively(s, 'stopnie', '7\b5\n\n');

    await s.page.click('#back');
    await s.start('gielda');
    await expectEndsAsNatively(s, 'gielda', WORKED_GAME.replace('A', 'Łódź').replace('B', 'Żółć').replace('C', 'Ęą'));
    assert.deepEqual(s.errors, []);
  });

  test('a program runs again from the page afresh, and Ctrl-C ends a run', async () => {
    const s = await open();
    await s.start('gielda');
    await expectEndsAsNatively(s, 'gielda', WORKED_GAME);
    // gielda never seeds its random source: a second run plays the same game
    // only if it starts from nothing.
    await s.page.click('#again');
    await expectEndsAsNatively(s, 'gielda', WORKED_GAME);

    await s.page.click('#again');
    await s.type('A\n');
    await s.press('c', ['Control']);
    await s.waitFor('ended');
    assert.match(await s.page.$eval('#ended-text', (e) => e.textContent), /przerwany/);
    assert.deepEqual(s.errors, []);
  });

  test('the last screen stays after the end until R or the button runs the program again', async () => {
    const s = await open();
    await s.start('gielda');
    await expectEndsAsNatively(s, 'gielda', WORKED_GAME);
    const last = await s.canvas();
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'screen', 'the keys still go to the screen');
    assert.match(await s.page.$eval('#again', (e) => e.textContent), /Uruchom ponownie \(R\)/);
    // An Enter held a little long, and any other key, end nothing more.
    await s.type('\n\n x');
    await s.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await s.state(), 'ended');
    assertSamePicture(await s.canvas(), last, 'the last screen');
    await s.type('r');
    await s.keyWait(400);
    assert.equal(await s.state(), 'running');
    await expectEndsAsNatively(s, 'gielda', WORKED_GAME);
    await s.press('R', ['Shift']);
    await s.keyWait(400);
    assert.equal(await s.state(), 'running');
    assert.deepEqual(s.errors, []);
  });

  test('a megabyte pasted is taken in slices with the page going on between them, and cut at 127 characters', async () => {
    const s = await open(PHONE);
    await s.page.tap('[data-program="staz"]');
    await s.keyWait(400);
    const pasted = '1'.repeat(1 << 20);
    // Timers and frames while the keys are taken: each tick notes how many
    // keys still wait.
    const seen = await s.page.evaluate(async (text) => {
      const ticks = [], frames = [];
      let done = false;
      const tick = () => {
        if (done) return;
        ticks.push(window.symulacje.keysWaiting());
        setTimeout(tick, 5);
      };
      const frame = () => {
        if (done) return;
        frames.push(window.symulacje.keysWaiting());
        requestAnimationFrame(frame);
      };
      const input = document.getElementById('typing');
      input.value = text;
      input.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
      tick();
      requestAnimationFrame(frame);
      while (window.symulacje.keysWaiting() > 0 || document.body.dataset.waiting !== 'key')
        await new Promise((resolve) => setTimeout(resolve, 20));
      done = true;
      return { ticks, frames };
    }, pasted);
    const during = (counts) => counts.filter((n) => n > 0 && n < pasted.length).length;
    assert.ok(during(seen.ticks) >= 3, `timers while the keys were taken: ${during(seen.ticks)}`);
    assert.ok(during(seen.frames) >= 3, `frames while the keys were taken: ${during(seen.frames)}`);
    assert.match(await s.page.$eval('#link', (e) => e.textContent), /ponad 4000 klawiszy/);
    assert.equal(await s.page.$eval('#link', (e) => e.getAttribute('aria-disabled')), 'true');
    await s.typeOnPhone('\n');
    await s.keyWait(400);
    await s.page.tap('#keyrow [data-key=" "]');
    await s.waitFor('ended');
    const native = runNative('staz', pasted + '\n ');
    assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'staz after the paste');
    assert.deepEqual(s.errors, []);
  });

  test('the page works opened from disk (file://)', async () => {
    const s = await openSite(suite.browser, pathToFileURL(path.join(site, 'index.html')).href);
    await s.start('staz');
    await expectEndsAsNatively(s, 'staz', '60\n\n');
    assert.deepEqual(s.errors, []);
  });
});
