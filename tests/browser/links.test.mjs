// Links to a run: the keys a run took (and kursy's clock readings) in the
// page's address, replayed exactly to the same screen, made in the middle
// of a run or at its end; the browser's forward button going back to a
// run left; a link edited so that it no longer fits its run ending as a
// native run whose input ended.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserAndSite, openSite } from './support/browser.mjs';
import { lastSnapshot, renderedText, runNative, snapshotPicture } from './support/native.mjs';
import { assertSamePicture } from './support/pictures.mjs';

const KURSY_GAME = '100\n10\n50\n20\n20\n30\n5\n1\n';
const CLOCK = 1700000000;
const ORBIT = '320\n240\n1000000\n420\n240\n90\n1\n7.746\n0.01\n';
const SLOW_FALL = '320\n240\n1000000\n620\n240\n0\n1\n0\n0.0000057220458984375\n';
const WORKED_GAME = 'A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n';

// A text screen at a key wait: the same picture but for the blinking
// cursor, which may be in either phase, so differences must all lie in one
// character cell.
function assertSameTextScreen(actual, expected, what) {
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`, `${what}: size`);
  const cells = new Set();
  for (let i = 0; i < actual.width * actual.height; i++)
    if (actual.rgb.compare(expected.rgb, i * 3, i * 3 + 3, i * 3, i * 3 + 3) !== 0)
      cells.add(`${Math.floor((i % actual.width) / 8)},${Math.floor(i / actual.width / 16)}`);
  assert.ok(cells.size <= 1, `${what}: ${cells.size} character cells differ (${[...cells].slice(0, 5).join(' ')})`);
}

// The page's clock stopped at `seconds`, for kursy's draws.
async function stopClock(s, seconds) {
  await s.page.evaluateOnNewDocument((ms) => {
    Date.now = () => ms;
  }, seconds * 1000);
}

// The link the page gives for the run as it stands.
async function linkOf(s) {
  await s.page.click('#link');
  await s.page.waitForSelector('#run-link');
  return s.page.$eval('#run-link', (a) => a.href);
}

describe('links to a run', () => {
  const suite = browserAndSite();

  // A page opened at `url` with its clock at `seconds`.
  async function openAt(url, seconds = CLOCK) {
    const s = await openSite(suite.browser, 'about:blank');
    await stopClock(s, seconds);
    await s.page.goto(url);
    return s;
  }

  test("kursy's link in the middle of the game and at its end replays it with its clock readings", async () => {
    const s = await openAt(suite.server.url + 'index.html#kursy');
    await s.keyWait(400);
    await s.type(KURSY_GAME);
    await s.keyWait(400);
    const middle = await linkOf(s);
    await s.type(' ');
    await s.keyWait(400);
    await s.type(' ');
    await s.waitFor('ended');
    const end = await linkOf(s);
    assert.match(middle, /#kursy:100~10~50~20~20~30~5~1~\$1700000000;=+$/, 'the keys, then 12 readings of one second');
    assert.equal(end, middle + '__');

    const native = runNative('kursy', KURSY_GAME + '  ', { SYMULACJE_CLOCK: String(CLOCK) });
    assert.equal(native.status, 0, native.err);
    // Opened on another day: the draws are the link's.
    const later = await openAt(middle, CLOCK + 86400);
    await later.keyWait(400);
    assertSameTextScreen(await later.canvas(), renderedText(native.dir, 1), 'the middle of the game');
    await later.type(' ');
    await later.keyWait(400);
    assertSameTextScreen(await later.canvas(), renderedText(native.dir, 2), 'its verdict');
    // Keys typed after the link are the run's own, and its link has them.
    await later.type(' ');
    await later.waitFor('ended');
    assert.equal(await linkOf(later), end);

    const ended = await openAt(end, CLOCK + 86400);
    await ended.waitFor('ended');
    assertSamePicture(await ended.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'the end');
    for (const page of [s, later, ended]) assert.deepEqual(page.errors, []);
  });

  test("orbita's flight stopped at a check replays to the same pass", async () => {
    // A key typed ahead stops the flight at its first check, as natively.
    const s = await openAt(suite.server.url + 'index.html#orbita');
    await s.keyWait(480);
    await s.type(ORBIT.slice(0, -1));
    await s.typeAtOnce('\nx');
    await s.keyWait(480);
    const first = await linkOf(s);
    assert.ok(first.endsWith('~(1)x'), first);
    const native = runNative('orbita', ORBIT + 'xab');
    const replayed = await openAt(first);
    await replayed.keyWait(480);
    assertSamePicture(await replayed.canvas(), snapshotPicture(native.dir, 3), 'stopped at the first check');

    // A key typed during a long flight, at a check far into it.
    const live = await openAt(suite.server.url + 'index.html#orbita');
    await live.keyWait(480);
    await live.type(SLOW_FALL);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await live.type('x');
    await live.keyWait(480);
    const late = await linkOf(live);
    const check = Number(/~\((\d+)\)x$/.exec(late)[1]);
    assert.ok(check > 1, late);
    const flown = await live.canvas();
    const again = await openAt(late);
    await again.keyWait(480, 120000);
    assertSamePicture(await again.canvas(), flown, `stopped at check ${check}`);
    for (const page of [s, replayed, live, again]) assert.deepEqual(page.errors, []);
  });

  test('forward after back goes on with the run where it was left', async () => {
    const s = await openAt(suite.server.url + 'index.html');
    await s.start('gielda');
    const half = WORKED_GAME.slice(0, WORKED_GAME.indexOf('C'));
    await s.type(half);
    await s.keyWait(400);
    const left = await s.page.$eval('#screen-text', (e) => e.textContent);
    await s.page.goBack();
    await s.waitFor('list');
    await s.page.goForward();
    await s.keyWait(400);
    assert.equal(await s.page.$eval('#screen-text', (e) => e.textContent), left);
    await s.type(WORKED_GAME.slice(half.length));
    await s.waitFor('ended');
    const native = runNative('gielda', WORKED_GAME);
    assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'the game played on');
    // And once more, from its end.
    await s.page.goBack();
    await s.waitFor('list');
    await s.page.goForward();
    await s.waitFor('ended');
    assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'the ended game');
    assert.deepEqual(s.errors, []);
  });

  test('a link edited so that it no longer fits its run ends as the native run whose input ends there', async () => {
    const cases = [
      // A key taken at a check where the program waits for a line: the
      // prompt asks again forever, status 1 and its message.
      { program: 'harmonogram', link: '2~(5)4~', input: '2\n', status: 1 },
      // More days than the readings: the input ends where the clock is read
      // in place of the first key.
      { program: 'kursy', link: '100~10~50~20~20~30~8~1~$1700000000;' + '='.repeat(11) + '__', input: '100\n10\n50\n20\n20\n30\n8\n1\n', status: 0 },
      // Something that is no key: the keys before it are all there is.
      { program: 'stopnie', link: '4?~_', input: '4', status: 0 },
      { program: 'staz', link: '6/0~_', input: '6', status: 0 },
    ];
    for (const c of cases) {
      const s = await openAt(suite.server.url + `index.html#${c.program}:${c.link}`);
      await s.waitFor('ended');
      const native = runNative(c.program, c.input, { SYMULACJE_CLOCK: String(CLOCK) });
      assert.equal(native.status, c.status, native.err);
      assert.equal(await s.page.evaluate(() => document.body.dataset.status), String(c.status), c.link);
      assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), c.link);
      // The reason, as the native program says it.
      assert.equal(await s.page.$eval('#ended-reason', (e) => e.textContent), native.err.trim(), c.link);
      assert.deepEqual(s.errors, [], c.link);
      await s.page.close();
    }
  });
});
