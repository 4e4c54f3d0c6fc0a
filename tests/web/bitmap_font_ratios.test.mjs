// The grid in the bitmap font at the device pixel ratios of the screens in use and under the
// browser's zoom: the font, scaled by a whole number, and every pixel of the canvas one of
// the 16 colours (tests/web/bitmap_font.test.mjs has the rest).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { canvasPixels, cellsOf, cellsUnlikeTheFont, gridFont, offPalette } from './support/bitmap_font.mjs';
import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import { SCREENS } from './support/screens.mjs';

// The browser's zoom from 50 % to 300 % on the windows of tests/web/zoom.test.mjs.
const ZOOMS = [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3];
const ZOOM_WINDOWS = [
  { viewport: { width: 1366, height: 768 }, ratio: 1 },
  { viewport: { width: 1280, height: 800 }, ratio: 2 },
];

const env = browserForTestFile();

describe('the bitmap font at every ratio', () => {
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

});
