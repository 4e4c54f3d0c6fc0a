// The grid in the bitmap font (Terminus, code page 866, web/bitmap_font.js): the glyphs the
// build took from the font, every cell the font's glyph for its byte scaled by a whole
// number, the largest size that fits, the same grid for the same window whatever window came
// before, the saved picture the same in both halves of the blink, and the system's font where
// the window is too small for the font's smallest size
// (tests/web/bitmap_font_ratios.test.mjs: every pixel ratio and zoom).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import {
  builtFont, canvasPixels, cellsOf, cellsUnlikeTheFont, frames, gridFont, largerCellFitting, offPalette,
} from './support/bitmap_font.mjs';
import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import { decodePng } from './support/png.mjs';

// Latin A of the 8x16 size as Terminus Bold draws it: the build read the PCF file right.
const LATIN_A_8X16 = [
  '........', '........', '.#####..', '##...##.', '##...##.', '##...##.', '##...##.', '#######.',
  '##...##.', '##...##.', '##...##.', '##...##.', '........', '........', '........', '........',
];

const env = browserForTestFile();
const font = builtFont();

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
    for (const [column, row, glyph] of [[20, 6, '┌'], [20, 15, '└'], [60, 6, '┐']]) {
      assert.equal(String.fromCodePoint(cells[(row - 1) * 80 + column - 1].glyph), glyph, `cell ${column},${row}`);
    }
    const text = String.fromCodePoint(...cells.map((cell) => cell.glyph));
    assert.ok(text.includes('ВАРИАНТЫ РАБОТЫ:') && text.includes('►'), text);
    const wrong = cellsUnlikeTheFont(seen, cells, chosen);
    assert.deepEqual(wrong.slice(0, 4), [], `${wrong.length} cells unlike the font`);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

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
    const fonts = {};
    for (const [width, height] of [[1366, 768], [1000, 600], [700, 500], [1920, 1080]]) {
      await program.page.setViewportSize({ width, height });
      await program.page.waitForFunction((w) => document.documentElement.clientWidth === w, width);
      await frames(program);
      assert.equal((await gridFont(program)).kind, 'bitmap', `${width}x${height}`);
      fonts[`${width}x${height}`] = await program.page.evaluate(() => document.getElementById('pixels').dataset.font);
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
    await program.page.waitForFunction((font) => document.getElementById('pixels').dataset.font === font, fonts['700x500']);
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

// The same window, in CSS pixels at a pixel ratio, reached from a larger one, from a smaller
// one and from another ratio (a window moved to another screen), against a page opened in
// it: the grid is the same, and it fits the room. 700x500 at 1 takes 6x12 with one more
// pixel row to spare than 8x14 needs, less the controls' rows: a room a few pixels too large
// shows as the larger size. A window under 500 px is narrower than the browser's own, its
// outside wider than its inside as a zoom's would be but no taller.
const SAME_WINDOW = [
  { to: [700, 500, 1], via: [[1920, 1080, 1]] },
  { to: [700, 500, 1], via: [[470, 400, 1]] },
  { to: [700, 500, 1], via: [[470, 400, 1], [2560, 1440, 1]] },
  { to: [1280, 800, 2], via: [[1280, 800, 1]] },
  { to: [1280, 800, 1], via: [[1280, 800, 2]] },
  { to: [470, 400, 1], via: [[1366, 768, 1]] },
  { to: [470, 400, 2], via: [[470, 400, 1]] },
];

// The grid (its font, its size in device pixels) and whether it and the controls fit: the
// room is the window less the side room, the status's room and the controls' rows.
const gridAndRoom = (program) => program.page.evaluate(() => {
  const ratio = devicePixelRatio;
  const below = [...document.querySelectorAll('.below-screen')].reduce((sum, e) => sum + e.offsetHeight, 0);
  const cells = document.getElementById('cells').getBoundingClientRect();
  return {
    grid: {
      font: document.getElementById('pixels').dataset.font,
      width: Math.round(cells.width * ratio), height: Math.round(cells.height * ratio),
    },
    room: {
      width: Math.floor((document.documentElement.clientWidth - 8) * ratio),
      height: Math.floor((innerHeight - below - 48) * ratio),
    },
    ratio,
  };
});

// The window and the ratio changed on the open page (`cdp`: its session, whose override
// lasts while it does).
const windowTo = async (program, cdp, [width, height, ratio]) => {
  await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
  await program.page.waitForFunction(([w, h, r]) => innerWidth === w && innerHeight === h &&
      Math.abs(devicePixelRatio - r) < 1e-6, [width, height, ratio]);
  await frames(program);
};

describe('the same window', () => {
  for (const { to, via } of SAME_WINDOW) {
    const name = (w) => `${w[0]}x${w[1]} at ${w[2]}`;
    test(`${name(to)} after ${via.map(name).join(', then ')}: the grid of a page opened in it`, async () => {
      const [width, height, ratio] = to;
      const opened = await openAtMainMenu(env, { viewport: { width, height }, deviceScaleFactor: ratio });
      const fresh = await gridAndRoom(opened);
      await opened.close();
      const program = await openAtMainMenu(env, { viewport: { width, height }, deviceScaleFactor: ratio });
      const cdp = await program.page.context().newCDPSession(program.page);
      for (const step of [...via, to]) await windowTo(program, cdp, step);
      const reached = await gridAndRoom(program);
      assert.deepEqual(reached.grid, fresh.grid, `room ${JSON.stringify(reached.room)}, fresh ${JSON.stringify(fresh.room)}`);
      // And the grid is the largest that fits the room.
      const cell = { width: reached.grid.width / 80, height: reached.grid.height / 25 };
      assert.ok(reached.grid.width <= reached.room.width && reached.grid.height <= reached.room.height,
          `grid ${JSON.stringify(reached.grid)} in ${JSON.stringify(reached.room)}`);
      if (reached.grid.font !== 'vector') assert.equal(largerCellFitting(cell, reached.room, reached.ratio), null);
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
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
