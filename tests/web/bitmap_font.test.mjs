// The grid in the bitmap font (Terminus, code page 866, web/bitmap_font.js): every pixel of
// the canvas one of the 16 colours at every pixel ratio and zoom, every cell the font's glyph
// for its byte scaled by a whole number, the saved picture the same in both halves of the
// blink, and the system's font where the window is too small for the font's smallest size.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { builtFont, gridFont, largerCellFitting } from './support/bitmap_font.mjs';
import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import { decodePng } from './support/png.mjs';

const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];
const PALETTE_KEYS = new Set(PALETTE.map((c) => c.join()));

// The ratios of tests/web/pixel_ratios.test.mjs, with its windows.
const SCREENS = [
  { ratio: 1, viewport: { width: 1366, height: 768 } },
  { ratio: 1.1, viewport: { width: 1240, height: 700 } },
  { ratio: 1.25, viewport: { width: 1280, height: 800 } },
  { ratio: 1.333, viewport: { width: 1440, height: 810 } },
  { ratio: 1.5, viewport: { width: 1280, height: 720 } },
  { ratio: 1.75, viewport: { width: 1097, height: 617 } },
  { ratio: 2, viewport: { width: 1280, height: 800 } },
  { ratio: 2.25, viewport: { width: 853, height: 480 } },
  { ratio: 2.5, viewport: { width: 1024, height: 576 } },
  { ratio: 2.625, viewport: { width: 412, height: 915 } },
  { ratio: 2.75, viewport: { width: 393, height: 873 } },
  { ratio: 3, viewport: { width: 390, height: 844 } },
  { ratio: 3.5, viewport: { width: 412, height: 892 } },
];
// The browser's zoom from 50 % to 300 % on the windows of tests/web/zoom.test.mjs.
const ZOOMS = [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3];
const ZOOM_WINDOWS = [
  { viewport: { width: 1366, height: 768 }, ratio: 1 },
  { viewport: { width: 1280, height: 800 }, ratio: 2 },
];

// Latin A of the 8x16 size as Terminus Bold draws it: the build read the PCF file right.
const LATIN_A_8X16 = [
  '........', '........', '.#####..', '##...##.', '##...##.', '##...##.', '##...##.', '#######.',
  '##...##.', '##...##.', '##...##.', '##...##.', '........', '........', '........', '........',
];

const env = browserForTestFile();
const font = builtFont();
const byteOf = new Map();
for (let byte = 255; byte >= 1; --byte) byteOf.set(font.codes[byte], byte);

const frames = (program) => program.page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(done))));

// The canvas's backing store, the blink held lit, and where the grid lies in it.
async function canvasPixels(program) {
  await program.page.evaluate(() => PostMachinePage.holdBlink(false));
  await frames(program);
  const seen = await program.page.evaluate(() => {
    const canvas = document.getElementById('pixels');
    const cells = document.getElementById('cells').getBoundingClientRect();
    return {
      png: canvas.toDataURL('image/png').split(',')[1],
      left: Number(canvas.dataset.gridLeft), top: Number(canvas.dataset.gridTop),
      cellWidth: Math.round(cells.width * devicePixelRatio) / 80,
      cellHeight: Math.round(cells.height * devicePixelRatio) / 25,
    };
  });
  return { ...seen, picture: decodePng(Buffer.from(seen.png, 'base64')) };
}

// The pixels of a picture that are none of the 16 colours, a few of them and how many.
function offPalette(picture) {
  const off = [];
  let count = 0;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const c = picture.at(x, y);
      if (PALETTE_KEYS.has(c.join())) continue;
      if (++count <= 4) off.push(`(${x},${y}) ${c}`);
    }
  }
  return { off, count };
}

// The cells as the page holds them: glyph, colours, blink, cursor.
const cellsOf = (program) => program.page.evaluate(() =>
  [...document.querySelectorAll('#screen .row > span')].map((span) => ({
    glyph: span.textContent.codePointAt(0),
    fg: Number(span.className.match(/\bf(\d+)/)[1]),
    bg: Number(span.className.match(/\bb(\d+)/)[1]),
    cursor: span.classList.contains('cursor'),
  })));

// The cells whose pixels are not the font's glyph for their byte, in their colours, each
// pixel of the font a square of `scale` device pixels (the cursor's cell aside).
function cellsUnlikeTheFont(seen, cells, chosen) {
  const size = font.sizes.find((s) => s.width === chosen.width && s.height === chosen.height);
  assert.ok(size, `no size ${chosen.width}x${chosen.height} in the font`);
  const wrong = [];
  for (const [index, cell] of cells.entries()) {
    if (cell.cursor) continue;
    const byte = byteOf.get(cell.glyph);
    const x0 = seen.left + (index % 80) * seen.cellWidth, y0 = seen.top + Math.floor(index / 80) * seen.cellHeight;
    let bad = null;
    for (let y = 0; y < seen.cellHeight && !bad; ++y) {
      for (let x = 0; x < seen.cellWidth && !bad; ++x) {
        const on = size.pixel(byte, Math.floor(x / chosen.scale), Math.floor(y / chosen.scale));
        const want = PALETTE[on ? cell.fg : cell.bg], got = seen.picture.at(x0 + x, y0 + y);
        if (want.join() !== got.join()) bad = `cell ${index} (${String.fromCodePoint(cell.glyph)}) at (${x},${y}): ${got} for ${want}`;
      }
    }
    if (bad) wrong.push(bad);
  }
  return wrong;
}

describe('the bitmap font', () => {
  test('the build took the glyphs from the font: all 256 bytes, every size, Latin A as Terminus draws it', () => {
    assert.deepEqual(font.sizes.map((s) => `${s.width}x${s.height}`),
        ['6x12', '8x14', '8x16', '10x18', '10x20', '11x22', '12x24', '14x28', '16x32']);
    assert.equal(font.codes.length, 256);
    const size = font.sizes.find((s) => s.width === 8 && s.height === 16);
    const drawn = Array.from({ length: 16 }, (_, y) =>
      Array.from({ length: 8 }, (_, x) => (size.pixel(0x41, x, y) ? '#' : '.')).join(''));
    assert.deepEqual(drawn, LATIN_A_8X16);
  });

  test('every cell of the main menu is the font\'s glyph for its byte, scaled by a whole number', async () => {
    const program = await openAtMainMenu(env, { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 });
    const chosen = await gridFont(program);
    // (12x24 twice, as the page's room below the grid stands.)
    assert.equal(chosen.kind, 'bitmap');
    assert.ok(chosen.scale >= 2, `scaled ${chosen.scale} times`);
    const seen = await canvasPixels(program);
    const cells = await cellsOf(program);
    // A few cells that must hold what they hold: the frame's corner, a letter, the pointer.
    for (const [column, row, glyph] of [[20, 6, '┌'], [20, 15, '└'], [60, 6, '┐'], [30, 8, 'В']]) {
      assert.equal(String.fromCodePoint(cells[(row - 1) * 80 + column - 1].glyph), glyph, `cell ${column},${row}`);
    }
    assert.ok(cells.some((cell) => cell.glyph === 0x25BA), 'no pointer ► on the menu');
    const wrong = cellsUnlikeTheFont(seen, cells, chosen);
    assert.deepEqual(wrong.slice(0, 4), [], `${wrong.length} cells unlike the font`);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  for (const { ratio, viewport } of SCREENS) {
    test(`${viewport.width}x${viewport.height} at ${ratio}: the font, the largest size that fits, only the 16 colours`, async () => {
      const program = await openAtMainMenu(env, { viewport, deviceScaleFactor: ratio });
      const chosen = await gridFont(program);
      assert.equal(chosen.kind, 'bitmap');
      const seen = await canvasPixels(program);
      const { off, count } = offPalette(seen.picture);
      assert.deepEqual(off, [], `${count} pixels of other colours`);
      assert.deepEqual(cellsUnlikeTheFont(seen, await cellsOf(program), chosen).slice(0, 4), []);
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }

  for (const { viewport, ratio } of ZOOM_WINDOWS) {
    test(`${viewport.width}x${viewport.height} at ${ratio}, zoomed 50 % to 300 %: only the 16 colours`, async () => {
      const program = await openAtIntro(env, { viewport, deviceScaleFactor: ratio });
      const cdp = await program.page.context().newCDPSession(program.page);
      for (const zoom of ZOOMS) {
        const width = Math.round(viewport.width / zoom), height = Math.round(viewport.height / zoom);
        await cdp.send('Emulation.setDeviceMetricsOverride',
            { width, height, deviceScaleFactor: ratio * zoom, mobile: false });
        await program.page.waitForFunction((r) => Math.abs(devicePixelRatio - r) < 1e-6 &&
            document.getElementById('pixels').dataset.font.startsWith('bitmap'), ratio * zoom);
        const seen = await canvasPixels(program);
        const { off, count } = offPalette(seen.picture);
        assert.deepEqual(off, [], `at ${zoom * 100} %: ${count} pixels of other colours`);
        assert.deepEqual(cellsUnlikeTheFont(seen, await cellsOf(program), await gridFont(program)).slice(0, 2), [],
            `at ${zoom * 100} %`);
      }
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }

  // The room the page leaves a grid: the window less the page's side room, and below it
  // the status's room and the controls' rows.
  test('the largest size that fits the room, and the system\'s font in a window too small for any', async () => {
    const program = await openAtMainMenu(env, { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 });
    const room = () => program.page.evaluate(() => {
      const below = [...document.querySelectorAll('.below-screen')].reduce((sum, e) => sum + e.offsetHeight, 0);
      const cells = document.getElementById('cells').getBoundingClientRect();
      return {
        room: { width: document.documentElement.clientWidth - 8, height: innerHeight - below - 48 },
        cell: { width: Math.round(cells.width / 80), height: Math.round(cells.height / 25) },
      };
    });
    // Windows in steps: each takes the largest cell that fits, none larger fits.
    for (const [width, height] of [[1366, 768], [1000, 600], [700, 500], [1920, 1080]]) {
      await program.page.setViewportSize({ width, height });
      await program.page.waitForFunction((w) => document.documentElement.clientWidth === w, width);
      await frames(program);
      assert.equal((await gridFont(program)).kind, 'bitmap', `${width}x${height}`);
      const { room: r, cell } = await room();
      assert.equal(largerCellFitting(cell, r, 1), null, `${width}x${height}: cell ${JSON.stringify(cell)}`);
    }
    // Narrower than 80 cells of the smallest size (6 px) and the side room: the system's font.
    await program.page.setViewportSize({ width: 470, height: 400 });
    await program.page.waitForFunction(() => document.getElementById('pixels').dataset.font === 'vector');
    await frames(program);
    const small = await program.page.evaluate(() => document.getElementById('cells').getBoundingClientRect().width);
    assert.ok(small > 0 && small < 480, `grid ${small} px wide`);
    // And back to the font once the window is wide enough.
    await program.page.setViewportSize({ width: 700, height: 500 });
    await program.page.waitForFunction(() => document.getElementById('pixels').dataset.font === 'bitmap 6x12*1');
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('the saved picture', () => {
  test('"Сохранить картинку" saves the blinking text shown, whichever half of the blink the screen is in', async () => {
    const program = await openAtIntro(env, { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1.25 });
    // The introduction's prompts blink: the two halves differ on the canvas.
    const blinking = await program.page.evaluate(() => document.querySelectorAll('#screen .row > span.k').length);
    assert.ok(blinking > 0, 'nothing blinks on the introduction');
    const canvasAt = (dark) => program.page.evaluate((d) => {
      PostMachinePage.holdBlink(d);
      return document.getElementById('pixels').toDataURL('image/png');
    }, dark);
    assert.notEqual(await canvasAt(true), await canvasAt(false), 'the blink changes nothing on the canvas');
    const saved = async (dark) => {
      await program.page.evaluate((d) => PostMachinePage.holdBlink(d), dark);
      const [download] = await Promise.all([
        program.page.waitForEvent('download'), program.page.locator('#screen-picture').click(),
      ]);
      return readFileSync(await download.path());
    };
    const dark = await saved(true), lit = await saved(false);
    assert.ok(dark.equals(lit), 'the saved picture depends on the blink');
    // And it is the lit half: the canvas's grid with the blink held lit.
    const seen = await canvasPixels(program);
    const picture = decodePng(lit);
    const differing = [];
    for (let y = 0; y < picture.height; ++y) {
      for (let x = 0; x < picture.width; ++x) {
        const a = picture.at(x, y), b = seen.picture.at(seen.left + x, seen.top + y);
        if (a.join() !== b.join() && differing.push(`(${x},${y}) ${a} for ${b}`) >= 4) break;
      }
    }
    assert.deepEqual(differing, []);
    assert.equal(offPalette(picture).count, 0);
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});
