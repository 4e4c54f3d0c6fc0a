// The grid's font: Terminus's code page 866 glyphs (font.js, written at build time by
// web/embed_font.py), in the sizes the font comes in, each scaled by a whole number only, so
// that every pixel of a glyph is a square of whole device pixels and every pixel of the
// picture one of the screen's colours. web/screen.js picks a size with pick() and draws a
// cell with one drawImage from the atlas of the cell's two colours.
'use strict';

(function () {
  const font = window.PostMachineFont;
  if (!font) return;
  const COLUMNS = 80;
  const ROWS = 25;
  // The atlas: the 256 glyphs in 16 rows of 16, at the font's own size.
  const ATLAS_COLUMNS = 16;

  // The byte of the code page that draws a code point: the program hands the page the code
  // point each cell's byte stands for (kCp866Glyph in src/platform/cp866.h, the table
  // font.js was made with). A code point two bytes draw (the space: bytes 0 and 32) takes
  // the lower byte above 0, the byte the program writes for it.
  const byteOf = new Map();
  for (let byte = 255; byte >= 1; --byte) byteOf.set(font.codes[byte], byte);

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

  // The glyphs of one size in white on nothing (alpha 0 or 255, no other), made once.
  const masks = new Map();
  function maskOf(size) {
    if (masks.has(size)) return masks.get(size);
    const s = sizes[size];
    const canvas = document.createElement('canvas');
    canvas.width = ATLAS_COLUMNS * s.width;
    canvas.height = (256 / ATLAS_COLUMNS) * s.height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(canvas.width, canvas.height);
    for (let byte = 0; byte < 256; ++byte) {
      const x0 = (byte % ATLAS_COLUMNS) * s.width, y0 = Math.floor(byte / ATLAS_COLUMNS) * s.height;
      for (let y = 0; y < s.height; ++y) {
        for (let x = 0; x < s.width; ++x) {
          if (!pixel(size, byte, x, y)) continue;
          image.data.fill(255, ((y0 + y) * canvas.width + x0 + x) * 4, ((y0 + y) * canvas.width + x0 + x + 1) * 4);
        }
      }
    }
    context.putImageData(image, 0, 0);
    masks.set(size, canvas);
    return canvas;
  }

  // The glyphs of one size in one colour, on nothing: made when the colour is first drawn.
  const atlases = new Map();
  function atlasOf(size, colour) {
    const key = size + ' ' + colour;
    let atlas = atlases.get(key);
    if (atlas) return atlas;
    const mask = maskOf(size);
    atlas = document.createElement('canvas');
    atlas.width = mask.width;
    atlas.height = mask.height;
    const context = atlas.getContext('2d');
    context.drawImage(mask, 0, 0);
    context.globalCompositeOperation = 'source-in';
    context.fillStyle = colour;
    context.fillRect(0, 0, atlas.width, atlas.height);
    atlases.set(key, atlas);
    return atlas;
  }

  // The glyphs of one size in one colour on another, opaque: a cell is then one drawImage.
  function pairAtlasOf(size, colour, background) {
    const key = size + ' ' + colour + ' ' + background;
    let atlas = atlases.get(key);
    if (atlas) return atlas;
    const glyphs = atlasOf(size, colour);
    atlas = document.createElement('canvas');
    atlas.width = glyphs.width;
    atlas.height = glyphs.height;
    const context = atlas.getContext('2d', { alpha: false });
    context.fillStyle = background;
    context.fillRect(0, 0, atlas.width, atlas.height);
    context.drawImage(glyphs, 0, 0);
    atlases.set(key, atlas);
    return atlas;
  }

  // Draws the cell of `byte` in `colour` on `background` into `painter` at (x, y), `pick`'s
  // cell `chosen`: the atlas's pixels scaled by its whole number, each a square, with no
  // smoothing (the painter's imageSmoothingEnabled is the caller's to turn off, with its
  // other settings).
  function draw(painter, chosen, byte, colour, background, x, y) {
    const s = sizes[chosen.size];
    painter.drawImage(pairAtlasOf(chosen.size, colour, background), (byte % ATLAS_COLUMNS) * s.width,
        Math.floor(byte / ATLAS_COLUMNS) * s.height, s.width, s.height, x, y, chosen.width, chosen.height);
  }

  window.PostMachineBitmapFont = {
    pick, draw, pixel,
    byteOf: (code) => byteOf.get(code),
    sizes: sizes.map(({ width, height }) => ({ width, height })),
  };
})();
