// postmachine.html, the page in one file, opened from disk as a teacher would open a copy on
// a USB stick; and what the page says when its program cannot load or start.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { WAIT_LIMIT_MS, browserForTestFile, openAtIntro, webDir } from './support/browser.mjs';
import { waitForStored } from './support/catalogue.mjs';

const fileUrl = (name) => pathToFileURL(path.join(webDir, name)).href;
const FOUR_MARKS_ALIGNED =
    '│    │    │    │    │    │    │    │ v  │ v  │ v  │ v  │    │    │    │    │   │';

const env = browserForTestFile();

// Until the page says why the program did not start; that text.
async function failureSaid(program) {
  await program.page.waitForFunction(() => {
    const status = document.getElementById('status');
    return !status.hidden && status.classList.contains('fault');
  }, null, { timeout: WAIT_LIMIT_MS });
  // The page's own words, without what the browser said under "Подробности".
  return program.page.evaluate(() => {
    const status = document.getElementById('status').cloneNode(true);
    for (const details of status.querySelectorAll('details')) details.remove();
    return status.textContent;
  });
}

// Latin letters in a message only in a file's name or a browser's.
const NAMES_ALLOWED = /\b(postmachine\.(html|js|wasm)|screen\.js|catalogue\.js|examples\.js|WebAssembly|Chrome|Firefox|Edge|Safari)\b/g;
const notRussian = (text) => text.replace(NAMES_ALLOWED, '').match(/[A-Za-z]+/g) ?? [];

describe('the page in one file', () => {
  test('postmachine.html from a file:// address runs the built-in program, fetching nothing', async () => {
    const requests = [];
    const program = await openAtIntro(env, {
      url: fileUrl('postmachine.html'),
      beforeLoad: (page) => page.on('request', (request) => requests.push(request.url())),
    });
    await program.press('Esc');
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
    await program.press('Enter');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    await program.press('Down', 'Enter');
    await program.waitForText('Поставить метку');
    await program.press('Down', 'Right', 'Down', 'Right', 'Down', 'Esc');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    await program.press('Enter');
    await program.waitForText('Автоматический');
    await program.press('Enter');
    await program.waitForText('АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ');
    await program.press('Enter');
    await program.waitForRow(3, FOUR_MARKS_ALIGNED);
    assert.deepEqual(requests, [fileUrl('postmachine.html')]);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  // Chromium lets a page from disk have IndexedDB (all of file:// one origin): the programs
  // kept there are on disk too, not in localStorage's batches.
  test('postmachine.html from a file:// address keeps the programs in IndexedDB', async () => {
    const program = await openAtIntro(env, { url: fileUrl('postmachine.html') });
    await program.page.check('#catalogue-keep');
    await waitForStored(program, 'postmachine catalogue 1\n');
    assert.equal(await program.page.getAttribute('#catalogue-keep', 'data-place'), 'indexeddb');
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('the page in one file: links and the example tasks', () => {
  const openFromDisk = async () => {
    const program = await openAtIntro(env, { url: fileUrl('postmachine.html') });
    await program.page.waitForFunction(() => !document.getElementById('catalogue-link-make').disabled);
    return program;
  };
  const said = (program) => program.page.locator('#catalogue-message').textContent();

  test('a link from disk without the page\'s address: refused, saving as a file offered', async () => {
    const program = await openFromDisk();
    await program.page.locator('#catalogue-link-make').click();
    await program.page.waitForFunction(() => !document.getElementById('catalogue-message').hidden);
    assert.match(await said(program), /только на этом компьютере.*Сохранить каталог/);
    assert.equal(await program.page.locator('#catalogue-link').isHidden(), true);
    await program.close();
  });

  test('a link from disk with the page\'s address (the build\'s setting): the link is to that address', async () => {
    const program = await openFromDisk();
    // What POSTMACHINE_PAGE_ADDRESS puts into the page.
    await program.page.evaluate(() => {
      document.querySelector('meta[name="postmachine-address"]').content = 'https://example.org/pm/postmachine.html';
    });
    await program.page.locator('#catalogue-link-make').click();
    await program.page.waitForFunction(() => !document.getElementById('catalogue-link').hidden);
    assert.match(await program.page.inputValue('#catalogue-link'),
        /^https:\/\/example\.org\/pm\/postmachine\.html#catalogue=[A-Za-z0-9_-]+$/);
    await program.close();
  });

  test('"Примеры задач" opens the example tasks built into the page', async () => {
    const program = await openFromDisk();
    await program.page.locator('#catalogue-examples').click();
    await program.page.waitForFunction(() => document.getElementById('catalogue-message').textContent.includes('tasks.pmc'));
    // Said by a screen reader when it is free: a status, not an alert.
    assert.equal(await program.page.getAttribute('#catalogue-message', 'role'), 'status');
    await program.waitForText('Для начала pаботы нажмите ESC.');
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});

describe('a program that cannot load or start', () => {
  const CASES = [
    { name: 'index.html opened from disk', url: () => fileUrl('index.html'), says: 'postmachine.html' },
    {
      name: 'the program\'s script missing',
      route: ['**/postmachine.js', (route) => route.fulfill({ status: 404 })],
      says: 'postmachine.js',
    },
    {
      name: 'the WebAssembly not fetched',
      route: ['**/postmachine.wasm', (route) => route.abort()],
      says: 'Программа не загрузилась',
    },
    {
      name: 'a broken WebAssembly file',
      route: ['**/postmachine.wasm', (route) =>
        route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not a program' })],
      says: 'Программа не загрузилась',
    },
    {
      name: 'the page\'s screen.js missing',
      route: ['**/screen.js', (route) => route.fulfill({ status: 404 })],
      says: 'screen.js',
    },
    {
      name: 'a broken screen.js',
      route: ['**/screen.js', (route) =>
        route.fulfill({ status: 200, contentType: 'text/javascript', body: 'this is not a script (' })],
      says: 'screen.js',
    },
    {
      name: 'the page\'s catalogue.js missing',
      route: ['**/catalogue.js', (route) => route.fulfill({ status: 404 })],
      says: 'catalogue.js',
    },
    {
      name: 'a broken catalogue.js',
      route: ['**/catalogue.js', (route) =>
        route.fulfill({ status: 200, contentType: 'text/javascript', body: 'this is not a script (' })],
      says: 'catalogue.js',
    },
    {
      name: 'the page\'s examples.js missing',
      route: ['**/examples.js', (route) => route.fulfill({ status: 404 })],
      says: 'examples.js',
    },
    {
      name: 'a browser without WebAssembly',
      init: () => { delete window.WebAssembly; },
      says: 'не умеет выполнять WebAssembly',
    },
  ];
  for (const failure of CASES) {
    test(`${failure.name}: said in place of the loading note, with what to do`, async () => {
      const program = await env.open({
        url: failure.url && failure.url(),
        beforeLoad: async (page) => {
          if (failure.route) await page.route(...failure.route);
          if (failure.init) await page.addInitScript(failure.init);
        },
      });
      const said = await failureSaid(program);
      assert.ok(said.includes(failure.says), said);
      assert.ok(!said.includes('Загрузка'), said);
      assert.ok(/(Откройте|обновите)/.test(said), `no advice in: ${said}`);
      assert.deepEqual(notRussian(said), [], said);
      assert.equal(await program.page.getAttribute('#status', 'role'), 'alert');
      await program.close();
    });
  }
});

describe('the page\'s icon', () => {
  test('inside the page: a served visit asks the server for no icon', async () => {
    const requests = [];
    const program = await openAtIntro(env, {
      beforeLoad: (page) => page.on('request', (request) => requests.push(new URL(request.url()).pathname)),
    });
    const icon = await program.page.evaluate(() => document.querySelector('link[rel=icon]').href);
    assert.ok(icon.startsWith('data:image/svg+xml,'), icon);
    assert.deepEqual(requests.filter((name) => /icon/.test(name)), []);
    await program.close();
  });
});
