// The page itself in a real browser: the introduction and the main menu as the grid shows
// them, blink, help, the fit to a small window, focus and reload, and the end of the
// program with its fresh start.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';

const MENU_ROW_10 = '                   │    ►      Готовая пpогpамма    ◄      │';
const MENU_ROW_12_CHOSEN = '                   │    ►      Ввод пpогpаммы       ◄      │';

const env = browserForTestFile();

describe('introduction and main menu', () => {
  test('intro page 1: blue text on light grey, the prompts in black, box drawing intact', async () => {
    const program = await openAtIntro(env);
    await program.waitForRow(1, '         Пpограмма  является моделью  абстрактной  вычислительной');
    await program.waitForRow(19, '    ┌────────────────┬──────────────┬──────────────────────────┐');
    await program.waitForRow(24, '                   Для начала pаботы нажмите ESC.');
    assert.deepEqual(await program.cell(10, 1), { glyph: 'П', fg: 1, bg: 7 });
    assert.deepEqual(await program.cell(20, 24), { glyph: 'Д', fg: 0, bg: 7 });
    assert.deepEqual(await program.colourPairs(), ['0/7', '1/7']);
    await program.screenshot('intro');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('blinking prompts blink; plain text stays', async () => {
    const program = await openAtIntro(env, { reducedMotion: 'no-preference' });
    const seen = new Set();
    const plain = new Set();
    for (let i = 0; i < 40 && seen.size < 2; ++i) {
      seen.add((await program.cell(20, 24)).fg);
      plain.add((await program.cell(10, 1)).fg);
      await program.page.waitForTimeout(50);
    }
    assert.deepEqual([...seen].sort(), [0, 'blink']);
    assert.deepEqual([...plain], [1]);
    await program.close();
  });

  test('main menu: frame and items in yellow on blue, the pointer follows Down and Up', async () => {
    const program = await openAtMainMenu(env);
    await program.waitForRow(6, '                   ┌───────────────────────────────────────┐');
    await program.waitForRow(10, MENU_ROW_10);
    await program.waitForRow(15, '                   └───────────────────────────────────────┘');
    await program.waitForRow(18, '                               ESC-выход в DOS');
    assert.deepEqual(await program.colourPairs(), ['14/1']);
    await program.screenshot('main_menu');
    await program.press('Down');
    await program.waitForRow(12, MENU_ROW_12_CHOSEN);
    await program.press('Up');
    await program.waitForRow(10, MENU_ROW_10);
    await program.close();
  });

  test('moving the pointer redraws only the cells that changed', async () => {
    const program = await openAtMainMenu(env);
    await program.waitForRow(10, MENU_ROW_10);
    await program.page.evaluate(() => {
      window.redrawnCells = new Set();
      // A cell's text is written into its text node (characterData) or as a new node.
      new MutationObserver((changes) => {
        for (const change of changes) {
          if (change.type === 'childList') window.redrawnCells.add(change.target);
          if (change.type === 'characterData') window.redrawnCells.add(change.target.parentNode);
        }
      }).observe(document.getElementById('screen'), { childList: true, characterData: true, subtree: true });
    });
    await program.press('Down');
    await program.waitForRow(12, MENU_ROW_12_CHOSEN);
    // Two pointers off row 10, two onto row 12.
    assert.equal(await program.page.evaluate(() => window.redrawnCells.size), 4);
    await program.close();
  });

  test('the text cells follow the cursor: one cell holds it, a cell further right at each letter', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    const cursorAt = () => program.page.evaluate(() => {
      const spans = [...document.querySelectorAll('#screen .row > span')];
      return spans.flatMap((span, index) => (span.classList.contains('cursor') ? [index] : []));
    });
    await program.page.waitForFunction(() => document.querySelectorAll('#screen .row > span.cursor').length === 1);
    let [at] = await cursorAt();
    for (const letter of 'абв') {
      await program.type(letter);
      await program.page.waitForFunction((next) =>
        document.querySelectorAll('#screen .row > span')[next].classList.contains('cursor'), at + 1);
      assert.deepEqual(await cursorAt(), [at + 1]);
      ++at;
    }
    await program.close();
  });

  test('keys the program does not know are ignored', async () => {
    const program = await openAtMainMenu(env);
    // Tab is the browser's, for the focus (tests/web/keyboard.test.mjs).
    await program.press('Shift', 'PageDown', 'Home', 'F2', 'x', 'Backspace', 'Insert');
    // One Down after them moves the pointer one item: nothing before it did anything.
    await program.press('Down');
    await program.waitForRow(12, MENU_ROW_12_CHOSEN);
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('glyphs of control bytes, typed or pasted, are dropped as the terminal drops them', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    await program.type('ш');
    // "←" is byte 27 (ESC would abandon the name), "♪" 13 (Enter would take it as it is),
    // "☺" 1.
    const glyphs = '←♪☺';
    await program.type(glyphs);
    await program.page.evaluate((text) => {
      const field = document.getElementById('typing');
      field.value = text;
      field.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertFromPaste' }));
    }, glyphs);
    await program.type('г');
    await program.press('Enter');
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await program.waitForRow(18, ' │                                     │    │ шг                             │');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('F1 opens the main menu help, which the browser does not take; ESC returns', async () => {
    const program = await openAtMainMenu(env);
    await program.press('F1');
    await program.waitForText('В данном меню Вам предлагается выбрать один из двух ва-');
    await program.waitForRow(19, '                     Для пpодолжение pаботы - ESC');
    assert.equal(await program.page.evaluate(() => location.pathname), '/index.html');
    await program.screenshot('help');
    await program.press('Esc');
    await program.waitForRow(10, MENU_ROW_10);
    await program.close();
  });
});

describe('the page around the program', () => {
  test('a small window: the whole 80x25 grid shrinks to fit, nothing cropped', async () => {
    const program = await openAtMainMenu(env, { viewport: { width: 420, height: 240 } });
    const fit = await program.page.evaluate(() => {
      const rows = [...document.querySelectorAll('#screen .row')];
      const last = rows[24].children[79].getBoundingClientRect();
      const first = rows[0].children[0].getBoundingClientRect();
      return {
        rows: rows.length,
        columns: rows.map((r) => r.children.length),
        inside: first.left >= 0 && first.top >= 0 &&
            last.right <= window.innerWidth && last.bottom <= window.innerHeight,
      };
    });
    assert.equal(fit.rows, 25);
    assert.ok(fit.columns.every((n) => n === 80));
    assert.ok(fit.inside, 'the last cell lies outside the window');
    await program.page.setViewportSize({ width: 300, height: 160 });
    await program.page.waitForFunction(() => {
      const last = document.querySelectorAll('#screen .row')[24].children[79];
      const box = last.getBoundingClientRect();
      return box.right <= window.innerWidth && box.bottom <= window.innerHeight;
    });
    await program.press('Down');
    await program.waitForRow(12, MENU_ROW_12_CHOSEN);
    await program.close();
  });

  test('a tab that lost focus and got it back takes keys again', async () => {
    const program = await openAtIntro(env);
    const other = await env.browser.newPage();
    await other.bringToFront();
    await program.page.bringToFront();
    await program.press('Esc');
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
    await other.close();
    await program.close();
  });

  test('a reload in the middle of the program starts it afresh', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    await program.page.reload();
    await program.waitForText('Для начала pаботы нажмите ESC.');
    await program.press('Esc');
    await program.waitForRow(10, MENU_ROW_10);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('ESC in the main menu: the farewell stays, any key starts the program again', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Esc');
    await program.waitForRow(13, '                             G O O D   B Y E');
    await program.page.waitForFunction(() => !document.getElementById('ended').hidden);
    assert.equal((await program.screenText()).replaceAll(/[ \n]/g, ''), 'GOODBYE');
    assert.deepEqual(await program.visibleStatus(), ['ended']);
    // The farewell said when it shows, and the note after it (and a failure's) as live regions.
    assert.match(await program.page.locator('#announce').textContent(), /G O O D B Y E/);
    assert.equal(await program.page.getAttribute('#ended', 'role'), 'status');
    assert.equal(await program.page.getAttribute('#fault', 'role'), 'alert');
    await program.press('Enter');
    await program.waitForText('Для начала pаботы нажмите ESC.');
    assert.deepEqual(await program.visibleStatus(), []);
    await program.press('Esc');
    await program.waitForRow(10, MENU_ROW_10);
    await program.close();
  });
});
