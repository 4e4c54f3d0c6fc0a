// What the catalogue tests share: the texts they look for, a program typed in, the
// catalogue controls worked as a user works them, and what the page says and keeps.
import { readFile } from 'node:fs/promises';

import { WAIT_LIMIT_MS } from './browser.mjs';

export const INTRO = 'Для начала pаботы нажмите ESC.';
export const MAIN_MENU = 'ВАРИАНТЫ РАБОТЫ:';
export const NAME_TAKEN = 'удалить(d),восстановить(u)';
export const NEW_PROGRAM = 'ВВОД НОВОЙ ПРОГРАММЫ';
export const COMMAND_1 = ' │   1        4            2           │    │       4 - поставить метку   │';
export const COMMAND_2 = ' │   2        6            -           │    │       5 - стеpеть метку     │';
export const STORAGE_KEY = 'postmachine.catalogue';

// The catalogue of the program "шаг" typed by typeStep(), as the program writes it.
export const STEP_CATALOGUE = 'postmachine catalogue 1\n\nprogram "шаг"\n1 4 2\n2 6\n';
// A teacher's file: a note, two programs, CRLF line ends.
export const LESSONS = [
  'postmachine catalogue 1', '', '# Метка и стоп.', 'program "урок"', '1 4 2', '2 6', '',
  'program "скачок"', '1 3 2,1', '2 6', '',
].join('\r\n');


// From the main menu: a new program "шаг" (or `name`: 1 4 2, 2 6) typed and checked, then
// back in the main menu.
export async function typeStep(program, name = 'шаг') {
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
export async function lookUp(program, name) {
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
export async function restoreFound(program, rows) {
  await program.type('u');
  await program.waitForText('Для запуска пpогpаммы нажмите любую клавишу...');
  for (const [n, text] of rows) await program.waitForRow(n, text);
}

export async function chooseFile(program, name, contents) {
  await program.page.setInputFiles('#catalogue-file',
      { name, mimeType: 'text/plain', buffer: Buffer.from(contents) });
}

export async function message(program) {
  return program.page.evaluate(() => {
    const line = document.getElementById('catalogue-message');
    return line.hidden ? '' : line.textContent;
  });
}

export async function waitForMessage(program, part) {
  try {
    await program.page.waitForFunction((p) => {
      const line = document.getElementById('catalogue-message');
      return !line.hidden && line.textContent.includes(p);
    }, part, { timeout: WAIT_LIMIT_MS });
  } catch (error) {
    throw new Error(`the page never said ${JSON.stringify(part)}; it says ${JSON.stringify(await message(program))}`);
  }
}

// The page's writes of the browser's storage have ended (on disk, or failed).
export async function storesEnded(program) {
  await program.page.waitForFunction(() =>
    ['done', 'failed'].includes(document.getElementById('catalogue-keep').dataset.storage));
}

// The catalogue stored in this browser, read where the page keeps it (IndexedDB), once the
// page's writes have ended; null when none is stored.
export async function stored(program) {
  await storesEnded(program);
  return program.page.evaluate(readStored);
}

// Reads the stored copy in the page, without making the database where there is none yet.
async function readStored() {
  if (!(await indexedDB.databases()).some(({ name }) => name === 'postmachine')) return null;
  const db = await new Promise((resolve, reject) => {
    const request = indexedDB.open('postmachine');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  try {
    if (!db.objectStoreNames.contains('catalogue')) return null;
    return await new Promise((resolve, reject) => {
      const request = db.transaction('catalogue').objectStore('catalogue').get('catalogue');
      request.onsuccess = () => resolve(request.result ?? null);
      request.onerror = () => reject(request.error);
    });
  } finally {
    db.close();
  }
}

// Writes `text` where the page keeps the catalogue, as a page at another visit left it.
export async function putStored(page, text) {
  await page.waitForFunction(() => document.getElementById('catalogue-keep').dataset.storage !== 'opening');
  await page.evaluate((t) => new Promise((resolve, reject) => {
    const request = indexedDB.open('postmachine');
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('catalogue', 'readwrite', { durability: 'strict' });
      transaction.objectStore('catalogue').put(t, 'catalogue');
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onabort = () => { db.close(); reject(transaction.error); };
    };
    request.onerror = () => reject(request.error);
  }), text);
}

// Until the stored catalogue is `text` (ticking the box stores once the tab knows it holds
// the browser's storage), or, given a function, until it says yes to the stored text.
export async function waitForStored(program, text) {
  const wanted = typeof text === 'function' ? text : (t) => t === text;
  const begun = () => program.page.evaluate(() => Number(document.getElementById('catalogue-keep').dataset.writes));
  for (;;) {
    const before = await begun();
    await storesEnded(program);
    if (wanted(await program.page.evaluate(readStored))) return;
    // Not yet: looked at again after the page's next write.
    await program.page.waitForFunction((n) =>
      Number(document.getElementById('catalogue-keep').dataset.writes) > n, before);
  }
}

// What the page says about who keeps the programs ('' when it says nothing).
export async function keepingNote(program) {
  return program.page.evaluate(() => {
    const line = document.getElementById('catalogue-keeping');
    return line.hidden ? '' : line.textContent;
  });
}

// Closes the tab as its user would: 'asked' when the browser's leave-page question came
// (it is then answered "leave"), 'closed' when the tab closed without one.
export async function closeTab(program) {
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

// The browser's save-file picker, which a headless browser does not show, stood in for:
// 'writes' the chosen file (its name and text noted in window.savedFiles), 'cancel' as when
// the user closes the picker, 'fails' as when the disk is full.
export async function standInFilePicker(program, how = 'writes') {
  await program.page.evaluate((mode) => {
    window.savedFiles = window.savedFiles || [];
    window.showSaveFilePicker = async ({ suggestedName }) => {
      if (mode === 'cancel') throw new DOMException('The user aborted a request.', 'AbortError');
      return {
        name: suggestedName,
        async createWritable() {
          const parts = [];
          return {
            async write(data) {
              if (mode === 'fails') throw new DOMException('No space left', 'QuotaExceededError');
              parts.push(await new Blob([data]).text());
            },
            async close() {
              window.savedFiles.push({ name: suggestedName, text: parts.join('') });
            },
          };
        },
      };
    };
  }, how);
}

// "Сохранить каталог" into a chosen file: its name and text.
export async function download(program) {
  await standInFilePicker(program);
  const before = await program.page.evaluate(() => window.savedFiles.length);
  await program.page.click('#catalogue-save');
  const file = await program.page.waitForFunction((n) => window.savedFiles[n], before);
  return file.jsonValue();
}

// "Сохранить каталог" where the browser has no file picker: a plain download.
export async function plainDownload(program) {
  await program.page.evaluate(() => { delete window.showSaveFilePicker; });
  const [file] = await Promise.all([
    program.page.waitForEvent('download'),
    program.page.click('#catalogue-save'),
  ]);
  return { name: file.suggestedFilename(), text: await readFile(await file.path(), 'utf8') };
}

// The link the page makes of its catalogue: packing it takes the page a moment.
export async function makeLink(program) {
  await program.page.click('#catalogue-link-make');
  await program.page.waitForFunction(() => document.getElementById('catalogue-link').value !== '');
  return program.page.inputValue('#catalogue-link');
}

// Every dialog answered as `accept()` says, its message noted in `asked`; `answered()` once
// the page has the answers (keys typed while a dialog is up would be lost).
export function answerDialogs(program, accept) {
  const asked = [];
  const answers = [];
  program.page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    answers.push(accept() ? dialog.accept() : dialog.dismiss());
  });
  return { asked, answered: () => Promise.all(answers) };
}

// The page's writes of the catalogue to IndexedDB stood in for (before the page loads, by
// page.addInitScript, or in a loaded page by page.evaluate): while window.storesHeld is
// set, each write waits in window.heldStores until the test ends it, held(true) as the
// disk would, held(false) as a full disk would; window.storesFail makes each fail at once.
export function standInStores() {
  const real = IDBDatabase.prototype.transaction;
  window.heldStores = [];
  IDBDatabase.prototype.transaction = function (names, mode, options) {
    if (mode !== 'readwrite' || !(window.storesHeld || window.storesFail)) {
      return real.call(this, names, mode, options);
    }
    const transaction = { error: null, objectStore: () => ({ put() {}, delete() {} }) };
    const end = (written) => setTimeout(() => {
      if (written) return transaction.oncomplete();
      transaction.error = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return transaction.onabort();
    });
    if (window.storesFail) end(false);
    else window.heldStores.push(end);
    return transaction;
  };
}

// "Записать": the program starts afresh, recorded from its opening sweep, and waits at the
// main menu.
export async function startRecording(program) {
  await program.page.click('#recording-start');
  await waitForMessage(program, 'Идёт запись');
  await program.waitForText(INTRO);
  await program.press('Esc');
  await program.waitForText(MAIN_MENU);
}
