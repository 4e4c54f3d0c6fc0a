// The page's bitmap font as the build put it into the page (build-web/font.js), read here
// apart from the page's own reading of it (web/bitmap_font.js), what the page's choice of a
// size must be, and the canvas's pixels against the font's.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

import { webDir } from './browser.mjs';
import { decodePng } from './png.mjs';

// The 16 colours, in text-mode order.
export const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];
export const PALETTE_KEYS = new Set(PALETTE.map((c) => c.join()));

// { codes: the code point of each byte, sizes: [{ width, height, pixel(byte, x, y) }] }
export function builtFont() {
  const sandbox = { window: {} };
  vm.runInNewContext(readFileSync(path.join(webDir, 'font.js'), 'utf8'), sandbox);
  const font = sandbox.window.PostMachineFont;
  return {
    codes: [...font.codes],
    sizes: [...font.sizes].map(({ width, height, bits }) => {
      const data = Buffer.from(bits, 'base64');
      const rowBytes = Math.ceil(width / 8);
      return {
        width, height,
        pixel: (byte, x, y) => (data[(byte * height + y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1,
      };
    }),
  };
}

// What the canvas says draws the grid: { kind: 'bitmap', width, height, scale } (the font's
// size and the whole number it is scaled by) or { kind: 'vector' }.
export async function gridFont(program) {
  const said = await program.page.evaluate(() => document.getElementById('pixels').dataset.font);
  const bitmap = /^bitmap (\d+)x(\d+)\*(\d+)$/.exec(said);
  if (!bitmap) return { kind: said };
  const [width, height, scale] = bitmap.slice(1).map(Number);
  return { kind: 'bitmap', width, height, scale };
}

// A cell of one of the font's sizes times a whole number that is larger than `cell` (taller,
// or as tall and wider) and whose 80x25 grid fits `room` (device pixels), or null: the page
// takes the largest that fits, so there is none where it did. A cell is at most 47 CSS px
// tall (`ratio`: device pixels per CSS pixel), as the page's cells are.
export function largerCellFitting(cell, room, ratio) {
  const tallest = Math.min(room.height / 25, 47 * ratio);
  for (const size of builtFont().sizes) {
    for (let scale = 1; scale * size.height <= tallest; ++scale) {
      const width = size.width * scale, height = size.height * scale;
      const larger = height > cell.height || (height === cell.height && width > cell.width);
      if (larger && 80 * width <= room.width) return { width, height, size: `${size.width}x${size.height}*${scale}` };
    }
  }
  return null;
}

export const frames = (program) => program.page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(done))));

// The canvas's backing store, the blink held lit, and where the grid lies in it.
export async function canvasPixels(program) {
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
export function offPalette(picture) {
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
export const cellsOf = (program) => program.page.evaluate(() =>
  [...document.querySelectorAll('#screen .row > span')].map((span) => ({
    glyph: span.textContent.codePointAt(0),
    fg: Number(span.className.match(/\bf(\d+)/)[1]),
    bg: Number(span.className.match(/\bb(\d+)/)[1]),
    cursor: span.classList.contains('cursor'),
  })));

// The cells whose pixels are not the font's glyph for their byte, in their colours, each
// pixel of the font a square of `scale` device pixels (the cursor's cell aside).
export function cellsUnlikeTheFont(seen, cells, chosen) {
  const font = builtFont();
  const byteOf = new Map();
  for (let byte = 255; byte >= 1; --byte) byteOf.set(font.codes[byte], byte);
  const size = font.sizes.find((s) => s.width === chosen.width && s.height === chosen.height);
  if (!size) return [`no size ${chosen.width}x${chosen.height} in the font`];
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
