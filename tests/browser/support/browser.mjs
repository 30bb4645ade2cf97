// Debian's chromium, headless, driven by puppeteer-core, and the page's
// controls and canvas as a test sees them.
import fs from 'node:fs';
import path from 'node:path';

import { after, before } from 'node:test';

import puppeteer from 'puppeteer-core';

import { site } from './native.mjs';
import { serve } from './server.mjs';

// The browser: SYMULACJE_CHROMIUM, or the first of the usual names on PATH.
export function chromiumPath() {
  if (process.env.SYMULACJE_CHROMIUM) return process.env.SYMULACJE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter))
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
      if (dir && fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH (Debian package chromium), and SYMULACJE_CHROMIUM is not set');
}

// `extra`: more of chromium's switches.
export async function launch(extra = []) {
  const args = [
    ...extra,
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // Screenshots in the page's own colours, with no display profile between.
    '--force-color-profile=srgb',
  ];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// For the suite it is called in: a browser launched with `args`, and the
// built site served, as `.browser` and `.server` of what it returns.
export function browserAndSite(args = []) {
  const suite = {};
  before(async () => {
    suite.browser = await launch(args);
    suite.server = await serve(site);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}

// One tab on the site, with every error the page raises kept for the test.
// A phone held upright: a small screen, touch and no keyboard.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// `browser`: the browser, or one of its contexts (a profile of its own).
export async function openSite(browser, url, viewport = { width: 1280, height: 900, deviceScaleFactor: 1 }) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.setViewport(viewport);
  await page.goto(url);
  const session = await page.createCDPSession();
  return new SitePage(page, session, errors);
}

class SitePage {
  constructor(page, session, errors) {
    this.page = page;
    this.session = session;
    this.errors = errors;
  }

  state() {
    return this.page.evaluate(() => document.body.dataset.state);
  }

  async waitFor(state, timeout = 30000) {
    await this.page.waitForFunction((s) => document.body.dataset.state === s, { timeout }, state);
  }

  // The program waits for a key, showing a screen `height` pixels high
  // (400 the text screen, 480 the graphics surface).
  async keyWait(height, timeout = 60000) {
    await this.page.waitForFunction(
      (h) => document.body.dataset.waiting === 'key' && document.getElementById('screen').height === h,
      { timeout },
      height,
    );
  }

  async start(program) {
    await this.page.click(`[data-program="${program}"]`);
    await this.page.waitForFunction(() => ['running', 'ended'].includes(document.body.dataset.state));
  }

  // Keys as a keyboard types them, one by one: "\n" is Enter, "\b"
  // Backspace; a character outside the US layout comes as a Polish
  // keyboard sends it, a key press naming that character.
  async type(text) {
    for (const c of text) {
      if (c === '\n') await this.page.keyboard.press('Enter');
      else if (c === '\b') await this.page.keyboard.press('Backspace');
      else if (c >= ' ' && c <= '~') await this.page.keyboard.type(c);
      else {
        await this.session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: c, text: c, unmodifiedText: c });
        await this.session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: c });
      }
    }
  }

  // Keys that reach the page in one go, before the program can act on the
  // first: as scripted input is all there natively. They are dispatched
  // from inside the page, as the browser dispatches typed keys.
  async typeAtOnce(text) {
    await this.page.evaluate((keys) => {
      for (const key of keys) document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    }, [...text].map((c) => (c === '\n' ? 'Enter' : c)));
  }

  // Text as a phone's system keyboard sends it into the page's hidden
  // input: input events, no key presses.
  async typeOnPhone(text) {
    for (const c of text) {
      if (c === '\n') await this.page.tap('#keyrow [data-key="Enter"]');
      else await this.page.keyboard.sendCharacter(c);
    }
  }

  async press(key, modifiers = []) {
    for (const m of modifiers) await this.page.keyboard.down(m);
    await this.page.keyboard.press(key);
    for (const m of modifiers.reverse()) await this.page.keyboard.up(m);
  }

  // The canvas at one canvas pixel a screen pixel: RGB bytes.
  async canvas() {
    const { width, height, data } = await this.page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < rgba.length; i += 4) binary += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      return { width: canvas.width, height: canvas.height, data: btoa(binary) };
    });
    return { width, height, rgb: Buffer.from(data, 'base64') };
  }

  // What the screen shows of the canvas, scaled as the page scales it.
  async screenshotCanvas() {
    const element = await this.page.$('#screen');
    return element.screenshot({ type: 'png' });
  }
}
