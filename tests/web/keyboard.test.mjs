// The page with the keyboard alone and with a screen reader: Tab between the grid and the
// controls and back, the catalogue's buttons worked from the keyboard, text from an input
// method reaching the program, the screen as words and what the live region says, and the
// screen taken away as text and as a picture.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { WAIT_LIMIT_MS, browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import { decodePng } from './support/png.mjs';
import { INTRO, MAIN_MENU, NEW_PROGRAM, chooseFile, lookUp, standInFilePicker } from './support/catalogue.mjs';

const NAME_ROW = ' │                                     │    │ шаг                            │';

const env = browserForTestFile();

const focused = (program) => program.page.evaluate(() => document.activeElement.id);

// Until the live region says something that holds `text`; what it says.
async function announced(program, text) {
  try {
    await program.page.waitForFunction((t) => document.getElementById('announce').textContent.includes(t),
        text, { timeout: WAIT_LIMIT_MS });
  } catch (error) {
    throw new Error(`never announced ${JSON.stringify(text)}: ${await program.page.locator('#announce').textContent()}`);
  }
  return program.page.locator('#announce').textContent();
}

describe('the keyboard alone', () => {
  test('Tab goes from the grid through the controls and Shift+Tab back; the grid takes keys again', async () => {
    const program = await openAtMainMenu(env);
    await program.page.waitForFunction(() => !document.getElementById('catalogue-open').disabled);
    assert.equal(await focused(program), 'grid-input');
    assert.equal(await program.page.evaluate(() =>
      getComputedStyle(document.getElementById('screen')).outlineStyle), 'none', 'a ring before any Tab');
    const order = [];
    const STOPS = ['catalogue-open', 'catalogue-examples', 'catalogue-save', 'catalogue-link-make',
      'screen-copy', 'screen-picture', 'check-run', 'recording-start', 'recording-open', 'catalogue-keep'];
    for (let i = 0; i < STOPS.length; ++i) {
      await program.page.keyboard.press('Tab');
      order.push(await focused(program));
    }
    assert.deepEqual(order, STOPS);
    for (let i = 0; i < STOPS.length; ++i) await program.page.keyboard.press('Shift+Tab');
    assert.equal(await focused(program), 'grid-input');
    assert.equal(await program.page.evaluate(() =>
      getComputedStyle(document.getElementById('screen')).outlineStyle), 'solid', 'no ring round the grid');
    // The program saw none of it: Down moves the pointer one item.
    await program.page.keyboard.press('ArrowDown');
    await program.waitForRow(12, '                   │    ►      Ввод пpогpаммы       ◄      │');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('Save and Link from the keyboard: the keys are the grid\'s again, without a ring', async () => {
    const program = await openAtMainMenu(env);
    await program.page.waitForFunction(() => !document.getElementById('catalogue-open').disabled);
    for (let i = 0; i < 3; ++i) await program.page.keyboard.press('Tab');
    assert.equal(await focused(program), 'catalogue-save');
    await standInFilePicker(program);
    await program.page.keyboard.press('Enter');
    const saved = await program.page.waitForFunction(() => window.savedFiles[0]);
    assert.match((await saved.jsonValue()).name, /\.pmc$/);
    assert.equal(await focused(program), 'grid-input');
    assert.equal(await program.page.evaluate(() =>
      getComputedStyle(document.getElementById('screen')).outlineStyle), 'none');
    for (let i = 0; i < 4; ++i) await program.page.keyboard.press('Tab');
    assert.equal(await focused(program), 'catalogue-link-make');
    await program.page.keyboard.press(' ');
    await program.page.waitForFunction(() => !document.getElementById('catalogue-link').hidden);
    assert.match(await program.page.inputValue('#catalogue-link'), /#catalogue=/);
    assert.equal(await focused(program), 'grid-input');
    // Open: Enter asks for the file chooser as a click does (the chooser itself held back).
    await program.page.evaluate(() => document.getElementById('catalogue-file').addEventListener('click', (event) => {
      event.preventDefault();
      window.fileAsked = true;
    }));
    await program.page.keyboard.press('Tab');
    assert.equal(await focused(program), 'catalogue-open');
    await program.page.keyboard.press('Enter');
    await program.page.waitForFunction(() => window.fileAsked === true, null, { timeout: WAIT_LIMIT_MS });
    await program.close();
  });

  test('an input method\'s composition and inserted text reach the program as typed keys', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    assert.equal(await focused(program), 'grid-input');
    const cdp = await program.page.context().newCDPSession(program.page);
    // A word composed in two steps, then committed.
    await cdp.send('Input.imeSetComposition', { text: 'ш', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: 'ша', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: 'ша' });
    await program.page.keyboard.insertText('г');
    await program.press('Enter');
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await program.waitForRow(18, NAME_ROW);
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

// Until the entry screen's name row shows `name` whole, and nothing after it (the box's
// border aside, which a long name wipes).
// From the main menu to the entry screen of a new program named `name`.
async function enterNewProgram(program, name) {
  await program.press('Down', 'Enter');
  await program.waitForText('Введите имя новой программы:');
  await program.type(name);
  await program.press('Enter');
  await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
}

async function showsName(program, name) {
  const start = NAME_ROW.slice(0, NAME_ROW.indexOf('шаг')) + name;
  try {
    await program.page.waitForFunction(([t]) => {
      const row = document.querySelectorAll('#screen .row')[17].textContent;
      return row.startsWith(t) && /^ *│? *$/.test(row.slice(t.length));
    }, [start], { timeout: WAIT_LIMIT_MS });
  } catch (error) {
    throw new Error(`row 18 is ${JSON.stringify(await program.row(18))}, expected ${JSON.stringify(name)}`);
  }
}
const LONG_NAME = 'abcdefghijklmnopqrstuvwxyz01234';

// Text put into a field of the page's whole, as a paste, a drop or an insertion puts it.
function handOver(program, fieldId, text, inputType) {
  return program.page.evaluate(([id, t, type]) => {
    const field = document.getElementById(id);
    field.focus();
    field.value = t;
    field.dispatchEvent(new InputEvent('input', { data: t, inputType: type }));
  }, [fieldId, text, inputType]);
}

describe('pastes', () => {
  const WAYS = [
    ['pasted into the grid', (program, text) => handOver(program, 'grid-input', text, 'insertFromPaste')],
    ['pasted into the typing field', (program, text) => handOver(program, 'typing', text, 'insertFromPaste')],
    ['dropped onto the grid', (program, text) => handOver(program, 'grid-input', text, 'insertFromDrop')],
    ['inserted', (program, text) => program.page.keyboard.insertText(text)],
  ];
  for (const [way, give] of WAYS) {
    test(`a name of 31 characters ${way} at the name prompt arrives whole`, async () => {
      const program = await openAtMainMenu(env);
      await program.press('Down', 'Enter');
      await program.waitForText('Введите имя новой программы:');
      await give(program, LONG_NAME);
      await program.press('Enter');
      await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
      await showsName(program, LONG_NAME);
      assert.deepEqual(await program.visibleStatus(), []);
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }

  test('a paste past 4096 characters is refused whole, with a note, until the next key', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    await handOver(program, 'grid-input', 'a'.repeat(4097), 'insertFromPaste');
    assert.deepEqual(await program.visibleStatus(), ['paste-refused']);
    await program.type('ok');
    assert.deepEqual(await program.visibleStatus(), []);
    await program.press('Enter');
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await showsName(program, 'ok');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('keys typed ahead keep a keyboard buffer\'s 16, each one more dropped with a beep', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    // All at once, before the program has a turn to take any.
    await program.page.evaluate(() => {
      const grid = document.getElementById('grid-input');
      for (let i = 0; i < 20; ++i) grid.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }));
    });
    await program.press('Enter');
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await showsName(program, 'a'.repeat(16));
    const beeps = await program.page.evaluate(
      () => PostMachinePage.toneLog.filter((t) => t.kind === 'beep').length);
    assert.equal(beeps, 4);
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('a screen reader', () => {
  test('the main menu as words, one row each; Enter\'s new screen announced', async () => {
    const program = await openAtMainMenu(env);
    const tree = await program.page.locator('body').ariaSnapshot();
    assert.match(tree, /ВАРИАНТЫ РАБОТЫ:/);
    // Read with the Cyrillic "р" the screen draws as a Latin "p".
    assert.match(tree, /Готовая программа/);
    assert.doesNotMatch(tree, /пpогpамма/);
    assert.doesNotMatch(tree, /В А Р И А Н Т Ы/);
    await program.press('Enter');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    assert.match(await announced(program, 'РЕЖИМЫ РАБОТЫ:'), /РЕЖИМЫ РАБОТЫ:/);
    // A pointer's move: the item it now points at, not the whole screen.
    await program.press('Down');
    await program.page.waitForFunction(() => {
      const said = document.getElementById('announce').textContent;
      return said.includes('►') && !said.includes('РЕЖИМЫ РАБОТЫ');
    }, null, { timeout: WAIT_LIMIT_MS });
    await program.close();
  });

  // The accessibility tree as Chromium hands it to a screen reader: the grid's description is
  // the screen's rows, and every control, group and document has a name of its own.
  test('the grid is described by the screen\'s rows; everything a reader stops at is named', async () => {
    const program = await openAtMainMenu(env);
    await program.page.waitForFunction(() => !document.getElementById('check-run').disabled);
    const cdp = await program.page.context().newCDPSession(program.page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const value = (node, key) => node[key]?.value ?? '';
    const prop = (node, name) => node.properties?.find((p) => p.name === name)?.value.value;
    const grids = nodes.filter((node) => value(node, 'name').startsWith('Экран машины Поста'));
    assert.equal(grids.length, 1, JSON.stringify(grids));
    const description = value(grids[0], 'description');
    assert.notEqual(description, 'Текст экрана');
    assert.match(description, /ВАРИАНТЫ РАБОТЫ:/);
    assert.match(description, /Готовая программа/);
    // The last row too: all of them, not the window's alone.
    assert.match(description, /ESC-выход в DOS/);
    const NAMED = new Set(['button', 'checkbox', 'textbox', 'group', 'document', 'img']);
    const unnamed = nodes.filter((node) => !node.ignored && NAMED.has(value(node, 'role')) &&
        !prop(node, 'hidden') && value(node, 'name').trim() === '').map((node) => value(node, 'role'));
    assert.deepEqual(unnamed, []);
    assert.ok(nodes.some((node) => value(node, 'role') === 'document' && value(node, 'name') === 'Текст экрана'));
    await program.close();
  });

  // A catalogue opened from the main menu, which it is back at.
  async function openCatalogue(program, name, text) {
    await chooseFile(program, name, text);
    await program.waitForText(INTRO);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
  }
  // As many programs as the catalogue has room for.
  const FULL_CATALOGUE = 'postmachine catalogue 1\n' +
      Array.from({ length: 30 }, (_, i) => `\nprogram "p${i + 1}"\n1 6\n`).join('');
  // The live region says a row's text with each run of spaces as one.
  const spokenForm = (text) => text.trim().replace(/ {2,}/g, ' ');

  // Each a message shown for a moment, during a pause, and gone before the next key wait:
  // what the live region said is logged from before the message's key, and read once a
  // later key has had its effect.
  const MOMENTARY = [
    {
      name: 'a run without initial data',
      reach: async (program) => {
        await program.press('Enter');
        await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
      },
      keys: ['Enter'],
      message: 'ОШИБКА : НЕ ЗАДАНЫ ИСХОДНЫЕ ДАННЫЕ',
      after: async (program) => {
        await program.press('Esc');
        await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
      },
    },
    {
      name: 'the editor\'s refusal to erase an empty cell',
      reach: async (program) => {
        await program.press('Enter');
        await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
        await program.press('Down', 'Enter');
        await program.waitForText('Поставить метку');
      },
      keys: ['Up'],
      message: 'ERROR',
      after: async (program) => {
        await program.press('Down');
        await program.waitForText(' v  ');
      },
    },
    {
      name: 'an operation code out of the list in a command typed in',
      reach: (program) => enterNewProgram(program, 'ab'),
      keys: ['9', 'Enter'],
      message: 'см.подсказку',
      after: async (program) => {
        for (const field of ['4', '2', '6']) await program.press(field, 'Enter');
        await program.waitForRow(9, ' │   1        4            2           │    │       4 - поставить метку   │');
      },
    },
    {
      name: 'a number the entry screen cannot read',
      reach: (program) => enterNewProgram(program, 'ab'),
      keys: ['x', 'Enter'],
      message: 'ОШИБКА',
      after: async (program) => {
        for (const field of ['4', '2', '6']) await program.press(field, 'Enter');
        await program.waitForRow(9, ' │   1        4            2           │    │       4 - поставить метку   │');
      },
    },
    {
      name: 'a program deleted',
      reach: async (program) => {
        await openCatalogue(program, 'шаг.pmc', 'postmachine catalogue 1\n\nprogram "шаг"\n1 4 2\n2 6\n');
        assert.equal(await lookUp(program, 'шаг'), 'found');
      },
      keys: ['d'],
      message: 'ПРОГРАММА УДАЛЕНА',
      after: async (program) => {
        // The name is free now: a new program of that name.
        await program.type('шаг');
        await program.press('Enter');
        await program.waitForText(NEW_PROGRAM);
      },
    },
    {
      name: 'no room for a new program',
      reach: async (program) => {
        await openCatalogue(program, 'полный.pmc', FULL_CATALOGUE);
        await program.press('Down', 'Enter');
        await program.waitForText('Введите имя новой программы:');
        await program.type('new');
      },
      keys: ['Enter'],
      message: 'НЕТ МЕСТА ДЛЯ НОВОЙ ПРОГРАММЫ',
      after: async (program) => {
        // The main menu anew, its pointer on the first item again; then a key it takes.
        await program.waitForRow(10, '                   │    ►      Готовая пpогpамма    ◄      │');
        await program.press('Down');
        await program.waitForRow(12, '                   │    ►      Ввод пpогpаммы       ◄      │');
      },
    },
    {
      name: 'the farewell',
      reach: async () => {},
      keys: ['Esc'],
      message: 'G O O D   B Y E',
      after: (program) => program.page.waitForFunction(() => !document.getElementById('ended').hidden,
          null, { timeout: WAIT_LIMIT_MS }),
    },
  ];
  for (const { name, reach, keys, message, after } of MOMENTARY) {
    test(`a message shown for a moment is said when it shows: ${name}`, async () => {
      const program = await openAtMainMenu(env);
      await reach(program);
      await program.page.evaluate(() => {
        window.saidLog = [];
        const region = document.getElementById('announce');
        new MutationObserver(() => window.saidLog.push(region.textContent))
            .observe(region, { childList: true, characterData: true, subtree: true });
      });
      await program.press(...keys);
      await after(program);
      const said = await program.page.evaluate(() => window.saidLog);
      assert.ok(said.some((text) => text.includes(spokenForm(message))), JSON.stringify(said));
      assert.equal(await program.page.getAttribute('#announce', 'aria-live'), 'polite');
      await program.close();
    });
  }

  test('the entry screen\'s words read with Cyrillic letters; the grid keeps the screen\'s', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    await program.type('ab');
    await program.press('Enter');
    await program.waitForText('Адpес пеpехода');
    await program.page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Адрес'),
        null, { timeout: WAIT_LIMIT_MS });
    const text = await program.page.locator('#screen-text').textContent();
    assert.doesNotMatch(text, /Адpес/);
    assert.match(await program.screenText(), /Адpес/);
    await program.close();
  });

  test('a failure to load is an alert', async () => {
    const program = await env.open({
      beforeLoad: (page) => page.route('**/postmachine.wasm', (route) => route.abort()),
    });
    await program.page.waitForFunction(() => document.getElementById('status').classList.contains('fault'));
    assert.equal(await program.page.getAttribute('#status', 'role'), 'alert');
    await program.close();
  });
});

describe('the tape in words', () => {
  // Each key of the editor and what the live region says after it, alone: the tape's row
  // would be read as a lone "v".
  const EDITOR_STEPS = [
    { key: 'Right', said: 'Ячейка 1: пусто.' },
    { key: 'Down', said: 'Ячейка 1: метка.' },
    { key: 'Left', said: 'Ячейка 0: пусто.' },
    { key: 'Left', said: 'Ячейка −1: пусто.' },
    { key: 'Right', said: 'Ячейка 0: пусто.' },
    { key: 'Right', said: 'Ячейка 1: метка.' },
  ];
  test('the editor says the head\'s cell and what it holds; a step run the command to come', async () => {
    const program = await openAtMainMenu(env);
    await program.press('Enter');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    await program.press('Down', 'Enter');
    await program.waitForText('Поставить метку');
    // The new screen, then where the head is.
    assert.match(await announced(program, 'Ячейка 0: пусто.'), /Шаг вправо[^]*\nЯчейка 0: пусто\.$/);
    for (const { key, said } of EDITOR_STEPS) {
      await program.press(key);
      await program.page.waitForFunction((t) => document.getElementById('announce').textContent === t,
          said, { timeout: WAIT_LIMIT_MS }).catch(async () => {
        throw new Error(`after ${key}: ${await program.page.locator('#announce').textContent()}, not ${said}`);
      });
    }
    // A step run of the ready program over that tape: each key's command said before it.
    await program.press('Esc');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    await program.press('Enter');
    await program.waitForText('Шаговый');
    await program.press('Down', 'Enter');
    await program.waitForText('Номеp адpеса пеpехода');
    const first = await announced(program, 'Следующая команда 1: ');
    // The ready program's first command: a jump.
    assert.ok(first.endsWith('\nЯчейка 1: метка. Следующая команда 1: переход: на 2, если пусто, на 3, если метка.'),
        first);
    await program.press('Enter');
    await program.page.waitForFunction((before) => {
      const said = document.getElementById('announce').textContent;
      return said !== before && /^Ячейка −?\d+: (метка|пусто)\. Следующая команда \d+: .+\.$/.test(said);
    }, first, { timeout: WAIT_LIMIT_MS });
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('the screen taken away', () => {
  test('"Копировать экран" copies the 25 rows as the screen shows them', async () => {
    const program = await openAtMainMenu(env);
    await program.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await program.page.locator('#screen-copy').click();
    await announced(program, 'скопирован');
    // Said on the message line too, for the eye.
    await program.page.waitForFunction(() => {
      const line = document.getElementById('catalogue-message');
      return line.checkVisibility() && line.textContent === 'Текст экрана скопирован в буфер обмена.';
    });
    const copied = await program.page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, (await program.screenText()) + '\n');
    assert.equal(copied.split('\n').length, 26);
    await program.close();
  });

  test('"Копировать экран" without a clipboard: the text selected in a field to copy from', async () => {
    const program = await openAtMainMenu(env, {
      beforeLoad: (page) => page.addInitScript(() => { delete Navigator.prototype.clipboard; }),
    });
    await program.page.locator('#screen-copy').click();
    await program.page.waitForFunction(() => !document.getElementById('screen-copy-text').hidden);
    const field = await program.page.evaluate(() => {
      const f = document.getElementById('screen-copy-text');
      const line = document.getElementById('catalogue-message');
      const r = f.getBoundingClientRect(), grid = document.getElementById('pixels').getBoundingClientRect();
      return { focused: document.activeElement === f, value: f.value,
        selected: f.value.slice(f.selectionStart, f.selectionEnd),
        // All its rows in sight at once, each of the screen's 80 columns too, below the grid.
        rows: Math.round(f.clientHeight / parseFloat(getComputedStyle(f).lineHeight)),
        scrolls: f.scrollHeight > f.clientHeight || f.scrollWidth > f.clientWidth,
        belowGrid: r.top >= grid.bottom,
        note: line.checkVisibility() ? line.textContent : null };
    });
    assert.equal(field.value, await program.screenText());
    assert.equal(field.selected, field.value);
    assert.ok(field.focused);
    assert.deepEqual({ rows: field.rows, scrolls: field.scrolls, belowGrid: field.belowGrid }, { rows: 25, scrolls: false, belowGrid: true });
    assert.match(field.note, /^Буфер обмена недоступен: текст экрана выделен в поле ниже/);
    await program.close();
  });

  test('"Сохранить картинку" saves the grid as a PNG of the grid\'s size', async () => {
    const program = await openAtMainMenu(env);
    const [download] = await Promise.all([
      program.page.waitForEvent('download'), program.page.locator('#screen-picture').click(),
    ]);
    const file = await download.path();
    const { readFileSync } = await import('node:fs');
    const png = decodePng(readFileSync(file));
    const grid = await program.page.evaluate(() => {
      const box = document.getElementById('cells').getBoundingClientRect();
      return [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)];
    });
    assert.deepEqual([png.width, png.height], grid);
    assert.deepEqual(png.at(0, 0), [0, 0, 170]);
    await program.close();
  });
});
