// "Проверить программы": the checks of the page's catalogue, run by the program's own check
// runner, each program's result shown under the screen with a failed check's tapes as cells.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { WAIT_LIMIT_MS, browserForTestFile, openAtMainMenu } from './support/browser.mjs';
import { INTRO, MAIN_MENU, chooseFile, message, typeStep, waitForMessage } from './support/catalogue.mjs';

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
      tapes: [...failure.querySelectorAll('.check-tape')].map((row) => {
        const cells = [...row.querySelectorAll('.check-cell:not(.check-off)')];
        const first = cells[0]?.getBoundingClientRect().left ?? 0;
        return {
          label: row.querySelector('.check-label').textContent,
          cells: cells.map((c) => c.textContent || '.').join(''),
          head: cells.findIndex((c) => c.classList.contains('check-head')),
          // Where the row's first cell stands, in cells from the leftmost row's.
          left: first,
        };
      }),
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
  assert.equal(wrong.texts[1], 'не те клетки: остановилась после 2 шагов');
  assert.deepEqual(wrong.tapes.map(({ left, ...rest }) => rest), [
    { label: 'До', cells: '..', head: 0 },
    { label: 'Ожидалось', cells: '.v', head: 1 },
    { label: 'Получилось', cells: 'v.', head: 0 },
  ]);
  assert.equal(new Set(wrong.tapes.map((t) => t.left)).size, 1, 'the rows start in one column');
  assert.match(noFault.texts[1], /; ожидалась ошибка$/);
  assert.deepEqual(noFault.tapes.map((t) => t.label), ['До', 'Получилось']);
  assert.deepEqual(program.errors, []);
  await program.close();
});

// "влево" steps left and marks there: the tape at the end starts a cell left of the tape
// before, and is drawn a cell further left, the tape before and the expected one after a gap.
test('a tape that grew to the left is drawn on the same ruler as the tape before', async () => {
  const program = await openAndCheck('влево.pmc',
      'postmachine catalogue 2\n\nprogram "влево"\n1 1 2\n2 4 3\n3 6\ncheck [.] -> [v]\n');
  const [shown] = await results(program);
  const [failure] = shown.failures;
  assert.deepEqual(failure.tapes.map(({ label, cells, head }) => [label, cells, head]), [
    ['До', '.', 0], ['Ожидалось', 'v', 0], ['Получилось', 'v.', 0],
  ]);
  const [before, expected, got] = failure.tapes.map((t) => t.left);
  assert.equal(before, expected);
  // The step from one cell to the next, as the blank that stands before the tape before.
  const cell = await program.page.evaluate(() => {
    const blank = document.querySelector('.check-off');
    return blank.nextElementSibling.getBoundingClientRect().left - blank.getBoundingClientRect().left;
  });
  assert.ok(Math.abs(before - got - cell) <= 2, `the tape at the end one cell left: ${before} ${got} ${cell}`);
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

// The results are said on the message line as well, the focus being back on the grid: a
// status when every check passed or there was none, an alert when one failed. The count is in
// the words and plural forms of `postmachine --check`.
const SAID = [
  { name: 'a failed check and a task without its program', file: 'шаг.pmc', text: CHECKED,
    said: 'Проверка программ: пройдено 1 из 4 проверок; не прошли «шаг», «сдвиг».',
    key: 'checks-failed', role: 'alert', fault: true },
  { name: 'the only check passed', file: 'один.pmc',
    text: 'postmachine catalogue 2\n\nprogram "шаг"\n1 4 2\n2 6\ncheck [.] -> [v]\n',
    said: 'Проверка программ: пройдено 1 из 1 проверки.', key: 'checks-passed', role: 'status', fault: false },
  { name: 'no checks at all', file: 'без.pmc', text: 'postmachine catalogue 2\n\nprogram "шаг"\n1 4 2\n2 6\n',
    said: 'В каталоге нет проверок.', key: 'checks-none', role: 'status', fault: false },
];
for (const { name, file, text, said, key, role, fault } of SAID) {
  test(`the results are said on the message line: ${name}`, async () => {
    const program = await openAndCheck(file, text);
    await waitForMessage(program, said);
    const line = await program.page.evaluate(() => {
      const line = document.getElementById('catalogue-message');
      return { text: line.textContent, key: line.dataset.message, role: line.getAttribute('role'),
        fault: line.classList.contains('fault'), focused: document.activeElement.id };
    });
    assert.deepEqual(line, { text: said, key, role, fault, focused: 'grid-input' });
    assert.deepEqual(program.errors, []);
    await program.close();
  });
}

test('the count said goes with the results once a program is typed into the catalogue', async () => {
  const program = await openAndCheck('шаг.pmc', CHECKED);
  await waitForMessage(program, 'Проверка программ: ');
  await program.press('Esc');
  await program.waitForText(MAIN_MENU);
  await typeStep(program, 'новая');
  await program.page.waitForFunction(() => document.getElementById('check-results').hidden,
      null, { timeout: WAIT_LIMIT_MS });
  assert.doesNotMatch(await message(program), /Проверка программ/);
  assert.deepEqual(program.errors, []);
  await program.close();
});
