// The page as an app: installable, kept by its service worker for use
// without a network after one visit, replaced whole by a new build at the
// next visit; and as before where no service worker may run (plain HTTP).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { browserAndSite, launch, openSite } from './support/browser.mjs';
import { lastSnapshot, renderedText, runNative, site } from './support/native.mjs';
import { assertSamePicture } from './support/pictures.mjs';
import { serve } from './support/server.mjs';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');

// A copy of the built site of its own, to change and to stop serving.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'symulacje-site-'));
  fs.cpSync(site, dir, { recursive: true });
  return dir;
}

// The site's service worker written again, as the build writes it.
function writeServiceWorker(dir) {
  const run = spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${web}/service_worker.js`, '-P', `${web}/service_worker.cmake`]);
  assert.equal(run.status, 0, String(run.stderr));
  return cacheOf(dir);
}

// The name of the cache the site's service worker keeps it in.
function cacheOf(dir) {
  return /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
}

// The page's service worker has taken over, with its cache (and only it) whole.
async function keptAs(s, cache) {
  await s.page.waitForFunction(
    async (name) => {
      const registration = await navigator.serviceWorker.ready;
      const names = await caches.keys();
      return registration.active && navigator.serviceWorker.controller && names.length === 1 && names[0] === name;
    },
    { timeout: 30000, polling: 100 },
    cache,
  );
}

async function playsAsNatively(s, program, keys) {
  await s.start(program);
  await s.type(keys);
  await s.waitFor('ended');
  const native = runNative(program, keys);
  assertSamePicture(await s.canvas(), renderedText(native.dir, lastSnapshot(native.dir)), program);
}

describe('the page as an app', () => {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
  });

  test('Chromium finds it installable: manifest, icons and service worker', async () => {
    const server = await serve(site);
    try {
      // In the browser's own profile: nothing installs from a private one.
      const s = await openSite(browser, server.url + 'index.html');
      await keptAs(s, cacheOf(site));
      const { installabilityErrors } = await s.session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await s.session.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const icons = JSON.parse(manifest.data).icons;
      for (const icon of icons) {
        const response = await s.page.evaluate((src) => fetch(src).then((r) => [r.status, r.headers.get('content-type')]), icon.src);
        assert.deepEqual(response, [200, icon.type], icon.src);
      }
      assert.deepEqual(s.errors, []);
    } finally {
      await server.close();
    }
  });

  test('after one visit the list and the programs load and run with no network', async () => {
    const dir = siteCopy();
    const server = await serve(dir);
    const context = await browser.createBrowserContext();
    try {
      const first = await openSite(context, server.url + 'index.html');
      await keptAs(first, cacheOf(dir));
      await first.page.close();
      await server.close();
      fs.rmSync(dir, { recursive: true, force: true });

      const s = await openSite(context, 'about:blank');
      await s.page.setOfflineMode(true);
      await s.page.goto(server.url + 'index.html');
      await s.waitFor('list');
      await playsAsNatively(s, 'stopnie', '4\n\n');
      await s.page.click('#back');
      await playsAsNatively(s, 'harmonogram', '2\n4\n30\n50\n40\n50\n\n');
      // A link to a program, and the site's own address without the page's name.
      for (const address of ['index.html#staz', '']) {
        const other = await openSite(context, 'about:blank');
        await other.page.setOfflineMode(true);
        await other.page.goto(server.url + address);
        if (address) await other.keyWait(400);
        else await other.waitFor('list');
        assert.deepEqual(other.errors, [], address);
      }
      assert.deepEqual(s.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('a new build of the site is what a reload shows, and then what is kept', async () => {
    const dir = siteCopy();
    const server = await serve(dir);
    const context = await browser.createBrowserContext();
    try {
      const s = await openSite(context, server.url + 'index.html');
      const old = cacheOf(dir);
      await keptAs(s, old);
      const page = path.join(dir, 'index.html');
      fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<h1 id="list-title">Symulacje</h1>', '<h1 id="list-title">Symulacje, wydanie 2</h1>'));
      const rebuilt = writeServiceWorker(dir);
      assert.notEqual(rebuilt, old, 'a changed page names a new cache');

      await s.page.reload();
      const title = () => s.page.$eval('#list-title', (e) => e.textContent);
      assert.equal(await title(), 'Symulacje, wydanie 2');
      await keptAs(s, rebuilt);
      await server.close();
      await s.page.setOfflineMode(true);
      await s.page.reload();
      assert.equal(await title(), 'Symulacje, wydanie 2', 'offline, the new build');
      await playsAsNatively(s, 'stopnie', '5\n\n');
      assert.deepEqual(s.errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });
});

// Where a page is served over plain HTTP from another machine, the browser
// runs no service worker: the page works as ever, without one.
describe('the page over plain HTTP', () => {
  const suite = browserAndSite(['--host-resolver-rules=MAP symulacje.test 127.0.0.1']);

  test('works as before, without a service worker or a manifest', async () => {
    const s = await openSite(suite.browser, `http://symulacje.test:${suite.server.port}/index.html`);
    assert.equal(await s.page.evaluate(() => window.isSecureContext), false);
    await playsAsNatively(s, 'staz', '60\n\n');
    assert.equal(await s.page.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
    assert.deepEqual(s.errors, []);
  });
});
