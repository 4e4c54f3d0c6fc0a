// The catalogue controls under the screen: a file opened (checked by the program's own
// reader, a bad one refused with its line and nothing restarted), the catalogue saved as a
// download, passed on as a link (inflated only up to the reader's limit), kept in this
// browser's storage by one tab at a time, the tab's own copy a reload comes back with, the
// questions asked before programs that are saved nowhere would be lost, and the keys the
// controls keep.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { deflateRawSync } from 'node:zlib';
import { after, before, describe, test } from 'node:test';

import { WAIT_LIMIT_MS, openAtIntro, openAtMainMenu, startBrowser } from './support/browser.mjs';

const INTRO = 'Для начала pаботы нажмите ESC.';
const MAIN_MENU = 'ВАРИАНТЫ РАБОТЫ:';
const NAME_TAKEN = 'удалить(d),восстановить(u)';
const NEW_PROGRAM = 'ВВОД НОВОЙ ПРОГРАММЫ';
const COMMAND_1 = ' │   1        4            2           │    │       4 - поставить метку   │';
const COMMAND_2 = ' │   2        6            -           │    │       5 - стеpеть метку     │';
const STORAGE_KEY = 'postmachine.catalogue';

// The catalogue of the program "шаг" typed by typeStep(), as the program writes it.
const STEP_CATALOGUE = 'postmachine catalogue 1\n\nprogram "шаг"\n1 4 2\n2 6\n';
// A teacher's file: a note, two programs, CRLF line ends.
const LESSONS = [
  'postmachine catalogue 1', '', '# Метка и стоп.', 'program "урок"', '1 4 2', '2 6', '',
  'program "скачок"', '1 3 2,1', '2 6', '',
].join('\r\n');

let env;
before(async () => {
  env = await startBrowser();
});
after(async () => {
  await env.close();
});

// From the main menu: a new program "шаг" (or `name`: 1 4 2, 2 6) typed and checked, then
// back in the main menu.
async function typeStep(program, name = 'шаг') {
  await program.press('Down', 'Enter');
  await program.waitForText('Введите имя новой программы:');
  await program.type(name);
  await program.press('Enter');
  await program.waitForText(NEW_PROGRAM);
  for (const field of ['4', '2', '6']) {
    await program.type(field);
    await program.press('Enter');
  }
  await program.waitForRow(10, COMMAND_2);
  await program.press('Space');
  await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
  await program.press('Esc');
  await program.waitForText(MAIN_MENU);
}

// From the main menu: whether the entry screen finds a program by that name ('found') or
// takes it for a new one ('new'). The program is left on that screen.
async function lookUp(program, name) {
  await program.press('Down', 'Enter');
  await program.waitForText('Введите имя новой программы:');
  await program.type(name);
  await program.press('Enter');
  const seen = await program.page.waitForFunction(([taken, fresh]) => {
    const text = document.getElementById('screen').textContent;
    return text.includes(taken) ? 'found' : text.includes(fresh) ? 'new' : null;
  }, [NAME_TAKEN, NEW_PROGRAM]);
  return seen.jsonValue();
}

// Restores the program the entry screen has just found and waits for its listing.
async function restoreFound(program, rows) {
  await program.type('u');
  await program.waitForText('Для запуска пpогpаммы нажмите любую клавишу...');
  for (const [n, text] of rows) await program.waitForRow(n, text);
}

async function chooseFile(program, name, contents) {
  await program.page.setInputFiles('#catalogue-file',
      { name, mimeType: 'text/plain', buffer: Buffer.from(contents) });
}

async function message(program) {
  return program.page.evaluate(() => {
    const line = document.getElementById('catalogue-message');
    return line.hidden ? '' : line.textContent;
  });
}

async function waitForMessage(program, part) {
  try {
    await program.page.waitForFunction((p) => {
      const line = document.getElementById('catalogue-message');
      return !line.hidden && line.textContent.includes(p);
    }, part, { timeout: WAIT_LIMIT_MS });
  } catch (error) {
    throw new Error(`the page never said ${JSON.stringify(part)}; it says ${JSON.stringify(await message(program))}`);
  }
}

async function stored(program) {
  return program.page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY);
}

// Ticking the box stores once the tab knows it holds the browser's storage.
async function waitForStored(program, text) {
  await program.page.waitForFunction(([key, t]) => localStorage.getItem(key) === t, [STORAGE_KEY, text]);
}

// What the page says about who keeps the programs ('' when it says nothing).
async function keepingNote(program) {
  return program.page.evaluate(() => {
    const line = document.getElementById('catalogue-keeping');
    return line.hidden ? '' : line.textContent;
  });
}

// Closes the tab as its user would: 'asked' when the browser's leave-page question came
// (it is then answered "leave"), 'closed' when the tab closed without one.
async function closeTab(program) {
  const outcome = new Promise((resolve) => {
    program.page.once('dialog', (dialog) => {
      resolve(dialog.type() === 'beforeunload' ? 'asked' : dialog.type());
      dialog.accept();
    });
    program.page.once('close', () => resolve('closed'));
  });
  await program.page.close({ runBeforeUnload: true });
  const seen = await outcome;
  await program.close();
  return seen;
}

async function download(program) {
  const [file] = await Promise.all([
    program.page.waitForEvent('download'),
    program.page.click('#catalogue-save'),
  ]);
  return { name: file.suggestedFilename(), text: await readFile(await file.path(), 'utf8') };
}

// The link the page makes of its catalogue: packing it takes the page a moment.
async function makeLink(program) {
  await program.page.click('#catalogue-link-make');
  await program.page.waitForFunction(() => document.getElementById('catalogue-link').value !== '');
  return program.page.inputValue('#catalogue-link');
}

// Every dialog answered as `accept()` says, its message noted in `asked`; `answered()` once
// the page has the answers (keys typed while a dialog is up would be lost).
function answerDialogs(program, accept) {
  const asked = [];
  const answers = [];
  program.page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    answers.push(accept() ? dialog.accept() : dialog.dismiss());
  });
  return { asked, answered: () => Promise.all(answers) };
}

describe('opening a catalogue file', () => {
  test('a good file starts the program afresh with its programs', async () => {
    const program = await openAtMainMenu(env);
    await chooseFile(program, 'уроки.pmc', LESSONS);
    await program.waitForText(INTRO);
    await waitForMessage(program, 'Открыт каталог «уроки.pmc».');
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal(await lookUp(program, 'урок'), 'found');
    await restoreFound(program, [
      [3, 'Программа урок                                     ПОДСКАЗКА:'],
      [9, COMMAND_1], [10, COMMAND_2]]);
    // What was opened is saved as it stands; the download is the file as the program writes it.
    const saved = await download(program);
    assert.equal(saved.text, LESSONS.replaceAll('\r\n', '\n'));
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('the farewell screen: a restart keeps the catalogue, opening a file replaces it', async () => {
    const program = await openAtMainMenu(env);
    await typeStep(program);
    await program.press('Esc');
    await program.page.waitForFunction(() => !document.getElementById('ended').hidden);
    await program.press('Enter');
    await program.waitForText(INTRO);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.deepEqual(await download(program), { name: 'postmachine.pmc', text: STEP_CATALOGUE });

    await program.press('Esc');
    await program.page.waitForFunction(() => !document.getElementById('ended').hidden);
    await chooseFile(program, 'уроки.pmc', LESSONS);
    await program.waitForText(INTRO);
    assert.deepEqual(await program.visibleStatus(), []);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal(await lookUp(program, 'урок'), 'found');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('a bad file is refused with its line; the program and its catalogue stay', async () => {
    const program = await openAtMainMenu(env);
    await typeStep(program);
    const screen = await program.screenText();
    const cases = [
      ['not a catalogue', 'программы.txt', 'program "шаг"\n1 6\n',
        'Файл «программы.txt» не открыт: строка 1: not a postmachine catalogue'],
      ['an unknown code', 'код.pmc', 'postmachine catalogue 1\nprogram "x"\n1 7\n',
        'Файл «код.pmc» не открыт: строка 3: code 7 is not one of 1 to 6'],
      ['not UTF-8', 'cp1251.pmc',
        Buffer.concat([Buffer.from('postmachine catalogue 1\nprogram "'), Buffer.from([0xF8, 0xE0, 0xE3]),
          Buffer.from('"\n1 6\n')]),
        'Файл «cp1251.pmc» не открыт: строка 2: not UTF-8'],
      ['too large', 'большой.pmc', 'postmachine catalogue 1\n' + '#\n'.repeat(600000),
        'Файл «большой.pmc» не открыт: larger than 1 MiB'],
    ];
    for (const [what, name, contents, said] of cases) {
      await chooseFile(program, name, contents);
      await waitForMessage(program, said).catch((error) => {
        throw new Error(`${what}: ${error.message}`);
      });
      assert.equal(await program.screenText(), screen, what);
    }
    assert.equal(await lookUp(program, 'шаг'), 'found');
    await restoreFound(program, [[9, COMMAND_1], [10, COMMAND_2]]);
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('saving the catalogue', () => {
  test('the download is the catalogue as typed, in the catalogue format', async () => {
    const program = await openAtMainMenu(env);
    const empty = await download(program);
    assert.deepEqual(empty, { name: 'postmachine.pmc', text: 'postmachine catalogue 1\n' });
    await typeStep(program);
    assert.deepEqual(await download(program), { name: 'postmachine.pmc', text: STEP_CATALOGUE });
    await program.close();
  });
});

const MIB = 1 << 20;

// A good catalogue of exactly `size` bytes, in the writer's form: the version line, a blank
// line, comment lines.
function catalogueOfSize(size) {
  const head = 'postmachine catalogue 1\n\n';
  const rest = size - head.length;
  return head + '#\n'.repeat(Math.floor(rest / 2) - 1) + (rest % 2 ? '##\n' : '#\n');
}

describe('a link to the catalogue', () => {
  test('a link of exactly 1 MiB, the largest catalogue, is read whole', async () => {
    const text = catalogueOfSize(MIB);
    assert.equal(Buffer.byteLength(text), MIB);
    const fragment = '#catalogue=' + deflateRawSync(text).toString('base64url');
    const program = await openAtIntro(env, { address: env.url + 'index.html' + fragment });
    assert.equal(await message(program), '');
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal((await download(program)).text, text);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('it is copied and shown; a fresh page opened with it has the catalogue', async () => {
    const program = await openAtMainMenu(env);
    await program.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await typeStep(program);
    const link = await makeLink(program);
    await waitForMessage(program, 'Ссылка на каталог скопирована в буфер обмена.');
    assert.equal(await program.page.evaluate(() => navigator.clipboard.readText()), link);
    assert.match(link, /\/index\.html#catalogue=[A-Za-z0-9_-]+$/);
    await program.close();

    const opened = await openAtIntro(env, { address: link });
    // The address loses the catalogue: a reload goes on from the catalogue as it is then.
    assert.equal(await opened.page.evaluate(() => location.hash), '');
    await opened.press('Esc');
    await opened.waitForText(MAIN_MENU);
    assert.deepEqual(await download(opened), { name: 'postmachine.pmc', text: STEP_CATALOGUE });
    assert.equal(await lookUp(opened, 'шаг'), 'found');
    await restoreFound(opened, [[9, COMMAND_1], [10, COMMAND_2]]);
    assert.deepEqual(opened.errors, []);
    await opened.close();
  });

  test('a link put into the address of an open page starts it with that catalogue', async () => {
    const program = await openAtMainMenu(env);
    await typeStep(program);
    const link = await makeLink(program);
    await program.close();

    const other = await openAtMainMenu(env);
    await other.page.evaluate((hash) => { location.hash = hash; }, new URL(link).hash);
    await other.waitForText(INTRO);
    assert.equal(await other.page.evaluate(() => location.hash), '');
    await other.press('Esc');
    await other.waitForText(MAIN_MENU);
    assert.equal(await lookUp(other, 'шаг'), 'found');
    assert.deepEqual(other.errors, []);
    await other.close();
  });

  const badLinks = [
    ['garbled', '#catalogue=%%%not-base64', 'Ссылка на каталог испорчена: она не распаковывается.'],
    ['not deflated', '#catalogue=' + Buffer.from('postmachine catalogue 1\n').toString('base64url'),
      'Ссылка на каталог испорчена: она не распаковывается.'],
    ['a bad catalogue',
      '#catalogue=' + deflateRawSync('postmachine catalogue 1\nprogram "x"\n1 7\n').toString('base64url'),
      'Ссылка на каталог испорчена: строка 3: code 7 is not one of 1 to 6'],
    ['1 MiB and a byte', '#catalogue=' + deflateRawSync(catalogueOfSize(MIB + 1)).toString('base64url'),
      'Ссылка на каталог испорчена: larger than 1 MiB'],
    ['64 MiB', '#catalogue=' + deflateRawSync(Buffer.alloc(64 * MIB, '#')).toString('base64url'),
      'Ссылка на каталог испорчена: larger than 1 MiB'],
    // Refused before its end is reached: the inflating stops at 1 MiB and a byte.
    ['64 MiB, garbled at its end', '#catalogue=' + Buffer.concat(
        [deflateRawSync(Buffer.alloc(64 * MIB, '#')), Buffer.from('junk')]).toString('base64url'),
      'Ссылка на каталог испорчена: larger than 1 MiB'],
  ];
  for (const [what, fragment, said] of badLinks) {
    test(`a bad link (${what}) says so; the program starts with an empty catalogue`, async () => {
      const program = await openAtIntro(env, { address: env.url + 'index.html' + fragment });
      await waitForMessage(program, said);
      await program.press('Esc');
      await program.waitForText(MAIN_MENU);
      assert.deepEqual(await download(program),
          { name: 'postmachine.pmc', text: 'postmachine catalogue 1\n' });
      await program.close();
    });
  }
});

describe('keeping the programs in this browser', () => {
  test('off by default: nothing is stored, a new tab starts empty', async () => {
    const program = await openAtMainMenu(env);
    assert.equal(await program.page.isChecked('#catalogue-keep'), false);
    await typeStep(program);
    assert.equal(await stored(program), null);
    const other = await openAtMainMenu(env, { besides: program });
    assert.equal(await lookUp(other, 'шаг'), 'new');
    await other.close();
    await program.close();
  });

  test('on: a typed program is kept for a new tab; off again: the storage is cleared', async () => {
    const program = await openAtMainMenu(env);
    await program.page.check('#catalogue-keep');
    await waitForStored(program, 'postmachine catalogue 1\n');
    await typeStep(program);
    assert.equal(await stored(program), STEP_CATALOGUE);
    assert.equal(await keepingNote(program), '');

    await program.page.reload();
    await program.waitForText(INTRO);
    assert.equal(await program.page.isChecked('#catalogue-keep'), true);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal(await lookUp(program, 'шаг'), 'found');
    await restoreFound(program, [[9, COMMAND_1], [10, COMMAND_2]]);

    await program.page.uncheck('#catalogue-keep');
    assert.equal(await stored(program), null);
    const other = await openAtMainMenu(env, { besides: program });
    assert.equal(await other.page.isChecked('#catalogue-keep'), false);
    assert.equal(await lookUp(other, 'шаг'), 'new');
    assert.deepEqual(program.errors, []);
    await other.close();
    await program.close();
  });

  // Plain http has no Web Locks: there the tabs agree over a BroadcastChannel.
  const withoutLocks = (page) => page.addInitScript(() => { delete Navigator.prototype.locks; });
  for (const [how, beforeLoad, locks] of [['Web Locks', undefined, true],
    ['a channel handshake, without Web Locks', withoutLocks, false]]) {
    test(`two tabs (${how}): one holds the storage, the other keeps its programs to itself`, async () => {
      const first = await openAtMainMenu(env, { beforeLoad });
      assert.equal(await first.page.evaluate(() => 'locks' in navigator), locks);
      await first.page.check('#catalogue-keep');
      await waitForStored(first, 'postmachine catalogue 1\n');
      await typeStep(first);

      const second = await openAtMainMenu(env, { besides: first, beforeLoad });
      assert.equal(await second.page.isChecked('#catalogue-keep'), true);
      assert.match(await keepingNote(second), /^Программы в этом браузере хранит другая вкладка\./);
      assert.equal(await keepingNote(first), '');
      // The second tab starts with what the browser keeps, and goes on on its own.
      assert.equal(await lookUp(second, 'шаг'), 'found');
      await restoreFound(second, [[9, COMMAND_1]]);
      await second.press('Enter');
      await second.waitForText(' РЕЖИМЫ РАБОТЫ:');
      await second.press('Esc');
      await second.waitForText(MAIN_MENU);
      await typeStep(second, 'два');
      assert.equal(await stored(second), STEP_CATALOGUE);
      await typeStep(first, 'три');
      const kept = await stored(first);
      assert.match(kept, /program "три"/);
      assert.doesNotMatch(kept, /два/);

      // Reloaded, the second tab has its own programs back and still writes nothing.
      await second.page.reload();
      await second.waitForText(INTRO);
      await second.press('Esc');
      await second.waitForText(MAIN_MENU);
      assert.match(await keepingNote(second), /^Программы в этом браузере хранит другая вкладка\./);
      assert.equal(await lookUp(second, 'два'), 'found');
      assert.equal(await stored(second), kept);
      assert.deepEqual([...first.errors, ...second.errors], []);
      // Its programs are nowhere else: leaving it asks; the first one's are kept.
      assert.equal(await closeTab(second), 'asked');
      assert.equal(await closeTab(first), 'closed');
    });
  }
});

describe('a reload and leaving the page', () => {
  test('a reload gives the typed programs back; a new tab does not see them', async () => {
    const program = await openAtMainMenu(env);
    await typeStep(program);
    await program.page.reload();
    await program.waitForText(INTRO);
    assert.equal(await message(program), '');
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.deepEqual(await download(program), { name: 'postmachine.pmc', text: STEP_CATALOGUE });
    assert.equal(await lookUp(program, 'шаг'), 'found');
    await restoreFound(program, [[9, COMMAND_1], [10, COMMAND_2]]);
    assert.equal(await stored(program), null);
    const other = await openAtMainMenu(env, { besides: program });
    assert.equal(await lookUp(other, 'шаг'), 'new');
    assert.deepEqual(program.errors, []);
    await other.close();
    await program.close();
  });

  // Each case leaves the tab at the main menu, after a key (a browser asks only on a page
  // its user has touched).
  const reloaded = async (program) => {
    await program.page.reload();
    await program.waitForText(INTRO);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
  };
  const cases = [
    { what: 'typed and saved nowhere', asks: true, steps: [typeStep] },
    { what: 'typed, then the tab reloaded', asks: true, steps: [typeStep, reloaded] },
    { what: 'downloaded', asks: false, steps: [typeStep, download] },
    { what: 'downloaded, then the tab reloaded', asks: false, steps: [typeStep, download, reloaded] },
    { what: 'typed after the download', asks: true, steps: [typeStep, download, (p) => typeStep(p, 'два')] },
    { what: 'kept in this browser', asks: false, steps: [async (program) => {
      await program.page.check('#catalogue-keep');
      await waitForStored(program, 'postmachine catalogue 1\n');
    }, typeStep] },
    { what: 'opened from a file, unchanged', asks: false, steps: [async (program) => {
      await chooseFile(program, 'уроки.pmc', LESSONS);
      await program.waitForText(INTRO);
      await program.press('Esc');
      await program.waitForText(MAIN_MENU);
    }] },
    { what: 'none at all', asks: false, steps: [] },
  ];
  for (const { what, asks, steps } of cases) {
    test(`closing the tab, programs ${what}: ${asks ? 'the browser asks' : 'no question'}`, async () => {
      const program = await openAtMainMenu(env);
      for (const step of steps) await step(program);
      assert.deepEqual(program.errors, []);
      assert.equal(await closeTab(program), asks ? 'asked' : 'closed');
    });
  }
});

describe('a link opened over programs', () => {
  test('in a tab with unsaved programs, the tab keeps them and the link waits in its field', async () => {
    const program = await openAtMainMenu(env);
    await typeStep(program);
    const link = env.url + 'index.html#catalogue=' + deflateRawSync(LESSONS).toString('base64url');
    // Another address in the same tab, then the link: a new page, the tab's copy still there.
    await program.page.goto('about:blank');
    await program.page.goto(link);
    await program.waitForText(INTRO);
    await waitForMessage(program, 'Ссылка на каталог не открыта: в этой вкладке есть несохранённые программы.');
    assert.equal(await program.page.inputValue('#catalogue-link'), link);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal(await lookUp(program, 'шаг'), 'found');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('with programs kept in the browser, a link in a new tab leaves them stored', async () => {
    const keeper = await openAtMainMenu(env);
    await keeper.page.check('#catalogue-keep');
    await waitForStored(keeper, 'postmachine catalogue 1\n');
    await typeStep(keeper);
    const address = env.url + 'index.html#catalogue=' + deflateRawSync(LESSONS).toString('base64url');
    await keeper.page.close();  // the browser's storage now held by no tab
    const linked = await openAtIntro(env, { besides: keeper, address });
    await linked.press('Esc');
    await linked.waitForText(MAIN_MENU);
    assert.equal(await lookUp(linked, 'урок'), 'found');
    assert.match(await keepingNote(linked), /^В этом браузере хранятся другие программы, не этой вкладки\./);
    assert.equal(await stored(linked), STEP_CATALOGUE);
    assert.deepEqual(linked.errors, []);
    await linked.close();
    await linked.page.context().close();
  });
});

describe('the page\'s own controls keep their keys', () => {
  const controls = [
    ['the link field', '#catalogue-link', makeLink],
    ['the check box', '#catalogue-keep', null],
    ['a button', '#catalogue-save', null],
  ];
  for (const [what, selector, show] of controls) {
    test(`Down and ESC in ${what} never reach the program`, async () => {
      const program = await openAtMainMenu(env);
      if (show) await show(program);
      await program.page.focus(selector);
      // Down would move the pointer to "Ввод программы", ESC would end the program.
      await program.press('Down', 'Esc');
      assert.equal(await program.page.evaluate(() => document.activeElement === document.body), true,
          'ESC gives the keys back to the program');
      await program.press('Enter');
      await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});

describe('opening another catalogue over the current one', () => {
  const cases = [
    { what: 'typed and saved nowhere', keep: false, download: false, asks: true },
    { what: 'downloaded', keep: false, download: true, asks: false },
    { what: 'kept in this browser', keep: true, download: false, asks: false },
  ];
  for (const { what, keep, download: saveFirst, asks } of cases) {
    test(`programs ${what}: ${asks ? 'the page asks first' : 'no question'}`, async () => {
      const program = await openAtMainMenu(env);
      let accept = false;
      const dialogs = answerDialogs(program, () => accept);
      const asked = dialogs.asked;
      if (keep) await program.page.check('#catalogue-keep');
      await typeStep(program);
      if (saveFirst) await download(program);

      if (asks) {
        // Declined: the program goes on where it was, with its catalogue.
        await Promise.all([program.page.waitForEvent('dialog'),
          chooseFile(program, 'уроки.pmc', LESSONS)]);
        await dialogs.answered();
        assert.equal(await lookUp(program, 'шаг'), 'found');
        assert.equal(asked.length, 1);
        assert.match(asked[0], /не сохранены/);
        await restoreFound(program, [[9, COMMAND_1]]);
        await program.press('Enter');
        await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
        await program.press('Esc');
        await program.waitForText(MAIN_MENU);
        accept = true;
      }
      await chooseFile(program, 'уроки.pmc', LESSONS);
      await program.waitForText(INTRO);
      assert.equal(asked.length, asks ? 2 : 0);
      await program.press('Esc');
      await program.waitForText(MAIN_MENU);
      assert.equal(await lookUp(program, 'урок'), 'found');
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});
