// The grid under the browser's zoom and beside the page's notes: zooming in never makes it
// smaller, and nothing that appears below it moves it. Headless chromium cannot zoom; zoom
// z is what it does to the page: a viewport 1/z as large at z times the pixel ratio, on the
// open page.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import { INTRO, chooseFile, waitForMessage } from './support/catalogue.mjs';

const ZOOMS = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3];
const WINDOWS = [
  { viewport: { width: 1366, height: 768 }, ratio: 1 },
  { viewport: { width: 1280, height: 800 }, ratio: 2 },
];

const env = browserForTestFile();

// Fonts of other heights than the page's: DejaVu Sans, which every machine the tests run on
// has, with the ascent and descent of a taller and of a shorter font (a desktop's monospace
// is taller than DejaVu's, a slim one shorter); their widths are DejaVu's.
const FONTS = [
  { name: 'tall', ascent: '130%', descent: '45%' },
  { name: 'short', ascent: '70%', descent: '10%' },
];

// A catalogue with a failed check (its tapes as rows of cells) and a task without a program.
const CHECKED = 'postmachine catalogue 2\n\nprogram "шаг"\n1 4 2\n2 6\n' +
    'check [.]. -> .[v]\n\ntask "сдвиг"\ncheck [v] ~> v\n';

// The grid's size and place in device pixels, and the window's.
const gridNow = (program) => program.page.evaluate(() => {
  const r = document.getElementById('cells').getBoundingClientRect();
  const ratio = devicePixelRatio;
  return {
    ratio,
    width: Math.round(r.width * ratio), height: Math.round(r.height * ratio),
    top: r.top, left: r.left,
    window: { width: Math.round(innerWidth * ratio), height: Math.round(innerHeight * ratio) },
  };
});

describe('zoom', () => {
  for (const { viewport, ratio } of WINDOWS) {
    test(`${viewport.width}x${viewport.height} at ${ratio}, 100 % to 300 %: the grid never shrinks`, async () => {
      const program = await openAtIntro(env, { viewport, deviceScaleFactor: ratio });
      const cdp = await program.page.context().newCDPSession(program.page);
      const sizes = [];
      for (const zoom of ZOOMS) {
        const width = Math.round(viewport.width / zoom), height = Math.round(viewport.height / zoom);
        await cdp.send('Emulation.setDeviceMetricsOverride',
            { width, height, deviceScaleFactor: ratio * zoom, mobile: false });
        await program.page.waitForFunction((r) => Math.abs(devicePixelRatio - r) < 1e-6, ratio * zoom);
        await program.page.evaluate(() => new Promise((done) =>
          requestAnimationFrame(() => requestAnimationFrame(done))));
        const grid = await gridNow(program);
        // It fills the window: all its width or all its height, short of a cell and the
        // room of the controls and notes below as they were at 100 %.
        assert.ok(grid.width >= grid.window.width - 2 * grid.width / 80 - 16 * ratio ||
            grid.height >= grid.window.height - 2 * grid.height / 25 - 160 * ratio,
        `at ${zoom * 100} % the grid is ${grid.width}x${grid.height} in ${JSON.stringify(grid.window)}`);
        sizes.push([zoom, grid.width, grid.height]);
      }
      for (let i = 1; i < sizes.length; ++i) {
        assert.ok(sizes[i][1] >= sizes[i - 1][1] && sizes[i][2] >= sizes[i - 1][2],
            `smaller at ${sizes[i][0] * 100} %: ${JSON.stringify(sizes)}`);
      }
      await program.close();
    });
  }
});

// A page opened zoomed in: the browser's window as it is (its outer width), the viewport and
// the ratio zoomed before the page loads.
const zoomedBeforeLoad = (viewport, ratio, zoom) => async (page) => {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: Math.round(viewport.width / zoom), height: Math.round(viewport.height / zoom),
    deviceScaleFactor: ratio * zoom, mobile: false,
  });
};

const zoomTo = async (program, viewport, ratio, zoom) => {
  const cdp = await program.page.context().newCDPSession(program.page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: Math.round(viewport.width / zoom), height: Math.round(viewport.height / zoom),
    deviceScaleFactor: ratio * zoom, mobile: false,
  });
  await program.page.waitForFunction((r) => Math.abs(devicePixelRatio - r) < 1e-6, ratio * zoom);
  await program.page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done))));
};

describe('zoom at load', () => {
  // Where the controls wrap into more rows at the zoom (1366 px at 300 % is 455 CSS px) and
  // where they do not.
  const CASES = [
    { viewport: { width: 1366, height: 768 }, ratio: 1, zoom: 3 },
    { viewport: { width: 1366, height: 768 }, ratio: 1, zoom: 1.5 },
    { viewport: { width: 1280, height: 800 }, ratio: 2, zoom: 2 },
  ];
  for (const { viewport, ratio, zoom } of CASES) {
    test(`${viewport.width}x${viewport.height} at ${ratio}: opened at ${zoom * 100} %, the grid of 100 % zoomed in`, async () => {
      const later = await openAtIntro(env, { viewport, deviceScaleFactor: ratio });
      await zoomTo(later, viewport, ratio, zoom);
      const zoomedLater = await gridNow(later);
      await later.close();
      const opened = await openAtIntro(env,
          { viewport, deviceScaleFactor: ratio, beforeLoad: zoomedBeforeLoad(viewport, ratio, zoom) });
      await opened.page.evaluate(() => new Promise((done) =>
        requestAnimationFrame(() => requestAnimationFrame(done))));
      const atLoad = await gridNow(opened);
      assert.equal(atLoad.ratio, ratio * zoom);
      assert.deepEqual(atLoad, zoomedLater);
      // Reloaded at that zoom, still the same.
      await opened.page.reload();
      await opened.waitForText('Для начала pаботы нажмите ESC.');
      assert.deepEqual(await gridNow(opened), zoomedLater);
      await opened.close();
    });
  }

  // A browser that tells no zoom: its window's outer size in CSS pixels, as Firefox gives
  // it. The room below the grid is the controls' at the zoom the page has now, whether it
  // was opened there or zoomed to it later.
  const noZoomTold = async (page) => {
    await page.addInitScript(() => {
      Object.defineProperty(window, 'outerWidth', { get: () => window.innerWidth, configurable: true });
      Object.defineProperty(window, 'outerHeight', { get: () => window.innerHeight, configurable: true });
    });
  };
  const UNTOLD = [
    { viewport: { width: 1366, height: 768 }, ratio: 1, zoom: 1.5 },
    { viewport: { width: 1366, height: 768 }, ratio: 1, zoom: 3 },
  ];
  for (const { viewport, ratio, zoom } of UNTOLD) {
    test(`${viewport.width}x${viewport.height} at ${ratio}, the zoom untold: opened at ${zoom * 100} %, the grid of 100 % zoomed in`, async () => {
      const later = await openAtIntro(env, { viewport, deviceScaleFactor: ratio, beforeLoad: noZoomTold });
      assert.equal(await later.page.evaluate(() => outerWidth === innerWidth), true);
      await zoomTo(later, viewport, ratio, zoom);
      const zoomedLater = await gridNow(later);
      await later.close();
      const opened = await openAtIntro(env, {
        viewport, deviceScaleFactor: ratio,
        beforeLoad: async (page) => {
          await noZoomTold(page);
          await zoomedBeforeLoad(viewport, ratio, zoom)(page);
        },
      });
      await opened.page.evaluate(() => new Promise((done) =>
        requestAnimationFrame(() => requestAnimationFrame(done))));
      const atLoad = await gridNow(opened);
      assert.equal(atLoad.ratio, ratio * zoom);
      assert.deepEqual(atLoad, zoomedLater);
      // The controls below the grid in the window, as at any ratio the page cannot tell
      // from a zoom.
      const { bottom, height } = await opened.page.evaluate(() =>
        ({ bottom: document.getElementById('catalogue').getBoundingClientRect().bottom, height: innerHeight }));
      assert.ok(bottom <= height, `the controls end at ${bottom} px of ${height}`);
      await opened.close();
    });
  }

  // A small screen of ratio 3 (its window as wide outside as inside) is no zoom: the controls
  // keep their room in the window, in its CSS pixels.
  test('a 455x256 screen of ratio 3: the controls below the grid in the window', async () => {
    const program = await openAtIntro(env, { viewport: { width: 455, height: 256 }, deviceScaleFactor: 3 });
    const bottom = await program.page.evaluate(() => document.getElementById('catalogue').getBoundingClientRect().bottom);
    assert.ok(bottom <= 256, `the controls end at ${bottom} px`);
    await program.close();
  });
});

describe('the room below the grid', () => {
  test('the link field and a message appear under the grid without moving it', async () => {
    const program = await openAtMainMenu(env, { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 });
    await program.page.waitForFunction(() => !document.getElementById('catalogue-link-make').disabled);
    const before = await gridNow(program);
    await program.page.locator('#catalogue-link-make').click();
    await program.page.waitForFunction(() => !document.getElementById('catalogue-link').hidden &&
        !document.getElementById('catalogue-message').hidden);
    // Two frames for a layout the field's showing may have started.
    await program.page.evaluate(() => new Promise((done) =>
      requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.deepEqual(await gridNow(program), before);
    assert.equal(await program.page.evaluate(() => document.scrollingElement.scrollTop), 0);
    await program.close();
  });

  // Every row under the grid filled at once (the controls, the link field, both messages,
  // the copy field, a status line, a check's results), then drawn in each of FONTS: no box
  // there is a pixel taller or shorter than in the page's own fonts, and the grid stays.
  test('the rows under the grid keep their heights in fonts of other heights', async () => {
    const program = await openAtMainMenu(env, { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 });
    await chooseFile(program, 'шаг.pmc', CHECKED);
    await program.waitForText(INTRO);
    await waitForMessage(program, 'Открыт каталог «шаг.pmc».');
    await program.page.locator('#check-run').click();
    await program.page.waitForFunction(() => document.querySelector('#check-results .check-cell'));
    await program.page.locator('#catalogue-link-make').click();
    await program.page.waitForFunction(() => !document.getElementById('catalogue-link').hidden);
    await program.page.evaluate(() => {
      for (const [id, text] of [['catalogue-keeping', 'Программы хранятся в этом браузере.'],
        ['screen-copy-text', 'ВАРИАНТЫ РАБОТЫ:'], ['unfocused', null]]) {
        const element = document.getElementById(id);
        if (text) element[element.tagName === 'TEXTAREA' ? 'value' : 'textContent'] = text;
        element.hidden = false;
      }
    });
    // Each box drawn under the grid by its place in the page, with its height.
    const drawn = async () => {
      await program.page.evaluate(() => new Promise((done) =>
        requestAnimationFrame(() => requestAnimationFrame(done))));
      return {
        grid: await gridNow(program),
        boxes: await program.page.evaluate(() => Object.fromEntries(
            [...document.querySelectorAll('#catalogue, #catalogue *, .status, #check-results, #check-results *')]
                .filter((element) => element.getClientRects().length > 0)
                .map((element, i) => [`${i} ${element.tagName.toLowerCase()}#${element.id}.${element.className}`,
                  element.getBoundingClientRect().height]))),
      };
    };
    const own = await drawn();
    assert.ok(Object.keys(own.boxes).length > 30, JSON.stringify(own.boxes));
    for (const font of FONTS) {
      // The font's own line, beside DejaVu Sans's: unequal, or the font is not in use.
      const lines = await program.page.evaluate(async ({ name, ascent, descent }) => {
        const style = document.createElement('style');
        style.id = 'other-font';
        style.textContent = `@font-face { font-family: "${name}"; src: local("DejaVu Sans");
            ascent-override: ${ascent}; descent-override: ${descent}; line-gap-override: 0%; }
          #catalogue, #catalogue *, .status, #check-results, #check-results * {
            font-family: "${name}" !important; }`;
        document.head.append(style);
        await document.fonts.load(`100px "${name}"`);
        const line = (family) => {
          const probe = document.createElement('span');
          probe.style.cssText = `position: absolute; font: 100px/normal ${family}`;
          probe.textContent = 'Шаг';
          document.body.append(probe);
          const height = probe.getBoundingClientRect().height;
          probe.remove();
          return height;
        };
        return { other: line(`"${name}"`), dejavu: line('"DejaVu Sans"') };
      }, font);
      assert.notEqual(lines.other, lines.dejavu, `the font ${font.name} is DejaVu Sans's own: ${JSON.stringify(lines)}`);
      assert.deepEqual(await drawn(), own, `in the ${font.name} font`);
      await program.page.evaluate(() => document.getElementById('other-font').remove());
    }
    await program.close();
  });
});
