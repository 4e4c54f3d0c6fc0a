// The grid as the screen shows it, pixel by pixel, at the commonest window sizes and device
// pixel ratios: blank cells of one colour with no seam between them, and a frame's lines
// unbroken from corner to corner.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro } from './support/browser.mjs';
import { decodePng } from './support/png.mjs';

const SIZES = [[1366, 768], [1280, 800], [1920, 1080], [1024, 768]];
const RATIOS = [1, 1.25, 1.5, 2];
const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];
// The main menu's frame, 1-based columns and rows of its corners, in yellow (14).
const FRAME = { left: 20, right: 60, top: 6, bottom: 15, colour: 14 };

const env = browserForTestFile();

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// Where the grid and its cells lie in the picture, in device pixels: the canvas on whole
// ones, or it is not on the device's pixels at all, and the grid in it where the page says.
function gridIn(box, ratio, place) {
  const edges = [box.x, box.y, box.width, box.height].map((v) => v * ratio);
  for (const v of edges) assert.ok(Math.abs(v - Math.round(v)) < 0.02, `canvas edge at ${v} device px`);
  const [x, y] = edges.map(Math.round);
  assert.equal(place.width % 80, 0, `grid ${place.width} px wide`);
  assert.equal(place.height % 25, 0, `grid ${place.height} px tall`);
  return { x: x + place.left, y: y + place.top, cellWidth: place.width / 80, cellHeight: place.height / 25 };
}

// The grid's place in the canvas and its size, in device pixels.
const gridPlace = (program) => program.page.evaluate(() => {
  const canvas = document.getElementById('pixels');
  const cells = document.getElementById('cells').getBoundingClientRect();
  return {
    left: Number(canvas.dataset.gridLeft), top: Number(canvas.dataset.gridTop),
    width: Math.round(cells.width * devicePixelRatio), height: Math.round(cells.height * devicePixelRatio),
  };
});

// Every pixel of every blank cell but the cursor's is the cell's background.
function strayPixels(picture, grid, cells) {
  const stray = [];
  for (const [index, cell] of cells.entries()) {
    if (cell.glyph !== ' ' || cell.cursor) continue;
    const x0 = grid.x + (index % 80) * grid.cellWidth, y0 = grid.y + Math.floor(index / 80) * grid.cellHeight;
    for (let y = y0; y < y0 + grid.cellHeight; ++y) {
      for (let x = x0; x < x0 + grid.cellWidth; ++x) {
        const seen = picture.at(x, y);
        if (!same(seen, PALETTE[cell.bg])) stray.push(`(${x},${y}) ${seen} in cell ${index}`);
      }
    }
  }
  return stray;
}

// Is there one pixel line across the given cells (a row of them or a column) that is the
// colour all the way, from the middle of the first cell to the middle of the last (the
// middle pixel nearer the grid's centre when a cell's size is even)?
function unbrokenLine(picture, grid, horizontal, fixedCell, fromCell, toCell, colour) {
  const [size, step] = horizontal ? [grid.cellHeight, grid.cellWidth] : [grid.cellWidth, grid.cellHeight];
  const [origin, runOrigin] = horizontal ? [grid.y, grid.x] : [grid.x, grid.y];
  const from = runOrigin + (fromCell - 1) * step + Math.floor(step / 2);
  const to = runOrigin + (toCell - 1) * step + Math.floor((step - 1) / 2);
  for (let across = origin + (fixedCell - 1) * size; across < origin + fixedCell * size; ++across) {
    let whole = true;
    for (let along = from; along <= to && whole; ++along) {
      whole = same(horizontal ? picture.at(along, across) : picture.at(across, along), PALETTE[colour]);
    }
    if (whole) return true;
  }
  return false;
}

describe('the grid on whole device pixels', () => {
  for (const [width, height] of SIZES) {
    for (const ratio of RATIOS) {
      test(`${width}x${height} at a pixel ratio of ${ratio}: no seams, frame lines unbroken`, async () => {
        const program = await openAtIntro(env, { viewport: { width, height }, deviceScaleFactor: ratio });
        await program.press('Esc');
        await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
        await program.page.evaluate(() => {
          PostMachinePage.holdBlink(false);
          return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        });
        const cells = await program.page.evaluate(() =>
          [...document.querySelectorAll('#screen .row > span')].map((span) => ({
            glyph: span.textContent,
            bg: Number(span.className.match(/\bb(\d+)/)[1]),
            cursor: span.classList.contains('cursor'),
          })));
        const grid = gridIn(await program.page.locator('#pixels').boundingBox(), ratio, await gridPlace(program));
        const picture = decodePng(await program.page.screenshot());

        const stray = strayPixels(picture, grid, cells);
        assert.deepEqual(stray.slice(0, 5), [], `${stray.length} stray pixels in blank cells`);
        for (const row of [FRAME.top, FRAME.bottom]) {
          assert.ok(unbrokenLine(picture, grid, true, row, FRAME.left, FRAME.right, FRAME.colour),
              `the frame's line on row ${row} is broken`);
        }
        for (const column of [FRAME.left, FRAME.right]) {
          assert.ok(unbrokenLine(picture, grid, false, column, FRAME.top, FRAME.bottom, FRAME.colour),
              `the frame's line in column ${column} is broken`);
        }
        assert.deepEqual(program.errors, []);
        await program.close();
      });
    }
  }
});

describe('the grid when the pixel ratio changes', () => {
  // The browser's zoom changes devicePixelRatio on a page that is already open.
  test('from 1 to 1.5 and to 1.25: the canvas takes the new whole device pixels', async () => {
    const program = await openAtIntro(env, { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 });
    const cdp = await program.page.context().newCDPSession(program.page);
    for (const ratio of [1.5, 1.25]) {
      await cdp.send('Emulation.setDeviceMetricsOverride',
          { width: 1366, height: 768, deviceScaleFactor: ratio, mobile: false });
      await program.page.waitForFunction((r) => {
        const canvas = document.getElementById('pixels');
        const box = canvas.getBoundingClientRect();
        return devicePixelRatio === r && Math.abs(box.width * r - canvas.width) < 0.02 &&
            Math.abs(box.height * r - canvas.height) < 0.02;
      }, ratio);
      const box = await program.page.locator('#pixels').boundingBox();
      gridIn(box, ratio, await gridPlace(program));
    }
    await program.close();
  });
});
