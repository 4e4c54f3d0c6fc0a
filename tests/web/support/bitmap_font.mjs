// The page's bitmap font as the build put it into the page (build-web/font.js), read here
// apart from the page's own reading of it (web/bitmap_font.js), and what the page's choice
// of a size must be.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

import { webDir } from './browser.mjs';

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
