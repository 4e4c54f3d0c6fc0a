// The page on a tablet or a phone, in the browser's touch emulation: a row of on-screen keys
// while no keyboard has been used, the grid and the row in the window, taps that drive the
// program, and the system keyboard's text (input events, no key events) reaching it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { largerCellFitting, gridFont } from './support/bitmap_font.mjs';
import { browserForTestFile, openAtIntro } from './support/browser.mjs';

const NAME_ROW = ' │                                     │    │ шаг                            │';
const COMMAND_1 = ' │   1        4            2           │    │       4 - поставить метку   │';
const TWO_MARKS =
    '│    │    │    │    │    │    │    │ v  │ v  │    │    │    │    │    │    │   │';

const env = browserForTestFile();

const openOnTouch = (viewport, deviceScaleFactor = 2) =>
  openAtIntro(env, { viewport, deviceScaleFactor, hasTouch: true });

async function tap(program, ...labels) {
  for (const label of labels) {
    await program.page.locator('#keys button', { hasText: label }).first().tap();
  }
}

// The boxes of the grid, the key row and each on-screen key, in CSS pixels.
async function layout(program) {
  return program.page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      view: { width: document.documentElement.clientWidth, height: window.innerHeight },
      grid: box(document.getElementById('pixels')),
      row: document.getElementById('keys').hidden ? null : box(document.getElementById('keys')),
      keys: [...document.querySelectorAll('#keys button')].filter((b) => !b.hidden).map((b) => ({ label: b.textContent, ...box(b) })),
      turn: !document.getElementById('turn').hidden,
    };
  });
}

const KEY_LABELS = ['ESC', 'F1', '←', '↑', '↓', '→', 'Enter', 'Пробел', '⌫', '⌨ Набор'];

const inside = (box, view) => box.left >= 0 && box.top >= 0 && box.right <= view.width && box.bottom <= view.height;

describe('on-screen keys', () => {
  // Where the keys stand: below the grid, or beside it on a phone held sideways, where the
  // grid then takes the rest of the width.
  const FITS = [
    { name: 'a tablet in landscape', viewport: { width: 1024, height: 768 }, ratio: 2, keys: 'below' },
    { name: 'a tablet upright', viewport: { width: 768, height: 1024 }, ratio: 2, keys: 'below' },
    { name: 'a phone in landscape', viewport: { width: 844, height: 390 }, ratio: 3, keys: 'beside' },
  ];
  for (const device of FITS) {
    test(`${device.name}: the grid and every key ${device.keys} it in the window`, async () => {
      const program = await openOnTouch(device.viewport, device.ratio);
      const seen = await layout(program);
      assert.ok(seen.row, 'no key row');
      assert.ok(inside(seen.grid, seen.view), `grid ${JSON.stringify(seen.grid)}`);
      assert.deepEqual(seen.keys.map((key) => key.label).slice(0, 10), KEY_LABELS);
      for (const key of seen.keys) {
        assert.ok(inside(key, seen.view), `key ${key.label} outside the window`);
        if (device.keys === 'below') assert.ok(key.top >= seen.grid.bottom, `key ${key.label} over the grid`);
        else assert.ok(key.left >= seen.grid.right, `key ${key.label} over the grid`);
      }
      if (device.keys === 'beside') {
        // The largest grid the room left of the keys takes: of the bitmap font's sizes
        // times a whole number, none larger fits; in the system's font, all the width or
        // all the height, short of a cell at most.
        const keysLeft = Math.min(...seen.keys.map((key) => key.left));
        const font = await gridFont(program);
        if (font.kind === 'bitmap') {
          const cell = await program.page.evaluate(() => {
            const cells = document.getElementById('cells').getBoundingClientRect();
            return { width: Math.round(cells.width * devicePixelRatio / 80), height: Math.round(cells.height * devicePixelRatio / 25) };
          });
          const larger = largerCellFitting(cell, { width: (keysLeft - 8) * device.ratio, height: seen.view.height * device.ratio },
              device.ratio);
          assert.equal(larger, null, `grid ${seen.grid.width}x${seen.grid.height} px, keys from ${keysLeft} px`);
        } else {
          assert.ok(seen.grid.width >= keysLeft - 8 - seen.grid.width / 80 ||
              seen.grid.height >= seen.view.height - seen.grid.height / 25,
              `grid ${seen.grid.width}x${seen.grid.height} px, keys from ${keysLeft} px`);
        }
      }
      assert.equal(seen.turn, false);
      await program.close();
    });
  }

  // Every key and control a finger's target, measured where fingers are smallest.
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    test(`${viewport.width}x${viewport.height} at 3: every key and control at least 44x44 CSS px`, async () => {
      const program = await openOnTouch(viewport, 3);
      await program.page.waitForFunction(() => !document.getElementById('catalogue-open').disabled);
      await program.page.locator('#catalogue-link-make').click();
      await program.page.waitForFunction(() => !document.getElementById('catalogue-link').hidden);
      const small = await program.page.evaluate(() =>
        [...document.querySelectorAll('#keys button, #catalogue button, #catalogue label, #catalogue-link')]
            .filter((element) => !element.closest('[hidden]'))
            .map((element) => {
              const r = element.getBoundingClientRect();
              return { what: element.id || element.textContent.trim(), width: r.width, height: r.height };
            })
            .filter((target) => target.width < 44 || target.height < 44));
      assert.deepEqual(small, []);
      await program.close();
    });
  }

  // Its sign is drawn, in no font: the system's fonts may have none for it and show a box.
  test('the full-screen key, a drawn sign by its name, asks the browser for the whole screen and back', async () => {
    const program = await openOnTouch({ width: 844, height: 390 }, 3);
    const key = program.page.getByRole('button', { name: 'Во весь экран', exact: true });
    const drawn = await key.evaluate((button) => {
      const icon = button.querySelector('svg');
      const r = icon?.getBoundingClientRect();
      return { text: button.textContent.trim(), icon: icon ? [r.width >= 12, r.height >= 12] : null };
    });
    assert.deepEqual(drawn, { text: '', icon: [true, true] });
    await key.tap();
    await program.page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    await key.tap();
    await program.page.waitForFunction(() => document.fullscreenElement === null);
    await program.close();
  });

  test('a phone upright: the grid at the phone\'s width and a note to turn it', async () => {
    const program = await openOnTouch({ width: 390, height: 844 }, 3);
    const seen = await layout(program);
    assert.ok(seen.turn, 'no note to turn the phone');
    assert.ok(inside(seen.grid, seen.view));
    // Whole-pixel cells leave less than a device pixel per column unused.
    assert.ok(seen.grid.width > seen.view.width - 8 - 80 / 3, `grid ${seen.grid.width} px wide`);
    assert.ok(seen.keys.every((key) => inside(key, seen.view)));
    await program.close();
  });

  test('taps and the system keyboard drive the program: a name, fields, the editor, help', async () => {
    const program = await openOnTouch({ width: 1024, height: 768 });
    await tap(program, 'ESC');
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
    await tap(program, '↓', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    // As a phone types: text into the focused field, no key events; a slip wiped by the
    // on-screen Backspace.
    await tap(program, '⌨');
    assert.equal(await program.page.evaluate(() => document.activeElement.id), 'typing');
    const keyboardKind = () => program.page.evaluate(() => document.getElementById('typing').inputMode);
    assert.equal(await keyboardKind(), 'text', 'letters for a name');
    await program.page.keyboard.insertText('шагг');
    await tap(program, '⌫', 'Enter');
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await program.waitForRow(18, NAME_ROW);
    // The fields of a command are numbers: the system keyboard offers digits.
    await program.page.waitForFunction(() => document.getElementById('typing').inputMode === 'numeric');
    for (const number of ['4', '2', '6']) {
      await program.page.keyboard.insertText(number);
      await tap(program, 'Enter');
    }
    await program.waitForRow(9, COMMAND_1);
    assert.equal(await program.page.evaluate(() => document.activeElement.id), 'typing',
        'a tap on a key closed the system keyboard');
    await tap(program, 'Пробел');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    assert.equal(await keyboardKind(), 'text', 'no number is read in a menu');
    await tap(program, '↓', 'Enter');
    await program.waitForText('Поставить метку');
    await tap(program, '↓', '→', '↓', '←', '↑', '→');
    // The tape moves under the head, which stays in the middle: one mark, under it.
    await program.waitForRow(3,
        '│    │    │    │    │    │    │    │ v  │    │    │    │    │    │    │    │   │');
    await tap(program, '←', '↓');
    await program.waitForRow(3, TWO_MARKS);
    await tap(program, 'F1');
    await program.waitForText('ВНИМАНИЕ!!! Ставить метку на  отмеченную ячейку  и  сти-');
    await tap(program, 'ESC');
    await program.waitForRow(3, TWO_MARKS);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  const KEY_ROW_SHOWN = [
    { name: 'a device without touch', touch: false, shown: [false, false] },
    { name: 'a touch device until its keyboard is used', touch: true, shown: [true, false] },
  ];
  for (const device of KEY_ROW_SHOWN) {
    test(`${device.name}: the key row shown ${device.shown.join(', then ')}`, async () => {
      const program = await openAtIntro(env, {
        viewport: { width: 1024, height: 768 }, hasTouch: device.touch,
      });
      const before = await layout(program);
      await program.press('Esc');
      await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
      const afterKey = await layout(program);
      assert.deepEqual([before.row !== null, afterKey.row !== null], device.shown);
      // Without the row the grid takes its room.
      assert.ok(afterKey.grid.width >= before.grid.width);
      await program.close();
    });
  }
});

describe('touch and a keyboard together', () => {
  // Where the focus goes at each Tab, as the user sees it: what element, in the window or
  // not, and the key row's state then.
  const tabWalk = async (program, presses) => {
    const stops = [];
    for (let i = 0; i < presses; ++i) {
      await program.page.keyboard.press('Tab');
      stops.push(await program.page.evaluate(() => {
        const element = document.activeElement;
        const r = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        return {
          what: element.id || element.textContent.trim(),
          inKeys: Boolean(element.closest('#keys')),
          seen: element.checkVisibility({ opacityProperty: true, visibilityProperty: true }) &&
              r.width >= 4 && r.height >= 4 && style.opacity !== '0',
          rowShown: !document.getElementById('keys').hidden,
        };
      }));
    }
    return stops;
  };

  const DEVICES = [
    { name: 'a tablet in landscape', viewport: { width: 1024, height: 768 }, ratio: 2 },
    { name: 'a phone held sideways', viewport: { width: 844, height: 390 }, ratio: 3 },
  ];
  for (const device of DEVICES) {
    test(`${device.name}: Tab puts the key row away and stops only on controls in sight`, async () => {
      const program = await openOnTouch(device.viewport, device.ratio);
      await program.page.waitForFunction(() => !document.getElementById('catalogue-open').disabled);
      assert.ok((await layout(program)).row, 'no key row before a key');
      // Round the whole page and back to the grid: the controls below, the grid again.
      const stops = await tabWalk(program, 14);
      assert.deepEqual(stops.filter((stop) => stop.inKeys || !stop.seen || stop.rowShown), [],
          JSON.stringify(stops));
      assert.ok(stops.some((stop) => stop.what === 'screen-copy'), JSON.stringify(stops));
      assert.ok(stops.some((stop) => stop.what === 'grid-input'), JSON.stringify(stops));
      await program.close();
    });
  }

  // The keys stand fixed beside the grid on a phone held sideways: every control below the
  // grid, scrolled to, lies clear of them.
  test('a phone held sideways: no control below the grid under the keys', async () => {
    const program = await openOnTouch({ width: 844, height: 390 }, 3);
    await program.page.waitForFunction(() => !document.getElementById('catalogue-open').disabled);
    const covered = await program.page.evaluate(() => {
      const keys = document.getElementById('keys').getBoundingClientRect();
      const under = [];
      for (const control of document.querySelectorAll('#catalogue button, #catalogue label')) {
        if (!control.checkVisibility()) continue;
        control.scrollIntoView({ block: 'center' });
        const r = control.getBoundingClientRect();
        const fixed = document.getElementById('keys').getBoundingClientRect();
        if (r.left < fixed.right && r.right > fixed.left && r.top < fixed.bottom && r.bottom > fixed.top) {
          under.push(control.id || control.textContent.trim());
        }
      }
      return { under, keys: keys.width > 0 };
    });
    assert.deepEqual(covered, { under: [], keys: true });
    await program.close();
  });
});
