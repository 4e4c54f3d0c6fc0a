// A program typed in the browser under a Cyrillic name, then found again by that name and
// restored: typed characters, Backspace, Enter, Space and ESC as the entry screen reads them.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtIntro } from './support/browser.mjs';

const NAME_ROW = ' │                                     │    │ шаг                            │';
const COMMAND_1 = ' │   1        4            2           │    │       4 - поставить метку   │';
const COMMAND_2 = ' │   2        6            -           │    │       5 - стеpеть метку     │';

const env = browserForTestFile();

async function askForName(program, name) {
  await program.press('Down', 'Enter');
  await program.waitForText('Введите имя новой программы:');
  await program.type(name);
  await program.press('Enter');
}

async function enterField(program, number) {
  await program.type(number);
  await program.press('Enter');
}

describe('an entered program', () => {
  test('typed under a name, it is restored by that name with its listing', async () => {
    const program = await openAtIntro(env);
    await program.press('Esc');
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');

    // A slip of the finger, wiped with Backspace.
    await program.press('Down', 'Enter');
    await program.waitForText('Введите имя новой программы:');
    await program.type('шагг');
    await program.press('Backspace', 'Enter');
    await program.waitForText('ВВОД НОВОЙ ПРОГРАММЫ');
    await program.waitForRow(18, NAME_ROW);
    await enterField(program, '4');
    await enterField(program, '2');
    await enterField(program, '6');
    await program.waitForRow(9, COMMAND_1);
    await program.waitForRow(10, COMMAND_2);
    await program.screenshot('entry');
    await program.press('Space');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    await program.press('Esc');
    await program.waitForText('ВАРИАНТЫ РАБОТЫ:');

    await askForName(program, 'шаг');
    await program.waitForText('удалить(d),восстановить(u)');
    await program.type('u');
    await program.waitForText('Для запуска пpогpаммы нажмите любую клавишу...');
    await program.waitForRow(3, 'Программа шаг                                      ПОДСКАЗКА:');
    await program.waitForRow(9, COMMAND_1);
    await program.waitForRow(10, COMMAND_2);
    await program.press('Enter');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    assert.deepEqual(program.errors, []);
    await program.close();
  });
});
