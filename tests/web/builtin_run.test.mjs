// The built-in program in the browser: marks set in the editor, a fast run to the aligned
// result, a run held up as in a hidden tab, the editor's help, its refusal with its tone.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro } from './support/browser.mjs';

const THREE_MARKS =
    '│    │    │    │    │    │ v  │ v  │ v  │    │    │    │    │    │    │    │   │';
const FOUR_MARKS_ALIGNED =
    '│    │    │    │    │    │    │    │ v  │ v  │ v  │ v  │    │    │    │    │   │';
const STOP_ROW = '│  23    ►       стоп                         6                  -     ◄       │';

const env = browserForTestFile();

async function openAtModesMenu(options) {
  const program = await openAtIntro(env, options);
  await program.press('Esc');
  await program.waitForText('ВАРИАНТЫ РАБОТЫ:');
  await program.press('Enter');
  await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
  return program;
}

async function setThreeMarks(program) {
  await program.press('Down', 'Enter');
  await program.waitForText('Поставить метку');
  await program.press('Down', 'Right', 'Down', 'Right', 'Down');
  await program.waitForRow(3, THREE_MARKS);
}

async function startFastRun(program) {
  await program.press('Esc');
  await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
  await program.press('Enter');
  await program.waitForText('Автоматический');
  await program.press('Enter');
  await program.waitForText('АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ');
  await program.press('Enter');
  await program.waitForText('Номеp адpеса пеpехода');
}

// The four marks of the result stand in cells 0 to 3: columns 38, 43, 48 and 53.
async function expectAlignedResult(program) {
  await program.waitForRow(3, FOUR_MARKS_ALIGNED);
  for (const column of [38, 43, 48, 53]) {
    assert.deepEqual(await program.cell(column, 3), { glyph: 'v', fg: 0, bg: 3 });
  }
  await program.waitForRow(20, STOP_ROW);
}

describe('the built-in program', () => {
  test('three marks, a fast run: four marks aligned under the head, a key back', async () => {
    const program = await openAtModesMenu();
    await setThreeMarks(program);
    assert.deepEqual(await program.cell(38, 12), { glyph: ' ', fg: 0, bg: 7 });
    await program.screenshot('editor');
    await startFastRun(program);
    await expectAlignedResult(program);
    await program.screenshot('run');
    await program.press('Space');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  // Headless chromium never hides a tab: the test does what hiding does to the page, the
  // visibility events and timers held back, here by keeping the page busy for 1.5 s.
  test('a run held up as in a hidden tab goes on when the tab shows again', async () => {
    const program = await openAtModesMenu();
    await setThreeMarks(program);
    await startFastRun(program);
    await program.page.evaluate(() => {
      const setHidden = (hidden) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        document.dispatchEvent(new Event('visibilitychange'));
      };
      setHidden(true);
      const end = performance.now() + 1500;
      while (performance.now() < end) { /* the browser holds the timers */ }
      setHidden(false);
    });
    await expectAlignedResult(program);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('F1 in the editor opens its help; ESC returns to the editor, marks kept', async () => {
    const program = await openAtModesMenu();
    await setThreeMarks(program);
    await program.press('F1');
    await program.waitForText('ВНИМАНИЕ!!! Ставить метку на  отмеченную ячейку  и  сти-');
    await program.press('Esc');
    await program.waitForText('Поставить метку');
    await program.waitForRow(3, THREE_MARKS);
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('the editor refuses to erase an empty cell: " ERROR " and a 1500 Hz tone', async () => {
    // " ERROR " shows for a second: at the page's real pace, however busy the machine.
    const program = await openAtModesMenu({ clockScale: 1 });
    await program.press('Down', 'Enter');
    await program.waitForText('Поставить метку');
    await program.press('Up');
    await program.waitForText(' ERROR ');
    assert.equal((await program.row(1)).slice(0, 7), ' ERROR ');
    // The refusal goes away by itself and the editor takes keys again.
    await program.page.waitForFunction(
        () => document.querySelectorAll('#screen .row')[0].textContent.startsWith('       '));
    const tones = await program.tones();
    assert.equal(tones.length, 1);
    assert.equal(tones[0].hz, 1500);
    assert.ok(tones[0].stoppedAt > tones[0].startedAt, 'the tone was never stopped');
    await program.press('Down');
    await program.waitForRow(3,
        '│    │    │    │    │    │    │    │ v  │    │    │    │    │    │    │    │   │');
    await program.close();
  });
});
