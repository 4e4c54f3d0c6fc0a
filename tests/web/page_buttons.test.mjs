// The page's buttons give the keyboard back: once a button (or the keep box) below the grid
// has done its job, the focus is on the grid again, and the next arrow moves the program's
// pointer, clicked or pressed from the keyboard alike. What was saved or opened is said on
// the message line. And what the page made of a catalogue (the link, the checks' results)
// goes once the catalogue is another.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import {
  INTRO,
  MAIN_MENU,
  chooseFile,
  makeLink,
  message,
  standInFilePicker,
  typeStep,
  startRecording,
  waitForMessage,
} from './support/catalogue.mjs';

const env = browserForTestFile();

// The main menu with its pointer one item down.
const SECOND_ITEM = '                   │    ►      Ввод пpогpаммы       ◄      │';
const CHECKED = 'postmachine catalogue 2\n\nprogram "шаг"\n1 4 2\n2 6\ncheck [.]. -> .[v]\n';
const OTHER = 'postmachine catalogue 2\n\nprogram "ход"\n1 4 2\n2 6\ncheck [.] -> [v]\n';

const focused = (program) => program.page.evaluate(() => document.activeElement.id);

// Each button, what the test does for it before the click (a stand-in for the browser's
// dialogs, a recording under way), how it is pushed, and what the page then says; `name`,
// the button's text where one button has two. `restarts`: the button opens a
// catalogue, and the program starts anew at its introduction.
const BUTTONS = [
  { id: 'screen-picture', said: 'Картинка экрана отдана браузеру как «postmachine-screen.png».',
    download: true },
  { id: 'catalogue-save', said: 'Каталог сохранён в файл', before: standInFilePicker },
  { id: 'catalogue-link-make', said: 'Ссылк' },
  { id: 'check-run', said: 'Проверка программ: пройдено 0 из 1 проверки; не прошли «шаг».', shows: '#check-results .check-program' },
  { id: 'screen-copy', said: 'Текст экрана скопирован в буфер обмена.',
    before: (program) => program.page.context().grantPermissions(['clipboard-read', 'clipboard-write']) },
  { id: 'recording-start', name: 'Записать', said: 'Идёт запись', restarts: true },
  { id: 'recording-mark', name: 'Метка', said: 'Поставлена метка 1.', before: startRecording },
  { id: 'recording-start', name: 'Остановить запись', said: 'Запись остановлена.', before: startRecording },
  { id: 'catalogue-keep', shows: '#catalogue-keep:checked' },
  { id: 'catalogue-examples', said: 'Открыт каталог «tasks.pmc».', restarts: true },
  { id: 'catalogue-open', said: 'Открыт каталог «шаг.pmc».', restarts: true, chooser: true },
];
// A click, or the keys that push a focused button (Enter does not tick a check box).
const WAYS = ['click', 'Enter', 'Space'];

describe('the buttons give the keyboard back', () => {
  for (const way of WAYS) {
    for (const button of BUTTONS) {
      if (way === 'Enter' && button.id === 'catalogue-keep') continue;
      test(`${button.name ?? button.id} by ${way}: the focus is the grid's and Down moves the pointer`, async () => {
        const program = await openAtMainMenu(env);
        await program.page.waitForFunction(() => !document.getElementById('check-run').disabled);
        await chooseFile(program, 'шаг.pmc', CHECKED);
        await program.waitForText(INTRO);
        await waitForMessage(program, 'Открыт каталог «шаг.pmc».');
        await program.press('Esc');
        await program.waitForText(MAIN_MENU);
        if (button.before) await button.before(program);
        if (button.name) assert.equal(await program.page.textContent('#' + button.id), button.name);
        const push = way === 'click' ? () => program.page.click('#' + button.id)
          : async () => {
            await program.page.focus('#' + button.id);
            await program.page.keyboard.press(way);
          };
        const waits = [push()];
        if (button.download) waits.push(program.page.waitForEvent('download'));
        if (button.chooser) {
          waits.push(program.page.waitForEvent('filechooser').then((chooser) =>
            chooser.setFiles({ name: 'шаг.pmc', mimeType: 'text/plain', buffer: Buffer.from(CHECKED) })));
        }
        await Promise.all(waits);
        if (button.said) await waitForMessage(program, button.said);
        if (button.shows) await program.page.waitForSelector(button.shows);
        assert.equal(await focused(program), 'grid-input', `after ${button.id}`);
        // Keys straight from the keyboard: press() would give the grid the focus itself.
        if (button.restarts) {
          await program.waitForText(INTRO);
          await program.page.keyboard.press('Escape');
          await program.waitForText(MAIN_MENU);
        }
        await program.page.keyboard.press('ArrowDown');
        await program.waitForRow(12, SECOND_ITEM);
        assert.deepEqual(program.errors, []);
        await program.close();
      });
    }
  }
});

describe('what was made of another catalogue goes', () => {
  const linkShown = (program) => program.page.evaluate(() => {
    const field = document.getElementById('catalogue-link');
    return field.hidden ? '' : field.value;
  });
  const resultsShown = (program) => program.page.evaluate(() =>
    !document.getElementById('check-results').hidden &&
      document.querySelectorAll('#check-results .check-program').length);

  // How the catalogue changes, from the main menu with CHECKED open; the page is left at the
  // main menu or its introduction.
  const CHANGES = [
    { name: 'another catalogue opened', change: async (program) => {
      await chooseFile(program, 'ход.pmc', OTHER);
      await waitForMessage(program, 'Открыт каталог «ход.pmc».');
      await program.waitForText(INTRO);
    } },
    { name: 'the examples opened', change: async (program) => {
      await program.page.click('#catalogue-examples');
      await waitForMessage(program, 'Открыт каталог «tasks.pmc».');
      await program.waitForText(INTRO);
    } },
    { name: 'a program typed', change: (program) => typeStep(program, 'новая') },
  ];

  for (const { name, change } of CHANGES) {
    test(`${name}: the link field and the checks' results are cleared`, async () => {
      const program = await openAtMainMenu(env);
      await program.page.waitForFunction(() => !document.getElementById('check-run').disabled);
      await chooseFile(program, 'шаг.pmc', CHECKED);
      await program.waitForText(INTRO);
      await waitForMessage(program, 'Открыт каталог «шаг.pmc».');
      await program.press('Esc');
      await program.waitForText(MAIN_MENU);
      await program.page.click('#check-run');
      await program.page.waitForSelector('#check-results .check-program');
      assert.match(await makeLink(program), /#catalogue=/);
      await change(program);
      await program.page.waitForFunction(() => document.getElementById('catalogue-link').hidden &&
          document.getElementById('check-results').hidden);
      assert.equal(await linkShown(program), '');
      assert.equal(await resultsShown(program), false);
      assert.doesNotMatch(await message(program), /Ссылк/);
      // Made anew, they are of the catalogue as it is now.
      await program.page.click('#check-run');
      await program.page.waitForSelector('#check-results .check-program');
      assert.match(await makeLink(program), /#catalogue=/);
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});
