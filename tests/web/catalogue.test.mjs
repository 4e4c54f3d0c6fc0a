// The catalogue controls under the screen: a file opened (checked by the program's own
// reader, a bad one refused with its line and nothing restarted), the catalogue saved as a
// download, and the question asked before another catalogue replaces programs that are
// saved nowhere.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import {
  COMMAND_1,
  COMMAND_2,
  INTRO,
  LESSONS,
  MAIN_MENU,
  STEP_CATALOGUE,
  answerDialogs,
  chooseFile,
  download,
  lookUp,
  message,
  restoreFound,
  stored,
  typeStep,
  waitForMessage,
} from './support/catalogue.mjs';

const env = browserForTestFile();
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
        'Файл «программы.txt» не открыт: строка 1: это не каталог postmachine: первая строка должна ' +
          'быть «postmachine catalogue 1»'],
      ['an unknown code', 'код.pmc', 'postmachine catalogue 1\nprogram "x"\n1 7\n',
        'Файл «код.pmc» не открыт: строка 3: код 7 — не число от 1 до 6'],
      ['not UTF-8', 'cp1251.pmc',
        Buffer.concat([Buffer.from('postmachine catalogue 1\nprogram "'), Buffer.from([0xF8, 0xE0, 0xE3]),
          Buffer.from('"\n1 6\n')]),
        'Файл «cp1251.pmc» не открыт: строка 2: не UTF-8'],
      ['too large', 'большой.pmc', 'postmachine catalogue 1\n' + '#\n'.repeat(600000),
        'Файл «большой.pmc» не открыт: больше 1 МиБ'],
    ];
    for (const [what, name, contents, said] of cases) {
      await chooseFile(program, name, contents);
      await waitForMessage(program, said).catch((error) => {
        throw new Error(`${what}: ${error.message}`);
      });
      // The reader's own words are Russian too: only quoted text, the program's name and the
      // encoding's are Latin.
      const words = (await message(program)).replace(/«[^»]*»/g, '').match(/[A-Za-z]+/g) ?? [];
      assert.deepEqual(words.filter((w) => !['postmachine', 'UTF'].includes(w)), [], what);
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

describe('opening another catalogue over the current one', () => {
  const cases = [
    { what: 'typed and saved nowhere', keep: false, download: false, asks: /не сохранены\. Начать/ },
    { what: 'downloaded', keep: false, download: true, asks: null },
    // The catalogue opened would be stored over them.
    { what: 'kept in this browser only', keep: true, download: false, asks: /хранятся в этом браузере/ },
    { what: 'kept in this browser and downloaded', keep: true, download: true, asks: null },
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
        assert.match(asked[0], asks);
        if (keep) assert.equal(await stored(program), STEP_CATALOGUE);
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
