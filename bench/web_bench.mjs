// The page's own figures for `make bench`: how long the page takes from a key event to the
// changed cells being in the page, and to the frame that shows them, against one animation
// frame measured in the same run; and what the page in one file weighs.
//
// Usage: POSTMACHINE_WEB_DIR=build-web node bench/web_bench.mjs
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import { openAtIntro, startBrowser, webDir } from '../tests/web/support/browser.mjs';

const KEYS = 60;
const FRAMES = 120;
const ONE_FILE = path.join(webDir, 'postmachine.html');

// Nearest rank, as the terminal's figures.
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil((p / 100) * sorted.length) - 1)];
}

// Stamps every key event and, once the program has drawn what the key changed and waits
// again, the time then and at the start of the next frame.
function watchKeys() {
  window.benchLog = [];
  let pending = null;
  document.addEventListener('keydown', (event) => { pending = { at: event.timeStamp, drawn: 0 }; }, true);
  const page = window.PostMachinePage;
  const drawCell = page.drawCell, wait = page.wait;
  page.drawCell = (...args) => {
    drawCell(...args);
    if (pending) ++pending.drawn;
  };
  page.wait = (...args) => {
    if (pending && pending.drawn > 0) {
      const done = pending;
      pending = null;
      done.drawnAt = performance.now();
      requestAnimationFrame(() => {
        done.frameAt = performance.now();
        window.benchLog.push(done);
      });
    }
    return wait(...args);
  };
}

// The intervals between animation frames while nothing happens: the floor of any change
// a page shows.
function frameIntervals(count) {
  return new Promise((resolve) => {
    const times = [];
    const next = (t) => {
      times.push(t);
      if (times.length > count) resolve(times.slice(1).map((v, i) => v - times[i]));
      else requestAnimationFrame(next);
    };
    requestAnimationFrame(next);
  });
}

async function pressAll(program, keys) {
  for (const key of keys) {
    const before = await program.page.evaluate(() => window.benchLog.length);
    await program.press(key);
    await program.page.waitForFunction((n) => window.benchLog.length > n, before);
  }
  const log = await program.page.evaluate(() => window.benchLog.splice(0));
  return {
    drawn: log.map((entry) => entry.drawnAt - entry.at),
    frame: log.map((entry) => entry.frameAt - entry.at),
  };
}

const alternate = (a, b) => Array.from({ length: KEYS }, (_, i) => (i % 2 ? b : a));

async function measure() {
  // The page's real clock: the figures are what a user meets.
  const env = await startBrowser({ clockScale: 1 });
  const program = await openAtIntro(env, {
    url: pathToFileURL(ONE_FILE).href, viewport: { width: 1366, height: 768 },
  });
  await program.page.evaluate(watchKeys);
  const frames = await program.page.evaluate(frameIntervals, FRAMES);
  await program.press('Esc');
  await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
  await program.page.waitForTimeout(100);
  await program.page.evaluate(() => window.benchLog.splice(0));
  const pointer = await pressAll(program, alternate('Down', 'Up'));
  await program.press('Enter');
  await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
  await program.press('Down', 'Enter');
  await program.waitForText('Поставить метку');
  // Marks on the tape, for a step of the head to change cells: the head stays in the
  // middle and the tape moves under it.
  await program.press('Down', 'Right', 'Down', 'Right', 'Down');
  await program.waitForRow(3,
      '│    │    │    │    │    │ v  │ v  │ v  │    │    │    │    │    │    │    │   │');
  await program.page.waitForTimeout(100);
  await program.page.evaluate(() => window.benchLog.splice(0));
  const editor = await pressAll(program, alternate('Right', 'Left'));
  await env.close();
  return { frames, pointer, editor };
}

function weight() {
  const page = readFileSync(ONE_FILE);
  return {
    raw: page.length,
    gzip: gzipSync(page, { level: 9 }).length,
    brotli: brotliCompressSync(page, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}

const ms = (v) => v.toFixed(1);
const pair = (values) => `${ms(percentile(values, 50))} / ${ms(percentile(values, 95))} ms`;

const { frames, pointer, editor } = await measure();
const frame = percentile(frames, 50);
const bytes = weight();
const rows = [
  ['Figure', 'Measured', 'Reference'],
  ['page: one animation frame, median / p95', pair(frames), `${FRAMES} frames`],
  [`page: Down/Up in the main menu, key to cells drawn (${pointer.drawn.length})`, pair(pointer.drawn), `${ms(frame)} ms (a frame)`],
  [`page: Down/Up in the main menu, key to next frame (${pointer.frame.length})`, pair(pointer.frame), `${ms(frame)} ms (a frame)`],
  [`page: Right/Left in the editor, key to cells drawn (${editor.drawn.length})`, pair(editor.drawn), `${ms(frame)} ms (a frame)`],
  [`page: Right/Left in the editor, key to next frame (${editor.frame.length})`, pair(editor.frame), `${ms(frame)} ms (a frame)`],
  ['page in one file (postmachine.html)', `${bytes.raw} B`, '-'],
  ['  compressed: gzip -9 / brotli 11', `${bytes.gzip} / ${bytes.brotli} B`, '-'],
];
const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)));
const line = (r) => '| ' + r.map((v, c) => v.padEnd(widths[c])).join(' | ') + ' |';
console.log(line(rows[0]));
console.log('|' + widths.map((w) => '-'.repeat(w + 2)).join('|') + '|');
for (const r of rows.slice(1)) console.log(line(r));
