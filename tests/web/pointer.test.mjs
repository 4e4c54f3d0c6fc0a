// Clicks and taps on the grid: each stands for the keys a student would press for it there,
// so the screens go as with those keys, at every pixel ratio; a tap opens no system keyboard
// and leaves one open for a number open; the on-screen keys stay.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro } from './support/browser.mjs';

const env = browserForTestFile();

const HEAD_ROW =
    '│    │    │    │    │    │    │    │ v  │    │    │    │    │    │    │    │   │';
const SHIFTED_ROW =
    '│    │    │    │    │    │ v  │    │    │    │    │    │    │    │    │    │   │';

// A point of a cell (1-based) near its bottom right corner, in the page's CSS pixels, by the
// grid's own box: the targets below have no target right of them or below them, so a point
// a little off the cell finds nothing.
const NEAR_CORNER = 0.85;
async function pointAt(program, column, row) {
  return program.page.evaluate(([c, r, f]) => {
    const box = document.getElementById('cells').getBoundingClientRect();
    return { x: box.left + (c - 1 + f) * box.width / 80, y: box.top + (r - 1 + f) * box.height / 25 };
  }, [column, row, NEAR_CORNER]);
}

const BY_MOUSE = async (program, column, row) => {
  const { x, y } = await pointAt(program, column, row);
  await program.page.mouse.click(x, y);
};
const BY_TAP = async (program, column, row) => {
  const { x, y } = await pointAt(program, column, row);
  await program.page.touchscreen.tap(x, y);
};

// The same path by clicks and by keys: the intro's pages, two menus' items, the editor's head
// cell and a cell beside it.
const PATH = [
  { cell: [40, 5], keys: ['Enter'], then: 'РЕКОМЕНДУЕМАЯ ЛИТЕРАТУРА:' },
  { cell: [1, 1], keys: ['Enter'], then: 'ВАРИАНТЫ РАБОТЫ:' },
  { cell: [53, 10], keys: ['Enter'], then: ' РЕЖИМЫ РАБОТЫ:' },
  { cell: [53, 12], keys: ['Down', 'Enter'], then: 'Шаг вправо' },
  { cell: [40, 3], keys: ['Down'], row: HEAD_ROW },
  { cell: [50, 4], keys: ['Right', 'Right'], row: SHIFTED_ROW },
];

async function walk(program, act) {
  for (const step of PATH) {
    await act(step);
    if (step.then) await program.waitForText(step.then);
    else await program.waitForRow(3, step.row);
  }
}

describe('clicks and taps on the grid', () => {
  const SETUPS = [
    { name: 'a mouse at ratio 1', options: { deviceScaleFactor: 1 }, click: BY_MOUSE },
    { name: 'a mouse at ratio 1.25', options: { deviceScaleFactor: 1.25 }, click: BY_MOUSE },
    { name: 'a mouse at ratio 2 in a small window',
      options: { deviceScaleFactor: 2, viewport: { width: 700, height: 500 } }, click: BY_MOUSE },
    { name: 'a mouse at ratio 3', options: { deviceScaleFactor: 3 }, click: BY_MOUSE },
    { name: 'a finger on a tablet',
      options: { deviceScaleFactor: 2, viewport: { width: 1024, height: 768 }, hasTouch: true },
      click: BY_TAP },
    { name: 'a finger on a phone held sideways',
      options: { deviceScaleFactor: 3, viewport: { width: 844, height: 390 }, hasTouch: true },
      click: BY_TAP },
  ];
  for (const setup of SETUPS) {
    test(`${setup.name}: the same screens as by the keys`, async () => {
      const clicked = await openAtIntro(env, setup.options);
      await walk(clicked, (step) => setup.click(clicked, ...step.cell));
      const typed = await openAtIntro(env, { ...setup.options, hasTouch: false });
      await walk(typed, (step) => typed.press(...step.keys));
      assert.equal(await clicked.screenText(), await typed.screenText());
      if (setup.options.hasTouch) {
        const seen = await clicked.page.evaluate(() => ({
          focus: document.activeElement.id,
          gridKeyboard: document.getElementById('grid-input').inputMode,
          keysShown: !document.getElementById('keys').hidden,
        }));
        assert.notEqual(seen.focus, 'typing', 'a tap opened the system keyboard');
        assert.equal(seen.gridKeyboard, 'none');
        assert.ok(seen.keysShown, 'the on-screen keys went away');
      }
      assert.deepEqual(clicked.errors, []);
      await clicked.close();
      await typed.close();
    });
  }

  // Off an item and in the name prompt a click is nothing: the keys after it act as alone.
  test('a click outside the items and in the name prompt is nothing', async () => {
    const screens = [];
    for (const clicks of [true, false]) {
      const program = await openAtIntro(env, {});
      await program.press('Esc');
      await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
      if (clicks) for (const [column, row] of [[40, 11], [10, 10], [40, 20], [70, 12]]) await BY_MOUSE(program, column, row);
      await program.press('Down', 'Enter');
      await program.waitForText('Введите имя новой программы:');
      if (clicks) {
        await BY_MOUSE(program, 40, 12);
        await BY_MOUSE(program, 1, 1);
      }
      await program.type('abq');
      await program.waitForText('abq');
      screens.push(await program.screenText());
      assert.deepEqual(program.errors, []);
      await program.close();
    }
    assert.equal(screens[0], screens[1]);
  });

  // The system keyboard open for a number stays open through a tap on the grid, and the tap
  // is nothing there.
  test('a tap while a number is read keeps the system keyboard', async () => {
    const program = await openAtIntro(env, {
      viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true,
    });
    await BY_TAP(program, 30, 24);  // the ESC prompt of the first page
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
    await BY_TAP(program, 30, 12);
    await program.waitForText('Введите имя новой программы:');
    await program.page.locator('#keys button', { hasText: '⌨' }).first().tap();
    await program.page.keyboard.insertText('tap');
    await program.page.locator('#keys button', { hasText: 'Enter' }).first().tap();
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await program.page.waitForFunction(() => document.getElementById('typing').inputMode === 'numeric');
    const before = await program.screenText();
    await BY_TAP(program, 40, 12);
    await BY_TAP(program, 5, 9);
    assert.equal(await program.page.evaluate(() => document.activeElement.id), 'typing',
        'a tap on the grid closed the system keyboard');
    const shown = await program.page.evaluate(() => document.getElementById('screen').textContent);
    await program.page.keyboard.insertText('4');
    // The digit is echoed in the code field: the screen's text changes (a frame later).
    await program.page.waitForFunction(
        (b) => document.getElementById('screen').textContent !== b, shown);
    assert.notEqual(await program.screenText(), before);
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});
