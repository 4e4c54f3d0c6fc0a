// Work is never lost unasked: a copy the reader refuses is put aside, not written over; an
// opened catalogue does not replace stored programs without a question; a save counts only
// once the file is written; a program being typed counts as work.
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { readFile } from 'node:fs/promises';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import {
  INTRO,
  LESSONS,
  NEW_PROGRAM,
  STEP_CATALOGUE,
  answerDialogs,
  closeTab,
  download,
  plainDownload,
  putStored,
  standInFilePicker,
  standInStores,
  stored,
  typeStep,
  waitForMessage,
  waitForStored,
} from './support/catalogue.mjs';

const env = browserForTestFile();
// What the reader refuses at its first line, with a program in it all the same.
const UNREADABLE = 'postmachine catalogue 9\n\nprogram "шаг"\n1 4 2\n2 6\n';

const asideKeys = (program) => program.page.evaluate(() =>
  Object.keys(localStorage).filter((key) => key.startsWith('postmachine.unread.')));

describe('a copy the reader refuses is put aside', () => {
  const cases = [
    { what: "the tab's copy", says: 'Каталог этой вкладки не прочитан', spoil: (page) => page.evaluate((text) =>
      sessionStorage.setItem('postmachine.session', JSON.stringify({ text, saved: false })), UNREADABLE) },
    { what: 'the stored copy', says: 'Каталог, хранившийся в браузере, не прочитан', spoil: async (page) => {
      await putStored(page, UNREADABLE);
      await page.evaluate(() => sessionStorage.clear());  // a new visit: the tab has no copy of its own
    } },
  ];
  for (const { what, says, spoil } of cases) {
    test(`${what}: kept under a key of its own, said where, downloaded or dropped on demand`, async () => {
      const program = await openAtMainMenu(env);
      await typeStep(program);
      await spoil(program.page);
      await program.page.reload();
      await program.waitForText(INTRO);
      await waitForMessage(program, says);
      // Said again at the next visit, until the user decides.
      await program.page.reload();
      await program.waitForText(INTRO);
      await program.page.waitForFunction(() => !document.getElementById('catalogue-aside').hidden);
      const keys = await asideKeys(program);
      assert.equal(keys.length, 1);
      assert.equal(await program.page.evaluate((key) => localStorage.getItem(key), keys[0]), UNREADABLE);
      const note = await program.page.textContent('#catalogue-aside');
      assert.ok(note.includes(keys[0]), note);

      const [file] = await Promise.all([program.page.waitForEvent('download'),
        program.page.click('#catalogue-aside-save')]);
      assert.equal(await readFile(await file.path(), 'utf8'), UNREADABLE);
      const dialogs = answerDialogs(program, () => true);
      await program.page.click('#catalogue-aside-drop');
      await program.page.waitForFunction(() => document.getElementById('catalogue-aside').hidden);
      await dialogs.answered();
      assert.match(dialogs.asked[0], /Удалить отложенный каталог/);
      assert.deepEqual(await asideKeys(program), []);
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});

describe('opening over programs stored in this browser only', () => {
  const link = () => '#catalogue=' + deflateRawSync(LESSONS).toString('base64url');
  const ways = [
    { how: '"Примеры задач"', open: (page) => page.click('#catalogue-examples') },
    { how: '"Открыть каталог…"', open: (page) => page.setInputFiles('#catalogue-file',
      { name: 'уроки.pmc', mimeType: 'text/plain', buffer: Buffer.from(LESSONS) }) },
    { how: 'a link', open: (page) => page.evaluate((fragment) => { location.hash = fragment; }, link()) },
  ];
  for (const { how, open } of ways) {
    test(`${how}: asks what would be replaced; declined, the stored programs stay`, async () => {
      const program = await openAtMainMenu(env);
      await program.page.check('#catalogue-keep');
      await waitForStored(program, 'postmachine catalogue 1\n');
      await typeStep(program);
      let accept = false;
      const dialogs = answerDialogs(program, () => accept);
      await Promise.all([program.page.waitForEvent('dialog'), open(program.page)]);
      await dialogs.answered();
      assert.match(dialogs.asked[0], /хранятся в этом браузере.*заменит их/);
      assert.equal(await stored(program), STEP_CATALOGUE);
      accept = true;
      await Promise.all([program.page.waitForEvent('dialog'), open(program.page)]);
      await program.waitForText(INTRO);
      await waitForStored(program, (text) => text !== null && !text.includes('"шаг"'));
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});

describe('saved means the file is written', () => {
  const picker = (how, said) => async (program) => {
    await standInFilePicker(program, how);
    await program.page.click('#catalogue-save');
    await waitForMessage(program, said);
  };
  const notConfirmed = async (program) => {
    assert.equal((await plainDownload(program)).text, STEP_CATALOGUE);
    await waitForMessage(program, 'подтвердите');
  };
  const failingStore = async (program) => {
    await program.page.check('#catalogue-keep');
    await waitForStored(program, 'postmachine catalogue 1\n');
    await program.page.evaluate(standInStores);
    await program.page.evaluate(() => { window.storesFail = true; });
  };
  const cases = [
    { what: 'the file picker cancelled', asks: true, steps: [typeStep, picker('cancel', 'файл не выбран')] },
    { what: 'the file not written', asks: true, steps: [typeStep, picker('fails', 'Каталог не сохранён')] },
    { what: 'written to the chosen file', asks: false, steps: [typeStep, download] },
    { what: 'a plain download not confirmed', asks: true, steps: [typeStep, notConfirmed] },
    { what: 'a plain download confirmed', asks: false, steps: [typeStep, notConfirmed, async (program) => {
      await program.page.click('#catalogue-downloaded');
      await waitForMessage(program, 'Каталог сохранён в файл');
    }] },
    { what: 'stored where the storage is full', asks: true, steps: [failingStore, async (program) => {
      await typeStep(program);
      await waitForMessage(program, 'Браузер не сохранил каталог');
    }] },
  ];
  for (const { what, asks, steps } of cases) {
    test(`closing the tab, programs ${what}: ${asks ? 'the browser asks' : 'no question'}`, async () => {
      const program = await openAtMainMenu(env);
      for (const step of steps) await step(program);
      assert.equal(await closeTab(program), asks ? 'asked' : 'closed');
    });
  }
});

describe('a program being typed', () => {
  const named = async (program) => {
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    await program.type('шаг');
    await program.press('Enter');
    await program.waitForText(NEW_PROGRAM);
  };
  const cases = [
    { what: 'named, no command yet', asks: true, steps: [named] },
    { what: 'with commands typed', asks: true, steps: [named, async (program) => {
      await program.type('4');
      await program.press('Enter');
      await program.type('2');
      await program.press('Enter');
    }] },
    // Kept in the browser once taken: nothing is lost.
    { what: 'taken, the catalogue kept in the browser', asks: false, steps: [typeStep] },
  ];
  for (const { what, asks, steps } of cases) {
    test(`closing the tab, a new program ${what}: ${asks ? 'the browser asks' : 'no question'}`, async () => {
      const program = await openAtMainMenu(env);
      await program.page.check('#catalogue-keep');
      await waitForStored(program, 'postmachine catalogue 1\n');
      for (const step of steps) await step(program);
      assert.deepEqual(program.errors, []);
      assert.equal(await closeTab(program), asks ? 'asked' : 'closed');
    });
  }
});
