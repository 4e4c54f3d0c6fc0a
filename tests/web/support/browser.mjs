// Helpers for the browser tests: the built page (POSTMACHINE_WEB_DIR) served from a static
// server on the loopback address, Debian's chromium found on PATH and driven by
// playwright-core, and the grid read back as rows of text and text-mode colours.
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

import { startStaticServer } from './static_server.mjs';

export const webDir = process.env.POSTMACHINE_WEB_DIR;
// Pictures go beside the page unless `make screens` asks for the README's folder.
export const screensDir = process.env.POSTMACHINE_SCREENS_DIR ?? path.join(webDir, 'screens');

// The 16 text-mode colours as a VGA shows them, in text-mode order (blue is 1).
const VGA_PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170],
  [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

// The colour number of a computed CSS colour, 'blink' for a glyph hidden by the blink,
// or the CSS text when it is none of them.
function colourNumber(css) {
  const m = css.match(/^rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)$/);
  if (!m) return css;
  if (m[4] !== undefined && Number(m[4]) === 0) return 'blink';
  const rgb = [Number(m[1]), Number(m[2]), Number(m[3])];
  const n = VGA_PALETTE.findIndex((c) => c.every((v, i) => v === rgb[i]));
  return n >= 0 ? n : css;
}

// A user's browser may live elsewhere: POSTMACHINE_CHROMIUM names it, else PATH is searched.
function findChromium() {
  if (process.env.POSTMACHINE_CHROMIUM) return process.env.POSTMACHINE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error('no chromium on PATH (set POSTMACHINE_CHROMIUM)');
}

// The network here is closed: chromium must not try to reach anything of its own.
const CHROMIUM_FLAGS = [
  '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic',
  '--autoplay-policy=no-user-gesture-required',
];

// The page's clock runs this many times faster in the tests: the opening sweep, the run's
// pace and every pause of the program pass in a twentieth of their time, in the same order.
// A test that watches something shown only for a while opens its page at 1.
export const TEST_CLOCK_SCALE = 20;

// How long a test waits for what the page shows before it fails: many times what any wait
// takes on two busy cores (a few seconds at most), so a slow machine is never a failure.
export const WAIT_LIMIT_MS = 30000;

// One browser and one server for a test file; playwright gives the browser a fresh
// temporary profile and passes --no-sandbox itself. `clockScale`: the pages' clock (1 for
// real time, as the benchmark measures it).
export async function startBrowser({ clockScale = TEST_CLOCK_SCALE } = {}) {
  if (!webDir) throw new Error('POSTMACHINE_WEB_DIR is not set (run through ctest)');
  const server = await startStaticServer(webDir);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: CHROMIUM_FLAGS,
    env: { ...process.env, TMPDIR: tmpdir() },
  });
  return {
    browser,
    url: server.url,
    // `options`: the viewport, the device pixel ratio, touch (a tablet or a phone), reduced
    // motion, the clock's scale, and `url`, another address than the served index.html;
    // `besides`: an open ProgramPage whose browser profile the new tab shares (its storage,
    // its locks), as a second tab of the same browser.
    async open(options = {}) {
      const context = options.besides ? options.besides.page.context() : await browser.newContext({
        // A window no whole number of cells fits, at a fractional ratio: the README's pictures
        // show the cells on whole pixels even so.
        viewport: options.viewport ?? { width: 1000, height: 600 },
        deviceScaleFactor: options.deviceScaleFactor ?? 1.25,
        hasTouch: options.hasTouch ?? false,
        isMobile: options.hasTouch ?? false,
        reducedMotion: options.reducedMotion ?? 'reduce',
      });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.addInitScript((scale) => { window.postmachineClockScale = scale; },
          options.clockScale ?? clockScale);
      if (options.beforeLoad) await options.beforeLoad(page);
      // `options.address`: the page under another address of this server (a link).
      await page.goto(options.url ?? options.address ?? server.url + 'index.html');
      return new ProgramPage(page, errors, !options.besides);
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Keys as the tests name them, in playwright's names.
const KEY_NAMES = {
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  Esc: 'Escape', Space: ' ',
};

export class ProgramPage {
  constructor(page, errors, ownsContext) {
    this.page = page;
    this.errors = errors;
    this.ownsContext = ownsContext;
  }

  // Row n (1-based) as the page shows it.
  async row(n) {
    return this.page.evaluate((r) => document.querySelectorAll('#screen .row')[r - 1].textContent, n);
  }

  async screenText() {
    return this.page.evaluate(() =>
      [...document.querySelectorAll('#screen .row')].map((r) => r.textContent).join('\n'));
  }

  // Until `text` shows anywhere on the grid.
  async waitForText(text, timeout = WAIT_LIMIT_MS) {
    try {
      await this.page.waitForFunction(
          (t) => document.getElementById('screen').textContent.includes(t), text, { timeout });
    } catch (error) {
      throw new Error(`never showed: ${JSON.stringify(text)}\n${await this.screenText()}`);
    }
  }

  // Until row n, trailing blanks aside, is `text`.
  async waitForRow(n, text, timeout = WAIT_LIMIT_MS) {
    try {
      await this.page.waitForFunction(([r, t]) =>
        document.querySelectorAll('#screen .row')[r - 1].textContent.trimEnd() === t,
      [n, text], { timeout });
    } catch (error) {
      throw new Error(`row ${n} is ${JSON.stringify(await this.row(n))}, expected ${JSON.stringify(text)}`);
    }
  }

  // The cell at (column, row), 1-based: its glyph and its colour numbers.
  async cell(column, row) {
    const seen = await this.page.evaluate(([c, r]) => {
      const cell = document.querySelectorAll('#screen .row')[r - 1].children[c - 1];
      const style = getComputedStyle(cell);
      return { glyph: cell.textContent, color: style.color, background: style.backgroundColor };
    }, [column, row]);
    return { glyph: seen.glyph, fg: colourNumber(seen.color), bg: colourNumber(seen.background) };
  }

  // Keys for the program: a page control that has kept the focus (a button clicked last)
  // gives it back to the grid first, as a user's click on the grid does.
  async press(...keys) {
    await this.page.evaluate(() => {
      const active = document.activeElement;
      if (active && active !== document.body && !active.closest('#screen, #keys')) {
        document.getElementById('grid-input').focus();
      }
    });
    for (const key of keys) await this.page.keyboard.press(KEY_NAMES[key] ?? key);
  }

  // Characters typed one key each, as a keyboard with their layout gives them: Cyrillic
  // letters as the key events of a Russian layout.
  async type(text) {
    for (const ch of text) {
      if (ch.codePointAt(0) < 0x80) {
        await this.page.keyboard.press(ch);
        continue;
      }
      this.cdp ??= await this.page.context().newCDPSession(this.page);
      await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch });
      await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
    }
  }

  // Every (foreground/background) pair on the screen.
  async colourPairs() {
    const pairs = await this.page.evaluate(() => [...new Set(
        [...document.querySelectorAll('#screen span')].map((cell) => {
          const style = getComputedStyle(cell);
          return style.color + '/' + style.backgroundColor;
        }))]);
    return pairs.map((pair) => pair.split('/').map(colourNumber).join('/')).sort();
  }

  async tones() {
    return this.page.evaluate(() => PostMachinePage.toneLog.filter((t) => t.kind === 'tone'));
  }

  async visibleStatus() {
    return this.page.evaluate(() =>
      [...document.querySelectorAll('.status')].filter((p) => !p.hidden).map((p) => p.id));
  }

  // A picture of the grid for the README, in the device's pixels, the blink held.
  async screenshot(name) {
    mkdirSync(screensDir, { recursive: true });
    await this.page.evaluate(() => PostMachinePage.holdBlink(false));
    const clip = await this.page.locator('#pixels').boundingBox();
    await this.page.screenshot({ path: path.join(screensDir, name + '.png'), clip });
    await this.page.evaluate(() => PostMachinePage.holdBlink());
  }

  // A picture of the whole page, its controls too, for the README.
  async pageScreenshot(name) {
    mkdirSync(screensDir, { recursive: true });
    await this.page.evaluate(() => PostMachinePage.holdBlink(false));
    await this.page.screenshot({ path: path.join(screensDir, name + '.png') });
    await this.page.evaluate(() => PostMachinePage.holdBlink());
  }

  // Closes the tab, and its browser profile unless another tab was opened in it.
  async close() {
    await this.page.close();
    if (this.ownsContext) await this.page.context().close();
  }
}

// The browser of a test file: started before its first test, closed after its last. The
// object is filled in when the browser has started; its `open` and the rest work from then on.
export function browserForTestFile(options) {
  const env = {};
  before(async () => {
    Object.assign(env, await startBrowser(options));
  });
  after(async () => {
    await env.close();
  });
  return env;
}

// The intro page 1 is on the screen once the opening sweep is done.
export async function openAtIntro(env, options) {
  const program = await env.open(options);
  await program.waitForText('Для начала pаботы нажмите ESC.');
  return program;
}

// The main menu is on the screen: the introduction left with ESC.
export async function openAtMainMenu(env, options) {
  const program = await openAtIntro(env, options);
  await program.press('Esc');
  await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
  return program;
}
