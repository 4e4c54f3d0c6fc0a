// What the browser keeps and for whom: its storage held by one tab at a time, the other
// tabs keeping their programs to themselves, and a link opened over programs.
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import {
  COMMAND_1,
  COMMAND_2,
  INTRO,
  LESSONS,
  MAIN_MENU,
  STEP_CATALOGUE,
  closeTab,
  keepingNote,
  lookUp,
  restoreFound,
  stored,
  typeStep,
  waitForMessage,
  waitForStored,
} from './support/catalogue.mjs';

const env = browserForTestFile();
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
