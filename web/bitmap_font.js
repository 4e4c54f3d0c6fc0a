// The grid's font: Terminus's code page 866 glyphs (font.js, written at build time by
// web/embed_font.py), in the sizes the font comes in, each scaled by a whole number only, so
// that every pixel of a glyph is a square of whole device pixels and every pixel of the
// picture one of the screen's colours. web/screen.js picks a size with pick(), writes the
// cells into the grid's pixels (surface, drawCell) and puts the changed ones into the canvas
// (flush).
'use strict';

(function () {
  const font = window.PostMachineFont;
  if (!font) return;
  const COLUMNS = 80;
  const ROWS = 25;

  // The byte of the code page that draws a code point: the program hands the page the code
  // point each cell's byte stands for (kCp866Glyph in src/platform/cp866.h, the table
  // font.js was made with). A code point two bytes draw (the space: bytes 0 and 32) takes
  // the lower byte above 0, the byte the program writes for it.
  // A table rather than a map: it is asked for every cell drawn.
  const byteOf = new Int16Array(0x10000).fill(-1);
  for (let byte = 255; byte >= 1; --byte) if (font.codes[byte] < 0x10000) byteOf[font.codes[byte]] = byte;

  const sizes = font.sizes.map((size) => {
    const raw = atob(size.bits);
    const bits = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bits[i] = raw.charCodeAt(i);
    return { width: size.width, height: size.height, rowBytes: Math.ceil(size.width / 8), bits };
  });

  // Is the pixel (x, y) of the byte's glyph in size `size` (an index into sizes) set?
  function pixel(size, byte, x, y) {
    const s = sizes[size];
    const at = (byte * s.height + y) * s.rowBytes + (x >> 3);
    return (s.bits[at] >> (7 - (x & 7))) & 1;
  }

  // The largest cell, of a size of the font times a whole number, whose 80x25 grid fits
  // `roomWidth` x `roomHeight` device pixels, its height at most `tallest`; with
  // `byWidthOnly` the width alone counts (a phone held upright scrolls to the rest). Null
  // where not even the smallest fits.
  function pick(roomWidth, roomHeight, byWidthOnly, tallest) {
    let best = null;
    sizes.forEach((s, size) => {
      let scale = Math.floor(roomWidth / (COLUMNS * s.width));
      if (!byWidthOnly) scale = Math.min(scale, Math.floor(roomHeight / (ROWS * s.height)), Math.floor(tallest / s.height));
      if (scale < 1) return;
      const width = s.width * scale, height = s.height * scale;
      // Of two sizes that come to the same cell, the font's own larger one: its finer detail.
      if (!best || height > best.height || (height === best.height && width > best.width) ||
          (height === best.height && width === best.width && scale < best.scale)) {
        best = { size, scale, width, height, fontWidth: s.width, fontHeight: s.height };
      }
    });
    return best;
  }

  // Each glyph's rows as numbers, the leftmost pixel in the row's top bit (width bits).
  const rowsOf = sizes.map((s, size) => {
    const rows = new Uint16Array(256 * s.height);
    for (let byte = 0; byte < 256; ++byte) {
      for (let y = 0; y < s.height; ++y) {
        let row = 0;
        for (let x = 0; x < s.width; ++x) row = (row << 1) | pixel(size, byte, x, y);
        rows[byte * s.height + y] = row;
      }
    }
    return rows;
  });

  // A colour '#rrggbb' as the 32 bits of an opaque pixel of an ImageData on this machine.
  const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  function pixelFrom(colour) {
    const value = parseInt(colour.slice(1), 16);
    const r = value >> 16, g = (value >> 8) & 255, b = value & 255;
    return (littleEndian ? ((255 << 24) | (b << 16) | (g << 8) | r) : ((r << 24) | (g << 16) | (b << 8) | 255)) >>> 0;
  }

  // The grid's pixels, `pick`'s cell `chosen` by 80x25 cells, in the 16 colours of `palette`
  // ('#rrggbb'): each cell is copied in from a tile of its glyph in its two colours (tileOf),
  // and what changed goes to the canvas with one putImageData (flush). A cell so costs a few
  // hundred plain copies; a drawImage per cell costs the canvas several times that, in
  // software rendering most of all.
  function surface(chosen, palette) {
    const width = COLUMNS * chosen.width, height = ROWS * chosen.height;
    const image = new ImageData(width, height);
    return {
      chosen, width, height, image, pixels: new Uint32Array(image.data.buffer), dirty: null,
      tiles: tilesFor(chosen, palette),
    };
  }

  // The tiles of one cell size and palette, shared by every surface of them (the screen's and
  // its pictures'): a glyph in a pair of colours as the cell's pixels, row after row, made when
  // first drawn. A screen uses a few hundred of the 65536 pairs of glyph and colours; past
  // MAX_TILES (a long session through many colours) they are made afresh.
  const MAX_TILES = 4096;
  const tileSets = new Map();
  function tilesFor(chosen, palette) {
    const key = `${chosen.size}*${chosen.scale} ${palette.join()}`;
    let set = tileSets.get(key);
    if (!set) {
      set = { chosen, colours: Uint32Array.from(palette, pixelFrom), list: new Array(65536), count: 0 };
      tileSets.set(key, set);
    }
    return set;
  }

  function tileOf(set, byte, fg, bg) {
    const key = (byte << 8) | (fg << 4) | bg;
    const known = set.list[key];
    if (known !== undefined) return known;
    if (set.count >= MAX_TILES) {
      set.list = new Array(65536);
      set.count = 0;
    }
    ++set.count;
    return set.list[key] = makeTile(set.chosen, byte, set.colours[fg], set.colours[bg]);
  }

  // The glyph of `byte` in the pixel `fg` on `bg`, each of the font's pixels a square of
  // `chosen.scale` pixels.
  function makeTile(chosen, byte, fg, bg) {
    const s = sizes[chosen.size], rows = rowsOf[chosen.size], scale = chosen.scale;
    const tile = new Uint32Array(chosen.width * chosen.height);
    let at = 0;
    for (let fy = 0; fy < s.height; ++fy) {
      const bits = rows[byte * s.height + fy];
      const start = at;
      for (let fx = s.width - 1; fx >= 0; --fx) {
        const c = (bits >> fx) & 1 ? fg : bg;
        for (let i = 0; i < scale; ++i) tile[at++] = c;
      }
      for (let r = 1; r < scale; ++r, at += chosen.width) tile.copyWithin(at, start, start + chosen.width);
    }
    return tile;
  }

  // Writes the glyph of `byte` in colour `fg` on colour `bg` (numbers into the palette) at the
  // cell's corner (x, y), with the bottom `cursor` pixel rows in the foreground (0: no cursor).
  function drawCell(target, byte, fg, bg, x, y, cursor) {
    const { chosen, pixels, width } = target;
    const tile = tileOf(target.tiles, byte, fg, bg);
    const w = chosen.width, h = chosen.height;
    const body = Math.max(0, h - cursor);
    let from = 0, to = y * width + x;
    for (let r = 0; r < body; ++r, to += width) {
      for (let i = 0; i < w; ++i) pixels[to + i] = tile[from++];
    }
    for (let r = body; r < h; ++r, to += width) pixels.fill(target.tiles.colours[fg], to, to + w);
    const d = target.dirty;
    if (!d) target.dirty = { x0: x, y0: y, x1: x + w, y1: y + h };
    else {
      if (x < d.x0) d.x0 = x;
      if (y < d.y0) d.y0 = y;
      if (x + w > d.x1) d.x1 = x + w;
      if (y + h > d.y1) d.y1 = y + h;
    }
  }

  // Puts what changed since the last flush into `painter`, the grid's corner at (left, top)
  // of its canvas (putImageData ignores the painter's transform).
  function flush(target, painter, left, top) {
    const d = target.dirty;
    if (!d) return;
    target.dirty = null;
    painter.putImageData(target.image, left, top, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
  }

  window.PostMachineBitmapFont = {
    pick, surface, drawCell, flush, pixel,
    byteOf: (code) => (code < 0x10000 && byteOf[code] >= 0 ? byteOf[code] : undefined),
    sizes: sizes.map(({ width, height }) => ({ width, height })),
  };
})();
