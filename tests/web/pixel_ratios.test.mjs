// The picture the browser shows is the canvas's own, pixel for pixel, at the device pixel
// ratios of the screens in use: laptops at 100 % to 175 % and 2, phones at 2.25 to 3.5. A
// canvas laid out a fraction of a device pixel off its backing store is resampled, and its
// lines and cell edges smear.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import { decodePng } from './support/png.mjs';
import { SCREENS } from './support/screens.mjs';


const env = browserForTestFile();

// The canvas's backing store as a picture, where the browser laid the canvas out, in device
// pixels, and the screen as shown: taken again should the program have drawn in between.
async function canvasAndScreen(program) {
  const canvasNow = () => program.page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const canvas = document.getElementById('pixels');
      const box = canvas.getBoundingClientRect();
      done({
        png: canvas.toDataURL('image/png').split(',')[1],
        box: [box.left, box.top, box.width, box.height].map((v) => v * devicePixelRatio),
      });
    }))));
  await program.page.evaluate(() => PostMachinePage.holdBlink(false));
  for (;;) {
    const before = await canvasNow();
    const shown = await program.page.screenshot();
    const after = await canvasNow();
    if (before.png === after.png) {
      return { own: decodePng(Buffer.from(before.png, 'base64')), box: before.box, shown: decodePng(shown) };
    }
  }
}

describe('the canvas pixel for pixel', () => {
  for (const { ratio, viewport } of SCREENS) {
    test(`${viewport.width}x${viewport.height} at a pixel ratio of ${ratio}`, async () => {
      const program = await openAtMainMenu(env, { viewport, deviceScaleFactor: ratio });
      const { own, box, shown } = await canvasAndScreen(program);
      const [x0, y0, width, height] = box.map(Math.round);
      for (const v of box) assert.ok(Math.abs(v - Math.round(v)) < 0.02, `canvas edge at ${v} device px`);
      assert.deepEqual([width, height], [own.width, own.height], 'laid out at another size than its own');
      assert.ok(x0 + width <= shown.width && y0 + height <= shown.height, 'the canvas is not all in the window');
      const differing = [];
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const a = own.at(x, y), b = shown.at(x0 + x, y0 + y);
          if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) differing.push(`(${x},${y}) ${b} for ${a}`);
        }
      }
      assert.deepEqual(differing.slice(0, 4), [], `${differing.length} device pixels differ from the canvas`);
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});
