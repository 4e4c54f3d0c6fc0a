// The grid under the browser's zoom and beside the page's notes: zooming in never makes it
// smaller, and nothing that appears below it moves it. Headless chromium cannot zoom; zoom
// z is what it does to the page: a viewport 1/z as large at z times the pixel ratio, on the
// open page.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';

const ZOOMS = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3];
const WINDOWS = [
  { viewport: { width: 1366, height: 768 }, ratio: 1 },
  { viewport: { width: 1280, height: 800 }, ratio: 2 },
];

const env = browserForTestFile();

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
});
