// "Проверить программы": the checks of the page's catalogue, run by the program's own check
// runner, each program's result shown under the screen with a failed check's tapes as cells.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { WAIT_LIMIT_MS, browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import { INTRO, chooseFile, waitForMessage } from './support/catalogue.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const TASKS = readFileSync(path.join(here, '..', '..', 'examples', 'tasks.pmc'), 'utf8');

// "шаг" marks the cell and stops: its first check expects the mark and the head one cell to
// the right, its second passes, its third expects a fault. The task "сдвиг" has no program.
const CHECKED = 'postmachine catalogue 2\n\nprogram "шаг"\n1 4 2\n2 6\n' +
    'check [.]. -> .[v]\ncheck [.] -> [v]\ncheck [.] -> fault\n' +
    '\ntask "сдвиг"\ncheck [v] ~> v\n';

const env = browserForTestFile();

async function openAndCheck(name, text) {
  const program = await openAtMainMenu(env);
  await chooseFile(program, name, text);
  await program.waitForText(INTRO);
  await waitForMessage(program, `Открыт каталог «${name}».`);
  await program.page.click('#check-run');
  await program.page.waitForFunction(() => !document.getElementById('check-results').hidden,
      null, { timeout: WAIT_LIMIT_MS });
  return program;
}

// Each shown program: its heading, and for each failed check its cells row by row.
function results(program) {
  return program.page.evaluate(() => [...document.querySelectorAll('.check-program')].map((block) => ({
    heading: block.querySelector('h3').textContent,
    missing: block.querySelector('.check-missing')?.textContent ?? '',
    failures: [...block.querySelectorAll('.check-failure')].map((failure) => ({
      texts: [...failure.querySelectorAll('p')].map((p) => p.textContent),
      tapes: [...failure.querySelectorAll('.check-tape')].map((row) => ({
        label: row.querySelector('.check-label').textContent,
        cells: [...row.querySelectorAll('.check-cell')].map((c) => c.textContent || '.').join(''),
        head: [...row.querySelectorAll('.check-cell')].findIndex((c) => c.classList.contains('check-head')),
      })),
    })),
  })));
}

test('a failed check shows its tapes as cells: before, expected, got', async () => {
  const program = await openAndCheck('шаг.pmc', CHECKED);
  const shown = await results(program);
  assert.equal(shown.length, 2);
  assert.equal(shown[0].heading, '«шаг»: 1/3');
  assert.equal(shown[1].heading, '«сдвиг»: 0/1');
  assert.equal(shown[1].missing, 'нет программы');
  assert.deepEqual(shown[1].failures, []);
  assert.equal(shown[0].failures.length, 2);
  const [wrong, noFault] = shown[0].failures;
  assert.equal(wrong.texts[0], '6: check [.]. -> .[v]');
  assert.match(wrong.texts[1], /^не те клетки: остановилась после 2 шагов с лентой \[v\]/);
  assert.deepEqual(wrong.tapes, [
    { label: 'До', cells: '..', head: 0 },
    { label: 'Ожидалось', cells: '.v', head: 1 },
    { label: 'Получилось', cells: 'v.', head: 0 },
  ]);
  assert.match(noFault.texts[1], /^нет ошибки: /);
  assert.deepEqual(noFault.tapes.map((t) => t.label), ['До', 'Получилось']);
  assert.deepEqual(program.errors, []);
  await program.close();
});

test('the example tasks pass their checks on the page', async () => {
  const program = await openAndCheck('tasks.pmc', TASKS);
  const shown = await results(program);
  assert.equal(shown.length, 6);
  for (const block of shown) {
    const [, passed, total] = block.heading.match(/: (\d+)\/(\d+)$/);
    assert.equal(passed, total, block.heading);
    assert.deepEqual(block.failures, []);
  }
  await program.close();
});
