// The catalogue passed on as a link: copied and shown, opened in a fresh page or put into
// the address of an open one, and a bad link (garbled, or inflating past the reader's
// limit) refused with the page starting empty.
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro, openAtMainMenu } from './support/browser.mjs';
import {
  COMMAND_1,
  COMMAND_2,
  INTRO,
  MAIN_MENU,
  STEP_CATALOGUE,
  download,
  lookUp,
  makeLink,
  message,
  restoreFound,
  typeStep,
  waitForMessage,
} from './support/catalogue.mjs';

const env = browserForTestFile();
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
    ['garbled', '#catalogue=%%%not-base64', 'Ссылка на каталог испорчена: она не распаковывается.',
      'link-garbled/'],
    ['not deflated', '#catalogue=' + Buffer.from('postmachine catalogue 1\n').toString('base64url'),
      'Ссылка на каталог испорчена: она не распаковывается.', 'link-garbled/'],
    ['a bad catalogue',
      '#catalogue=' + deflateRawSync('postmachine catalogue 1\nprogram "x"\n1 7\n').toString('base64url'),
      'Ссылка на каталог испорчена: строка 3: код 7 — не число от 1 до 6', 'link-refused/line'],
    ['1 MiB and a byte', '#catalogue=' + deflateRawSync(catalogueOfSize(MIB + 1)).toString('base64url'),
      'Ссылка на каталог испорчена: больше 1 МиБ', 'link-refused/too-large'],
    ['64 MiB', '#catalogue=' + deflateRawSync(Buffer.alloc(64 * MIB, '#')).toString('base64url'),
      'Ссылка на каталог испорчена: больше 1 МиБ', 'link-refused/too-large'],
    // Refused before its end is reached: the inflating stops at 1 MiB and a byte.
    ['64 MiB, garbled at its end', '#catalogue=' + Buffer.concat(
        [deflateRawSync(Buffer.alloc(64 * MIB, '#')), Buffer.from('junk')]).toString('base64url'),
      'Ссылка на каталог испорчена: больше 1 МиБ', 'link-refused/too-large'],
  ];
  // The words are the user's; the message's keys (data-message, data-fault) are what a
  // script such as the benchmark reads, and they must say the same.
  for (const [what, fragment, said, keys] of badLinks) {
    test(`a bad link (${what}) says so; the program starts with an empty catalogue`, async () => {
      const program = await openAtIntro(env, { address: env.url + 'index.html' + fragment });
      await waitForMessage(program, said);
      assert.equal(await program.page.evaluate(() => {
        const line = document.getElementById('catalogue-message');
        return line.dataset.message + '/' + line.dataset.fault;
      }), keys);
      // A refusal is said at once, by a screen reader too.
      assert.equal(await program.page.getAttribute('#catalogue-message', 'role'), 'alert');
      await program.press('Esc');
      await program.waitForText(MAIN_MENU);
      assert.deepEqual(await download(program),
          { name: 'postmachine.pmc', text: 'postmachine catalogue 1\n' });
      await program.close();
    });
  }
});
