// postmachine.html, the page in one file, opened from disk as a teacher would open a copy on
// a USB stick; and what the page says when its program cannot load or start.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { WAIT_LIMIT_MS, openAtIntro, startBrowser, webDir } from './support/browser.mjs';

const fileUrl = (name) => pathToFileURL(path.join(webDir, name)).href;
const FOUR_MARKS_ALIGNED =
    '│    │    │    │    │    │    │    │ v  │ v  │ v  │ v  │    │    │    │    │   │';

let env;
before(async () => {
  env = await startBrowser();
});
after(async () => {
  await env.close();
});

// Until the page says why the program did not start; that text.
async function failureSaid(program) {
  await program.page.waitForFunction(() => {
    const status = document.getElementById('status');
    return !status.hidden && status.classList.contains('fault');
  }, null, { timeout: WAIT_LIMIT_MS });
  return program.page.locator('#status').textContent();
}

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
      await program.close();
    });
  }
});
