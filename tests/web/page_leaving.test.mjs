// What a tab keeps of its own: the copy a reload comes back with, the leave-page question
// only while programs are saved nowhere, and the keys the page's controls keep.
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
  chooseFile,
  closeTab,
  download,
  lookUp,
  makeLink,
  message,
  restoreFound,
  stored,
  typeStep,
  waitForStored,
} from './support/catalogue.mjs';

const env = browserForTestFile();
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
      // Pressed in the control itself, not given back to the grid first as press() does.
      await program.page.keyboard.press('ArrowDown');
      await program.page.keyboard.press('Escape');
      assert.equal(await program.page.evaluate(() => document.activeElement.id), 'grid-input',
          'ESC gives the keys back to the program');
      await program.press('Enter');
      await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
      assert.deepEqual(program.errors, []);
      await program.close();
    });
  }
});
