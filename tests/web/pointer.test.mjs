// Clicks and taps on the grid: each stands for the keys a student would press for it there,
// so the screens go as with those keys, at every pixel ratio; a tap opens no system keyboard
// and leaves one open for a number open; the on-screen keys stay.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { WAIT_LIMIT_MS, browserForTestFile, openAtIntro } from './support/browser.mjs';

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

// What the program does on the page, as a test watches it: the screens it has waited for a
// key on, and every glyph it has drawn, cell by cell, since the watch began.
async function watch(program) {
  await program.page.evaluate(() => {
    const page = window.PostMachinePage;
    const { wait, drawCells } = page;
    const watched = { keyWaits: [], drawn: [] };
    window.watched = watched;
    page.wait = (ms, untilKey, resolve) => {
      if (untilKey) watched.keyWaits.push(page.screenLines());
      return wait(ms, untilKey, resolve);
    };
    page.drawCells = (changes) => {
      for (let i = 0; i + 2 < changes.length; i += 3) watched.drawn.push([changes[i], changes[i + 1]]);
      return drawCells(changes);
    };
  });
}
const watched = (program) => program.page.evaluate(() => ({
  keyWaits: window.watched.keyWaits.length, drawn: window.watched.drawn.length,
}));
// Until the program waits for a key again after `seen` (a watched() of before), on a screen
// that holds `text` if one is given: that screen.
async function waitsAgain(program, seen, text = '') {
  const found = await program.page.waitForFunction(([n, t]) =>
    window.watched.keyWaits.slice(n).find((screen) => screen.includes(t)),
  [seen.keyWaits, text], { timeout: WAIT_LIMIT_MS });
  return found.jsonValue();
}
// The cells drawn since `seen`, as [column, row, glyph].
const drawnSince = (program, seen) => program.page.evaluate((from) =>
  window.watched.drawn.slice(from).map(([index, glyph]) =>
    [index % 80 + 1, Math.floor(index / 80) + 1, String.fromCodePoint(glyph)]), seen.drawn);
// The screen the program holds (its cells' glyphs), drawn or not yet laid out as text.
const screenModel = (program) => program.page.evaluate(() => PostMachinePage.screenLines());

// Paths by clicks and by keys. A step clicks `cell`, or types `keys` on the keys' walk (a
// step without a cell types them on both); then `then` shows, or row `row[0]` is `row[1]`,
// or, with `waits`, the program waits for a key again (on a screen with `then` in it): the
// screen it waits on is compared between the walks. Keys on a device with touch are its
// on-screen keys. `drawn`: a glyph the step draws on its way, [column, row, glyph].
//
// The intro's pages, two menus' items, the editor's head cell and a cell beside it.
const PATH = [
  { cell: [40, 5], keys: ['Enter'], then: 'РЕКОМЕНДУЕМАЯ ЛИТЕРАТУРА:' },
  { cell: [1, 1], keys: ['Enter'], then: 'ВАРИАНТЫ РАБОТЫ:' },
  { cell: [53, 10], keys: ['Enter'], then: ' РЕЖИМЫ РАБОТЫ:' },
  { cell: [53, 12], keys: ['Down', 'Enter'], then: 'Шаг вправо' },
  { cell: [40, 3], keys: ['Down'], row: [3, HEAD_ROW] },
  { cell: [50, 4], keys: ['Right', 'Right'], row: [3, SHIFTED_ROW] },
];

// A help page from the main menu: a click on its text turns the page, one on the second page
// leaves, and one on the first page's ESC prompt leaves at once; the menu takes Down then.
const HELP_FIRST_PAGE = 'Пункт "Готовая программа".';
const HELP_SECOND_PAGE = 'Пункт "Ввод  программы".';
const POINTER_ON_SECOND = '                   │    ►      Ввод пpогpаммы       ◄      │';
const HELP_PATH = [
  { cell: [30, 24], keys: ['Esc'], then: 'ВАРИАНТЫ РАБОТЫ:' },
  { keys: ['F1'], then: HELP_FIRST_PAGE },
  { cell: [40, 3], keys: ['Enter'], then: HELP_SECOND_PAGE },
  { cell: [40, 3], keys: ['Esc'], then: 'ВАРИАНТЫ РАБОТЫ:' },
  { keys: ['F1'], then: HELP_FIRST_PAGE },
  { cell: [30, 19], keys: ['Esc'], then: 'ВАРИАНТЫ РАБОТЫ:' },  // the first page's last row
  { keys: ['Down'], row: [12, POINTER_ON_SECOND] },
];

// To the run-modes menu of the built-in program, a mark put under the head first (ESC leaves
// the editor, where a click means a cell).
const TO_RUN_MODES = [
  { cell: [30, 24], keys: ['Esc'], then: 'ВАРИАНТЫ РАБОТЫ:' },  // the intro's ESC prompt
  { cell: [53, 10], keys: ['Enter'], then: ' РЕЖИМЫ РАБОТЫ:' },
  { cell: [53, 12], keys: ['Down', 'Enter'], then: 'Шаг вправо' },
  { cell: [40, 3], keys: ['Down'], row: [3, HEAD_ROW] },
  { keys: ['Esc'], then: ' РЕЖИМЫ РАБОТЫ:' },
  { cell: [53, 10], keys: ['Enter'], then: 'Автоматический' },
];
const RUN_HEADER = 'Адpес         К о д         о п е p а ц и и         Номеp адpеса пеpехода';

// The speed box's second item: its pointer goes there, then the run at that pace, to its end.
const SPEED_PATH = [
  ...TO_RUN_MODES,
  { cell: [53, 10], keys: ['Enter'], then: 'АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ' },
  // The item's row at the box's right pointer column; the left pointer drawn on that row.
  { cell: [74, 16], keys: ['Down', 'Enter'], drawn: [48, 16, '►'], then: RUN_HEADER, waits: true },
];

// A step run: each click anywhere on the run screen is one command, as each Enter is.
const STEP_PATH = [
  ...TO_RUN_MODES,
  { cell: [34, 12], keys: ['Down', 'Enter'], then: RUN_HEADER, waits: true },
  { cell: [40, 15], keys: ['Enter'], waits: true },
  { cell: [1, 1], keys: ['Enter'], waits: true },
];

// The on-screen keys for keys as the tests name them.
const ON_SCREEN_KEYS = { Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Space: ' ' };
async function tapKeys(program, keys) {
  for (const key of keys) {
    await program.page.locator(`#keys button[data-key="${ON_SCREEN_KEYS[key] ?? key}"]`).tap();
  }
}

// The screens waited on with `waits`, in order.
async function walk(program, path, act, type) {
  await watch(program);
  const screens = [];
  for (const step of path) {
    const seen = await watched(program);
    if (step.cell) await act(step);
    else await type(step.keys);
    if (step.then) await program.waitForText(step.then);
    if (step.row) await program.waitForRow(...step.row);
    if (step.waits) screens.push(await waitsAgain(program, seen, step.then));
    if (step.drawn) {
      const [column, row, glyph] = step.drawn;
      const drawn = await drawnSince(program, seen);
      assert.ok(drawn.some(([c, r, g]) => c === column && r === row && g === glyph),
          `${glyph} was never drawn at ${column},${row}`);
    }
  }
  return screens;
}

// The same screens by clicks (or taps) and by keys; where the device has touch, the taps
// opened no system keyboard and left the on-screen keys.
async function sameAsByKeys(setup, path) {
  const clicked = await openAtIntro(env, setup.options);
  const clickedScreens = await walk(clicked, path, (step) => setup.click(clicked, ...step.cell),
      (keys) => setup.options.hasTouch ? tapKeys(clicked, keys) : clicked.press(...keys));
  const typed = await openAtIntro(env, { ...setup.options, hasTouch: false });
  const typedScreens = await walk(typed, path, (step) => typed.press(...step.keys),
      (keys) => typed.press(...keys));
  assert.deepEqual(clickedScreens, typedScreens);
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
    test(`${setup.name}: the same screens as by the keys`, () => sameAsByKeys(setup, PATH));
  }
  // The other screens by a mouse and by a finger: the pixel ratios are the path above's.
  const PATHS = { 'a help page': HELP_PATH, 'the speed box': SPEED_PATH, 'a step run': STEP_PATH };
  for (const setup of [SETUPS[1], SETUPS[4]]) {
    for (const [name, path] of Object.entries(PATHS)) {
      test(`${setup.name}: ${name} as by the keys`, () => sameAsByKeys(setup, path));
    }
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
    await watch(program);
    const before = await program.screenText();
    const beforeCells = await screenModel(program);
    // On the grid, on the line's address and on the field itself: once the program has taken
    // the tap and waits for a key again, it has drawn nothing, and the screen is as it was.
    for (const [column, row] of [[40, 12], [5, 9], [15, 9]]) {
      const seen = await watched(program);
      await BY_TAP(program, column, row);
      await waitsAgain(program, seen);
      assert.deepEqual(await drawnSince(program, seen), [], `the tap at ${column},${row} drew`);
      assert.equal(await screenModel(program), beforeCells);
    }
    assert.equal(await program.screenText(), before);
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
