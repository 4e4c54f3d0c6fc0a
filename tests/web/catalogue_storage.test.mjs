// Where the browser keeps the programs: in IndexedDB, counted as stored only once the write
// is on disk; a copy an older page left in localStorage is moved there.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import {
  INTRO,
  MAIN_MENU,
  STEP_CATALOGUE,
  STORAGE_KEY,
  closeTab,
  keepingNote,
  lookUp,
  standInStores,
  stored,
  storesEnded,
  typeStep,
  waitForMessage,
  waitForStored,
} from './support/catalogue.mjs';

const env = browserForTestFile();

const inLocalStorage = (program) =>
  program.page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY);

describe('stored on disk', () => {
  test('once the page says it is stored, the catalogue is in IndexedDB, not localStorage', async () => {
    const program = await openAtMainMenu(env);
    await program.page.check('#catalogue-keep');
    await waitForStored(program, 'postmachine catalogue 1\n');
    await typeStep(program);
    await storesEnded(program);
    assert.equal(await program.page.getAttribute('#catalogue-keep', 'data-storage'), 'done');
    assert.equal(await program.page.getAttribute('#catalogue-keep', 'data-place'), 'indexeddb');
    assert.equal(await stored(program), STEP_CATALOGUE);
    assert.equal(await inLocalStorage(program), null);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  // The write of the program "шаг" held until the disk says how it went.
  const cases = [
    { what: 'not yet on disk', asks: true, end: null },
    { what: 'failed', asks: true, end: false },
    { what: 'on disk', asks: false, end: true },
  ];
  for (const { what, asks, end } of cases) {
    test(`closing the tab, the write ${what}: ${asks ? 'the browser asks' : 'no question'}`, async () => {
      const program = await openAtMainMenu(env, { beforeLoad: (page) => page.addInitScript(standInStores) });
      await program.page.check('#catalogue-keep');
      await waitForStored(program, 'postmachine catalogue 1\n');
      await program.page.evaluate(() => { window.storesHeld = true; });
      await typeStep(program);
      await program.page.waitForFunction(() => window.heldStores.length === 1);
      assert.equal(await program.page.getAttribute('#catalogue-keep', 'data-storage'), 'writing');
      if (end !== null) {
        await program.page.evaluate((written) => window.heldStores[0](written), end);
        await storesEnded(program);
        if (!end) await waitForMessage(program, 'Браузер не сохранил каталог');
      }
      assert.deepEqual(program.errors, []);
      assert.equal(await closeTab(program), asks ? 'asked' : 'closed');
    });
  }
});

describe('a copy an older page left in localStorage', () => {
  // The first visit leaves the tab's storage and the browser's as an older page would.
  async function leftByOlderPage(program) {
    await program.page.evaluate(([key, text]) => {
      localStorage.setItem(key, text);
      sessionStorage.clear();
    }, [STORAGE_KEY, STEP_CATALOGUE]);
    await program.page.reload();
    await program.waitForText(INTRO);
  }

  test('is moved into IndexedDB, and leaves localStorage once written there', async () => {
    const program = await openAtIntro(env);
    await leftByOlderPage(program);
    assert.equal(await stored(program), STEP_CATALOGUE);
    assert.equal(await inLocalStorage(program), null);
    assert.equal(await program.page.isChecked('#catalogue-keep'), true);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal(await lookUp(program, 'шаг'), 'found');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('stays in localStorage, and is the stored copy, where IndexedDB does not take it', async () => {
    const program = await openAtIntro(env, { beforeLoad: async (page) => {
      await page.addInitScript(standInStores);
      await page.addInitScript(() => { window.storesFail = true; });
    } });
    await leftByOlderPage(program);
    await storesEnded(program);
    assert.equal(await program.page.getAttribute('#catalogue-keep', 'data-place'), 'localstorage');
    assert.equal(await inLocalStorage(program), STEP_CATALOGUE);
    assert.equal(await program.page.isChecked('#catalogue-keep'), true);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    assert.equal(await lookUp(program, 'шаг'), 'found');
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('another tab that writes the storage', () => {
  // As a tab asleep through the handshake tells of its write when it wakes: the tab that held
  // the storage stops writing it, and says so.
  test('is heard on the channel: the tab that held the storage lets it go', async () => {
    const program = await openAtMainMenu(env);
    await program.page.check('#catalogue-keep');
    await waitForStored(program, 'postmachine catalogue 1\n');
    const other = await openAtIntro(env, { besides: program });
    await other.page.evaluate(() =>
      new BroadcastChannel('postmachine.catalogue.stored').postMessage({ id: 'a tab that woke' }));
    await program.page.waitForFunction(() => !document.getElementById('catalogue-keeping').hidden);
    assert.match(await keepingNote(program), /^Программы в этом браузере хранит другая вкладка\./);
    await typeStep(program);
    assert.equal(await stored(program), 'postmachine catalogue 1\n');
    assert.deepEqual([...program.errors, ...other.errors], []);
    await other.close();
    await program.close();
  });
});
