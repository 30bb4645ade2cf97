// The native programs as the yardstick: the same keys run headless, their
// snapshots, and a text snapshot drawn by the shared text picture
// (render_text_snapshot), all from the native build.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { decodePng } from './png.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const nativeBin = process.env.SYMULACJE_NATIVE_BIN || path.join(top, 'build/bin');
export const site = process.env.SYMULACJE_SITE || path.join(top, 'build-web/site');

function need(file, what) {
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: ${what}`);
}

// Runs `program` natively with `input` on standard input and `env` added
// to its environment; the snapshots are in `dir`.
export function runNative(program, input, env = {}) {
  const binary = path.join(nativeBin, program);
  need(binary, 'build the native programs first (cmake --build build), or set SYMULACJE_NATIVE_BIN');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `symulacje-browser-${program}-`));
  const run = spawnSync(binary, [], {
    input,
    env: { ...process.env, SYMULACJE_DEVICE: 'headless', SYMULACJE_SNAPSHOTS: dir, ...env },
    timeout: 60000,
  });
  if (run.error) throw run.error;
  return { status: run.status, out: run.stdout.toString(), err: run.stderr.toString(), dir };
}

const name = (n) => String(n).padStart(3, '0');

// The last snapshot's number.
export function lastSnapshot(dir) {
  return Math.max(...fs.readdirSync(dir).map((f) => parseInt(f, 10)).filter((n) => n > 0));
}

export function snapshotPicture(dir, n) {
  return decodePng(fs.readFileSync(path.join(dir, name(n) + '.png')));
}

export function snapshotText(dir, n) {
  return fs.readFileSync(path.join(dir, name(n) + '.txt'), 'utf8');
}

// The text snapshot as the window and the page draw it, without a cursor.
export function renderedText(dir, n) {
  const tool = path.join(nativeBin, 'render_text_snapshot');
  need(tool, 'build the native tests first (it is a test tool)');
  const out = path.join(dir, name(n) + '-rendered.png');
  const run = spawnSync(tool, [path.join(dir, name(n)), out]);
  if (run.status !== 0) throw new Error(`render_text_snapshot failed: ${run.stderr}`);
  return decodePng(fs.readFileSync(out));
}

// A text snapshot as the page copies it: each line without its trailing
// blanks, no blank lines at the end.
export function trimmedText(dir, n) {
  const lines = snapshotText(dir, n).split('\n').map((l) => l.replace(/ +$/, ''));
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines.length ? lines.join('\n') + '\n' : '';
}
