// The page for everyone: a phone's own keyboard and the row of keys it
// lacks, the screen reader's log and the page's labels (an accessibility
// audit), links to the programs and the browser's back button, and the
// screen saved as a picture or copied as text.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { PHONE, launch, openSite } from './support/browser.mjs';
import { assertSamePicture } from './support/pictures.mjs';
import { decodePng } from './support/png.mjs';
import {
  lastSnapshot,
  renderedText,
  runNative,
  site,
  snapshotPicture,
  trimmedText,
} from './support/native.mjs';
import { serve } from './support/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const WORKED_GAME = 'A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n';
const VERDICT = 'Niestety grajac na gieldzie straciles 156.32 zlotych.';
const TWO_PROCESSORS = '2\n4\n30\n50\n40\n50\n';
const STRAIGHT_FALL = '320\n240\n1000000\n420\n240\n0\n1\n0\n1\n';

// Serious and critical findings of axe-core on the page as it stands.
async function audit(s, what) {
  await s.page.addScriptTag({ path: path.join(here, 'node_modules/axe-core/axe.min.js') });
  const violations = await s.page.evaluate(async () =>
    (await window.axe.run(document)).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
  );
  assert.deepEqual(violations, [], what);
}

describe('the page for everyone', () => {
  let browser, server, downloads;
  before(async () => {
    browser = await launch();
    server = await serve(site);
    downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'symulacje-downloads-'));
    await browser
      .defaultBrowserContext()
      .overridePermissions(server.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('on a phone the worked game is played through the system keyboard and the row of keys', async () => {
    const s = await openSite(browser, server.url + 'index.html', PHONE);
    await s.page.tap('[data-program="gielda"]');
    await s.keyWait(400);
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'typing', 'the system keyboard is asked for');
    assert.ok(await s.page.$eval('#keyrow', (e) => e.offsetHeight > 0), 'the row of keys shows');
    const width = await s.page.$eval('#screen', (e) => e.getBoundingClientRect().width);
    assert.ok(width > 0.85 * 390 && width <= 390, `the screen fills the width (${width} px)`);

    // A Polish letter as an input event; a word that autocorrect replaces;
    // a word that comes as a composition, as predictive input sends it.
    await s.typeOnPhone('Żuk\n100\n10\n');
    await s.typeOnPhone('Bx');
    await s.page.evaluate(() => {
      const input = document.getElementById('typing');
      input.value = 'B';
      input.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText', data: 'B' }));
    });
    await s.typeOnPhone('\n50\n20\n');
    await s.page.evaluate(() => {
      const input = document.getElementById('typing');
      input.dispatchEvent(new CompositionEvent('compositionstart'));
      input.value = 'C';
      input.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: 'C', isComposing: true }));
      input.dispatchEvent(new CompositionEvent('compositionend', { data: 'C' }));
    });
    await s.typeOnPhone('\n20\n30\n10\n1\n');
    await s.keyWait(400);
    await s.page.tap('#keyrow [data-key=" "]');
    await s.waitFor('ended');
    const keys = 'Żuk\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n ';
    const native = runNative('gielda', keys);
    assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'the last screen');

    // The log read to a screen reader: the lines, the answers, the verdict.
    const log = await s.page.$$eval('#spoken p', (ps) => ps.map((p) => p.textContent));
    assert.ok(log.includes('Wprowadz nazwe 1 firmy której akcje chcesz zakupic:'), 'a prompt, said at its key wait');
    assert.ok(log.includes('Żuk'), 'the answer, said once its line ends');
    assert.ok(log.includes(VERDICT), 'the verdict');
    assert.ok(!log.includes('Ż'), 'no key said alone');
    assert.deepEqual(s.errors, []);
  });

  test("the row's F1 ends both of orbita's key waits", async () => {
    const s = await openSite(browser, server.url + 'index.html#orbita', PHONE);
    await s.keyWait(480);
    await s.typeOnPhone(STRAIGHT_FALL);
    await s.keyWait(480);
    await s.page.waitForFunction(() => document.getElementById('spoken').textContent.includes('Ekran graficzny'));
    await s.page.tap('#keyrow [data-key="F1"]');
    await s.waitFor('ended');
    assert.deepEqual(s.errors, []);
  });

  test("orbita's dialogue on the surface is said line by line as a text program's, and each new picture once", async () => {
    const s = await openSite(browser, server.url + 'index.html');
    await s.start('orbita');
    await s.keyWait(480);
    await s.type(STRAIGHT_FALL);
    // The flight over, at its key wait: the dialogue is cleared from the surface.
    await s.page.waitForFunction(
      () => document.body.dataset.waiting === 'key' && !document.getElementById('screen-text').textContent.includes('krok'),
    );
    await s.type('ab');
    await s.waitFor('ended');
    const log = await s.page.$$eval('#spoken p', (ps) => ps.map((p) => p.textContent));
    // prettier-ignore
    assert.deepEqual(log, [
      'Parametry planety', 'Ekran graficzny.', 'x=', '320', 'y=', '240', 'masa=', '1000000',
      'Parametry statku', 'x=', '420', 'y=', '240', 'kat=', '0', 'masa=', '1', 'v=', '0',
      'krok symulacji=', '1',
      'Ekran graficzny.',
      'Program zakończył pracę.',
    ]);
    assert.deepEqual(s.errors, []);
  });

  test('the screen fits a narrow window, text and graphics, down to 320 px, with nothing off the page', async () => {
    for (const width of [600, 500, 320]) {
      for (const viewport of [{ width, height: 800, deviceScaleFactor: 1 }, { ...PHONE, width, height: 700 }]) {
        const s = await openSite(browser, server.url + 'index.html#harmonogram', viewport);
        const within = async (what) => {
          const { left, right, page, room } = await s.page.evaluate(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return {
              left: r.left,
              right: r.right,
              page: document.documentElement.scrollWidth,
              room: document.documentElement.clientWidth,
            };
          });
          const where = `${what} in ${width} px${viewport.hasTouch ? ' on a phone' : ''}`;
          assert.ok(left >= 0 && right <= room + 0.5, `${where}: the screen from ${left} to ${right} px`);
          assert.ok(page <= room, `${where}: the page is ${page} px wide`);
        };
        await s.keyWait(400);
        await within('the text screen');
        await s.type(TWO_PROCESSORS);
        await s.keyWait(480);
        await within('the chart');
        await s.page.close();
      }
    }
  });

  test('the page says how to leave the screen, and Shift-Tab does', async () => {
    const s = await openSite(browser, server.url + 'index.html');
    await s.start('stopnie');
    await s.keyWait(400);
    const hint = await s.page.$eval('#hint', (e) => {
      const r = e.getBoundingClientRect();
      return { text: e.textContent, shown: r.height > 0 && r.bottom <= window.innerHeight };
    });
    assert.ok(hint.shown, 'the hint is in view');
    assert.match(hint.text, /Shift\+Tab/);
    assert.match(await s.page.$eval('#screen', (e) => e.getAttribute('aria-describedby')), /\bhint\b/);
    await s.press('Tab', ['Shift']);
    assert.equal(await s.page.evaluate(() => document.activeElement.tagName), 'BUTTON');
    assert.deepEqual(s.errors, []);
  });

  test('after saving or copying, the keys go to the screen again, not to the button', async () => {
    const s = await openSite(browser, server.url + 'index.html');
    const session = await s.page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await s.start('stopnie');
    await s.keyWait(400);
    await s.page.click('#copy');
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'screen', 'after copying');
    await s.type('4');
    await s.page.click('#save');
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'screen', 'after saving');
    // A space or Enter that pressed the button again would not reach the program.
    await s.type('\n ');
    await s.waitFor('ended');
    const native = runNative('stopnie', '4\n ');
    assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'the last screen');
    assert.deepEqual(s.errors, []);
  });

  test('text pasted on the screen with Ctrl-V is typed into the program, a line break as Enter', async () => {
    const s = await openSite(browser, server.url + 'index.html');
    await s.start('stopnie');
    await s.keyWait(400);
    await s.page.evaluate(() => navigator.clipboard.writeText('3\r\n'));
    await s.page.keyboard.down('Control');
    await s.page.keyboard.press('KeyV', { commands: ['paste'] });
    await s.page.keyboard.up('Control');
    await s.page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('dost'));
    await s.type(' ');
    await s.waitFor('ended');
    const native = runNative('stopnie', '3\n ');
    assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), 'the last screen');
    assert.deepEqual(s.errors, []);
  });

  test('a malformed link shows the list', async () => {
    for (const hash of ['#%E2%82%AC%ZZ', '#%', '#nic']) {
      const s = await openSite(browser, server.url + 'index.html' + hash);
      await s.waitFor('list');
      assert.equal(await s.page.$eval('#list', (e) => e.hidden), false, hash);
      assert.deepEqual(s.errors, [], hash);
      await s.page.close();
    }
  });

  test('the page, a running program and its end pass an accessibility audit, on a desktop and on a phone', async () => {
    for (const viewport of [undefined, PHONE]) {
      const s = await openSite(browser, server.url + 'index.html', viewport);
      await audit(s, 'the list');
      await s.start('stopnie');
      await s.keyWait(400);
      await audit(s, 'a program at its prompt');
      await s.type('5\n\n');
      await s.waitFor('ended');
      await audit(s, 'a program ended');
      await s.page.close();
    }
  });

  test('a link opens its program, back returns to the list, forward to the program, with no reload', async () => {
    const s = await openSite(browser, server.url + 'index.html#harmonogram');
    await s.keyWait(400);
    assert.equal(await s.page.evaluate(() => document.body.dataset.program), 'harmonogram');
    await s.page.evaluate(() => (window.same_page = true));
    await s.page.goBack();
    await s.waitFor('list');
    assert.equal(await s.page.evaluate(() => location.hash), '');
    await s.page.goForward();
    await s.keyWait(400);
    assert.equal(await s.page.evaluate(() => document.body.dataset.program), 'harmonogram');
    // From the list, the page's own back button goes back in the history.
    await s.page.click('#back');
    await s.waitFor('list');
    await s.page.click('[data-program="staz"]');
    await s.keyWait(400);
    await s.page.goBack();
    await s.waitFor('list');
    assert.equal(await s.page.evaluate(() => window.same_page), true, 'the page was never loaded again');
    assert.deepEqual(s.errors, []);
  });

  test('the screen saved as a picture and copied as text is what the native program shows', async () => {
    const s = await openSite(browser, server.url + 'index.html');
    const session = await s.page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const saved = async (name) => {
      const file = path.join(downloads, name + '.png');
      fs.rmSync(file, { force: true });
      await s.page.click('#save');
      for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((resolve) => setTimeout(resolve, 25));
      return decodePng(fs.readFileSync(file));
    };

    await s.start('harmonogram');
    await s.type(TWO_PROCESSORS);
    await s.keyWait(480);
    const chart = runNative('harmonogram', TWO_PROCESSORS + '\n');
    assertSamePicture(await saved('harmonogram'), snapshotPicture(chart.dir, 2), 'the chart saved');
    const described = await s.page.$eval('#screen-text', (e) => e.textContent);
    assert.match(described, /czas zakonczenia wszystkich zadan = 90 s/, 'the chart described by its texts');

    await s.page.click('#back');
    await s.start('gielda');
    await s.type(WORKED_GAME);
    await s.waitFor('ended');
    const game = runNative('gielda', WORKED_GAME);
    const last = lastSnapshot(game.dir);
    assertSamePicture(await saved('gielda'), renderedText(game.dir, last), 'the text screen saved');
    await s.page.click('#copy');
    await s.page.waitForFunction(() => document.getElementById('toolbar-status').textContent !== '');
    const copied = await s.page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, trimmedText(game.dir, last));
    assert.deepEqual(s.errors, []);
  });
});
