// The page's own figures for `make bench`: how long the page takes from a key event to the
// changed cells being in the page, and to the frame that shows them, against one animation
// frame measured in the same run; how long whole new screens and the opening sweep take in the
// grid's bitmap font and, as the reference, in the system's font, at the CPU's speed and
// slowed four times; how long it takes to refuse a link whose catalogue
// inflates past the reader's 1 MiB, up to 1 GiB; and what the page in one file weighs.
//
// Usage: POSTMACHINE_WEB_DIR=build-web node bench/web_bench.mjs
// With POSTMACHINE_BENCH_QUICK=1 every measurement runs a few times only: `make test` runs it
// so, to know the benchmark still works; its figures then mean nothing. Whatever goes wrong
// (a wait that never ends, the page saying something else) throws, and node exits non-zero.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, createDeflateRaw, gzipSync } from 'node:zlib';

import { openAtIntro, startBrowser, webDir } from '../tests/web/support/browser.mjs';

const QUICK = process.env.POSTMACHINE_BENCH_QUICK === '1';
const KEYS = QUICK ? 4 : 60;
const REFUSALS = QUICK ? 1 : 10;
const MIB = 1 << 20;
const FRAMES = QUICK ? 10 : 120;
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
  const drawCells = page.drawCells, wait = page.wait;
  page.drawCells = (changes) => {
    drawCells(changes);
    if (pending) pending.drawn += changes.length / 3;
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

// Whole new screens and the opening sweep, drawn in the bitmap font or (`vector`) in the
// system's font with fillText, the drawing the page had before and keeps for windows too small
// for the bitmap font, at the CPU's own speed or slowed `throttle` times (chromium's CPU
// throttling, as a slow phone or laptop): the sweep from its first cell to the frame after the
// introduction's first wait for a key (80 columns with a 10 ms pause after each: 0.8 s at the
// least), and key to next frame for the introduction to the main menu (ESC, once per load),
// the main menu to its help (F1) and the help back to the menu (ESC).
const LOADS = QUICK ? 1 : 5;
const HELP_ROUNDS = QUICK ? 2 : 12;

// Put in before the page's scripts: the font to draw with, and the stamps of watchKeys() and
// of the sweep, on PostMachinePage as screen.js sets it.
function stampScreens(vector) {
  window.postmachineVectorFont = vector;
  window.benchLog = [];
  window.benchSweep = {};
  let page = null;
  Object.defineProperty(window, 'PostMachinePage', {
    configurable: true,
    get: () => page,
    set(value) {
      page = value;
      let pending = null;
      document.addEventListener('keydown', (event) => { pending = { at: event.timeStamp, drawn: 0 }; }, true);
      const drawCells = value.drawCells, wait = value.wait;
      value.drawCells = (changes) => {
        if (window.benchSweep.start === undefined) window.benchSweep.start = performance.now();
        drawCells(changes);
        if (pending) pending.drawn += changes.length / 3;
      };
      value.wait = (ms, untilKey, resolve) => {
        if (untilKey && window.benchSweep.start !== undefined && window.benchSweep.drawnAt === undefined) {
          window.benchSweep.drawnAt = performance.now();
          requestAnimationFrame(() => { window.benchSweep.frameAt = performance.now(); });
        }
        if (pending && pending.drawn > 0) {
          const done = pending;
          pending = null;
          done.drawnAt = performance.now();
          requestAnimationFrame(() => {
            done.frameAt = performance.now();
            window.benchLog.push(done);
          });
        }
        return wait(ms, untilKey, resolve);
      };
    },
  });
}

async function measureScreens(vector, throttle) {
  const env = await startBrowser({ clockScale: 1 });
  const sweep = [], intro = [], help = [], back = [];
  let font = '';
  for (let load = 0; load < LOADS; ++load) {
    const program = await env.open({
      url: pathToFileURL(ONE_FILE).href, viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1,
      beforeLoad: async (page) => {
        await page.addInitScript(stampScreens, vector);
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
      },
    });
    // Looked at every 100 ms, not at every frame as the tests' waits look: reading the
    // screen's text at every frame of the sweep cost it a tenth of its frames' time at 4x.
    await program.page.waitForFunction(() => window.benchSweep.frameAt !== undefined, null, { polling: 100 });
    await program.waitForText('Для начала pаботы нажмите ESC.');
    const swept = await program.page.evaluate(() => window.benchSweep);
    sweep.push(swept.frameAt - swept.start);
    font = await program.page.evaluate(() => document.getElementById('pixels').dataset.font);
    await program.page.evaluate(() => window.benchLog.splice(0));
    intro.push(...(await pressAll(program, ['Esc'])).frame);
    for (let round = 0; round < HELP_ROUNDS; ++round) {
      help.push(...(await pressAll(program, ['F1'])).frame);
      back.push(...(await pressAll(program, ['Esc'])).frame);
    }
    await program.close();
  }
  await env.close();
  return { vector, throttle, font, sweep, intro, help, back };
}

// The link fragment of `size` bytes of comment lines, deflated as a stream: a gigabyte is
// never held whole on this side either.
async function bombFragment(size) {
  const deflater = createDeflateRaw();
  const parts = [];
  deflater.on('data', (part) => parts.push(part));
  const done = new Promise((resolve, reject) => { deflater.on('end', resolve); deflater.on('error', reject); });
  const piece = Buffer.alloc(MIB, '#\n');
  for (let left = size; left > 0; left -= MIB) {
    const chunk = left >= MIB ? piece : piece.subarray(0, left);
    if (!deflater.write(chunk)) await new Promise((resolve) => deflater.once('drain', resolve));
  }
  deflater.end();
  await done;
  return '#catalogue=' + Buffer.concat(parts).toString('base64url');
}

// From putting the link into the open page's address to the refusal on the page, and from
// the hashchange event (the browser done with the address: stamped by a listener put in
// before the page's own, see stampHashChange) to the refusal: the page's own work. In ms.
// What the page said is read by its keys (web/catalogue.js), not its words, which are the
// user's language.
function timeRefusal(fragment) {
  const line = document.getElementById('catalogue-message');
  line.hidden = true;
  return new Promise((resolve) => {
    const start = performance.now();
    const watch = new MutationObserver(() => {
      if (line.hidden) return;
      const end = performance.now();
      watch.disconnect();
      resolve({ whole: end - start, own: end - window.benchHashChangedAt,
        message: line.dataset.message, fault: line.dataset.fault, said: line.textContent });
    });
    watch.observe(line, { attributes: true, attributeFilter: ['hidden'] });
    location.hash = fragment;
  });
}

// The page's listener inflates within the microtasks that follow it, before any later
// listener runs: the stamp is put in before the page's scripts.
function stampHashChange(page) {
  return page.addInitScript(() => {
    window.addEventListener('hashchange', () => { window.benchHashChangedAt = performance.now(); });
  });
}

async function measureRefusals() {
  const env = await startBrowser({ clockScale: 1 });
  const program = await openAtIntro(env, { url: pathToFileURL(ONE_FILE).href, beforeLoad: stampHashChange });
  await program.press('Esc');
  await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
  const results = [];
  const gib = await bombFragment(1024 * MIB);
  const small = await bombFragment(MIB + 1);
  // As long as the 1 GiB link, its first 1 MiB + 1 B then filler the page never reaches:
  // what the link's length costs, apart from what it inflates to.
  const padded = small + 'A'.repeat(gib.length - small.length);
  for (const [what, fragment] of [['1 MiB + 1 B', small], ['64 MiB', await bombFragment(64 * MIB)],
    ['1 GiB', gib], ['1 MiB + 1 B, padded', padded]]) {
    const own = [], whole = [];
    for (let i = 0; i < REFUSALS; ++i) {
      const seen = await program.page.evaluate(timeRefusal, fragment);
      if (seen.message !== 'link-refused' || seen.fault !== 'too-large') {
        throw new Error(`${what}: the page said ${seen.message}/${seen.fault}: ${JSON.stringify(seen.said)}`);
      }
      own.push(seen.own);
      whole.push(seen.whole);
    }
    results.push({ what, linkBytes: fragment.length, own, whole });
  }
  await env.close();
  return results;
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
const screens = [];
for (const throttle of [1, 4]) {
  for (const vector of [false, true]) screens.push(await measureScreens(vector, throttle));
}
const refusals = await measureRefusals();
const frame = percentile(frames, 50);
const bytes = weight();
const rows = [
  ['Figure', 'Measured', 'Reference'],
  ['page: one animation frame, median / p95', pair(frames), `${FRAMES} frames`],
  [`page: Down/Up in the main menu, key to cells drawn (${pointer.drawn.length})`, pair(pointer.drawn), `${ms(frame)} ms (a frame)`],
  [`page: Down/Up in the main menu, key to next frame (${pointer.frame.length})`, pair(pointer.frame), `${ms(frame)} ms (a frame)`],
  [`page: Right/Left in the editor, key to cells drawn (${editor.drawn.length})`, pair(editor.drawn), `${ms(frame)} ms (a frame)`],
  [`page: Right/Left in the editor, key to next frame (${editor.frame.length})`, pair(editor.frame), `${ms(frame)} ms (a frame)`],
  ...screens.flatMap(({ vector, throttle, font, sweep, intro, help, back }) => {
    const how = `${vector ? 'system font (fillText)' : 'bitmap font'}, CPU ${throttle}x`;
    const budget = `${throttle === 1 ? 16.7 : 33} ms`;
    return [
      [`page: ${how}: opening sweep, first cell to frame (${sweep.length})`, pair(sweep), `800 ms (${font})`],
      [`page: ${how}: intro to menu (ESC), key to frame (${intro.length})`, pair(intro), budget],
      [`page: ${how}: menu to help (F1), key to frame (${help.length})`, pair(help), budget],
      [`page: ${how}: help to menu (ESC), key to frame (${back.length})`, pair(back), budget],
    ];
  }),
  ...refusals.flatMap(({ what, linkBytes, own, whole }) => [
    [`page: link inflating to ${what}, hashchange to refusal (${own.length})`, pair(own), `link of ${linkBytes} B`],
    [`page: link inflating to ${what}, address to refusal (${whole.length})`, pair(whole), `link of ${linkBytes} B`]]),
  ['page in one file (postmachine.html)', `${bytes.raw} B`, '-'],
  ['  compressed: gzip -9 / brotli 11', `${bytes.gzip} / ${bytes.brotli} B`, '-'],
];
const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)));
const line = (r) => '| ' + r.map((v, c) => v.padEnd(widths[c])).join(' | ') + ' |';
console.log(line(rows[0]));
console.log('|' + widths.map((w) => '-'.repeat(w + 2)).join('|') + '|');
for (const r of rows.slice(1)) console.log(line(r));
