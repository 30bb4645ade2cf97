// The picture of the page on a phone in the README (docs/phone.png): the
// worked gielda game played through the phone's keyboard to its verdict,
// the program's last screen and the row of keys under it.
//   node tests/browser/phone-screenshot.mjs [OUT.png]
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PHONE, launch, openSite } from './support/browser.mjs';
import { site } from './support/native.mjs';
import { serve } from './support/server.mjs';

const out = process.argv[2] || path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../docs/phone.png');
const browser = await launch();
const server = await serve(site);
try {
  const s = await openSite(browser, server.url + 'index.html#gielda', PHONE);
  await s.page.waitForFunction(() => document.body.dataset.waiting === 'key');
  await s.typeOnPhone('Żuk\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n');
  await s.page.waitForFunction(() => document.getElementById('spoken').textContent.includes('zlotych'));
  // A picture of the page, not of the system keyboard, which is no part of it.
  await s.page.evaluate(() => document.activeElement.blur());
  const height = await s.page.$eval('#run', (e) => Math.ceil(e.getBoundingClientRect().bottom) + 8);
  await s.page.screenshot({ path: out, clip: { x: 0, y: 0, width: PHONE.width, height } });
  console.log(out);
} finally {
  await browser.close();
  await server.close();
}
