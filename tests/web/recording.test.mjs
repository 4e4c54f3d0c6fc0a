// Recordings in the page, in the terminal's format: a lesson recorded by the real binary on a
// terminal (tmux) replays in the page to the same screens, and one recorded in the page
// replays on the terminal (`postmachine --replay`) and in the page to the same screens, and
// plays in asciinema. The replay's controls steer it (pause, speed, markers, the end), a
// recording goes as a #replay= link, and what is no recording, or too large for a link, is
// refused before anything restarts.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { describe, test } from 'node:test';

import { browserForTestFile, openAtMainMenu, WAIT_LIMIT_MS } from './support/browser.mjs';
import {
  COMMAND_1,
  COMMAND_2,
  INTRO,
  MAIN_MENU,
  STEP_CATALOGUE,
  chooseFile,
  lookUp,
  restoreFound,
  typeStep,
  startRecording,
  waitForMessage,
} from './support/catalogue.mjs';

const env = browserForTestFile();
const here = path.dirname(fileURLToPath(import.meta.url));
const terminalCast = path.join(here, 'support', 'terminal_cast.sh');
const binary = process.env.POSTMACHINE_BINARY ?? '';
const work = mkdtempSync(path.join(tmpdir(), 'postmachine-cast-'));
const HELP = 'Для продолжения подсказки';
const OTHER = 'postmachine catalogue 2\n\nprogram "ход"\n1 4 2\n2 6\n';

// Why the terminal's half cannot run here, or '' when it can.
function noTerminal() {
  if (!binary || !existsSync(binary)) return `no terminal build at ${JSON.stringify(binary)} (make build)`;
  if (spawnSync('sh', ['-c', 'command -v tmux']).status !== 0) return 'tmux is not installed';
  return '';
}

function terminal(action, cast) {
  const run = spawnSync('bash', [terminalCast, action, binary, cast], { encoding: 'utf8', timeout: 180000 });
  assert.equal(run.status, 0, `terminal_cast.sh ${action}: ${run.stdout}${run.stderr}`);
  return run.stdout;
}

// How the page's replay ended: same, parted, ran-out (cut short), stopped-here (where the
// recording was stopped by hand), or stopped (asked to).
async function replayEnd(program) {
  const handle = await program.page.waitForFunction(() => document.body.dataset.replay,
      null, { timeout: WAIT_LIMIT_MS * 4 });
  return handle.jsonValue();
}

async function openRecording(program, name, text) {
  await program.page.evaluate(() => { delete document.body.dataset.replay; });
  await program.page.setInputFiles('#recording-file',
      { name, mimeType: 'application/x-asciicast', buffer: Buffer.from(text) });
}

// "Сохранить запись": the .cast file's name and text.
async function saveRecording(program) {
  const [file] = await Promise.all([
    program.page.waitForEvent('download'),
    program.page.click('#recording-save'),
  ]);
  return { name: file.suggestedFilename(), text: readFileSync(await file.path(), 'utf8') };
}

const state = (program) => program.page.evaluate(() => {
  const controls = document.getElementById('replay-controls');
  return { paused: controls.dataset.paused, speed: controls.dataset.speed, hidden: controls.hidden };
});

// A short lesson in the page, stopped with the button at the main menu: the help, a marker,
// the pointer moved.
async function recordStopped(program) {
  await startRecording(program);
  await program.press('F1');
  await program.waitForText(HELP);
  await program.press('Esc');
  await program.waitForText(MAIN_MENU);
  await program.page.click('#recording-mark');
  await waitForMessage(program, 'Поставлена метка 1.');
  await program.press('Down');
  await program.page.click('#recording-start');
  await waitForMessage(program, 'Запись остановлена.');
  return saveRecording(program);
}

describe('recordings between the terminal and the page', () => {
  test('a lesson recorded on the terminal replays in the page to the same screens', async (t) => {
    const why = noTerminal();
    if (why) return t.skip(why);
    const cast = path.join(work, 'terminal.cast');
    terminal('record', cast);
    const program = await openAtMainMenu(env);
    await openRecording(program, 'terminal.cast', readFileSync(cast, 'utf8'));
    assert.equal(await replayEnd(program), 'same');
    await waitForMessage(program, 'все экраны совпали с записью');
    await program.waitForText('G O O D   B Y E');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('a lesson recorded in the page replays on the terminal, in the page and in asciinema', async (t) => {
    const program = await openAtMainMenu(env);
    await program.page.waitForFunction(() => !document.getElementById('recording-start').disabled);
    await chooseFile(program, 'шаг.pmc', STEP_CATALOGUE);
    await waitForMessage(program, 'Открыт каталог «шаг.pmc».');
    await startRecording(program);
    await program.press('F1');
    await program.waitForText(HELP);
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    await program.page.click('#recording-mark');
    // A program of the catalogue the recording began with, and one typed in.
    assert.equal(await lookUp(program, 'шаг'), 'found');
    await restoreFound(program, [[9, COMMAND_1], [10, COMMAND_2]]);
    await program.press('Enter');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    // Run slowly, to its end: pauses and looks for a key between the steps.
    await program.press('Enter');
    await program.waitForText('Автоматический');
    await program.press('Enter');
    await program.waitForText('АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ');
    await program.press('Down', 'Enter');
    await program.waitForText('Номеp адpеса пеpехода');
    await program.waitForText(' РЕЖИМЫ РАБОТЫ:');
    await program.press('Esc');
    await program.waitForText(MAIN_MENU);
    await typeStep(program, 'ход');
    await program.press('Esc');
    await waitForMessage(program, 'Запись закончена: программа завершилась.');
    const lastScreen = await program.screenText();
    const { name, text } = await saveRecording(program);
    assert.equal(name, 'postmachine.cast');
    const [header, ...events] = text.trimEnd().split('\n').map((line) => JSON.parse(line));
    assert.equal(header.version, 2);
    assert.equal(header.env.TERM, 'xterm-256color');
    assert.match(header.postmachine.catalogue, /program "шаг"/);
    assert.doesNotMatch(header.postmachine.catalogue, /program "ход"/);
    assert.ok(events.some(([, code, data]) => code === 'm' && data === 'метка 1'), 'the marker');
    assert.ok(events.some(([, code, data]) => code === 'm' && data === 'help'), 'the help marked');
    assert.equal(events.at(-1)[1], 'pm-end');
    assert.match(events.at(-1)[2], /^0 \d+$/, 'the exit code and the last turn');
    assert.ok(events.every(([seconds], i) => i === 0 || seconds >= events[i - 1][0]), 'times in order');
    const cast = path.join(work, 'page.cast');
    writeFileSync(cast, text);

    // Replayed with the recording's catalogue, another one open in the page, which stays
    // (the typed program given up for it).
    program.page.on('dialog', (dialog) => dialog.accept());
    await chooseFile(program, 'ход.pmc', OTHER);
    await waitForMessage(program, 'Открыт каталог «ход.pmc».');
    await program.waitForText(INTRO);
    const current = () => program.page.evaluate(() => PostMachineCatalogue.current());
    const opened = await current();
    assert.match(opened, /program "ход"/);
    await openRecording(program, name, text);
    assert.equal(await replayEnd(program), 'same');
    assert.equal(await current(), opened);
    assert.deepEqual(program.errors, []);
    await program.close();

    const why = noTerminal();
    if (why) return t.skip(why);
    const [code, ...said] = terminal('replay', cast).split('\n');
    assert.equal(code, '0', said.join('\n'));
    assert.equal(said.join('\n').trim(), '', 'the terminal replay said nothing: no parting');
    // Any player shows the page's screens, from the bytes an xterm is sent for them.
    if (spawnSync('sh', ['-c', 'command -v asciinema']).status !== 0) return t.skip('asciinema is not installed');
    const trimmed = (screen) => screen.split('\n').map((row) => row.trimEnd()).join('\n').trimEnd();
    assert.equal(trimmed(terminal('play', cast)), trimmed(lastScreen));
  });

  test('a recording stopped in the page replays on the terminal up to where it stops', async (t) => {
    const program = await openAtMainMenu(env);
    const { text } = await recordStopped(program);
    await program.close();
    assert.ok(!text.includes('"pm-end"'));
    const why = noTerminal();
    if (why) return t.skip(why);
    const cast = path.join(work, 'stopped.cast');
    writeFileSync(cast, text);
    const [code, ...said] = terminal('replay', cast).split('\n');
    assert.equal(code, '0');
    assert.match(said.join('\n'), /the replay reached where the recording was stopped/);
    assert.doesNotMatch(said.join('\n'), /parts from the recording/);
  });
});

describe('the replay in the page', () => {
  test('Space pauses, + and - change the speed, ] and [ jump between markers, ESC ends it', async () => {
    const program = await openAtMainMenu(env);
    const { text } = await recordStopped(program);
    // Paused at once, during the opening sweep.
    await openRecording(program, 'lesson.cast', text);
    await program.page.waitForFunction(() => !document.getElementById('replay-controls').hidden);
    await program.page.click('#replay-pause');
    await program.page.waitForFunction(() =>
      document.getElementById('replay-controls').dataset.paused === 'true');
    assert.equal(await program.page.getAttribute('#replay-pause', 'aria-pressed'), 'true');
    await waitForMessage(program, 'Воспроизведение на паузе');
    // Keys at the grid are the replay's, not the program's.
    await program.press('+');
    await program.page.waitForFunction(() => document.getElementById('replay-controls').dataset.speed === '2');
    await program.press('-', '-');
    await program.page.waitForFunction(() => document.getElementById('replay-controls').dataset.speed === '0.5');
    await program.page.click('#replay-controls button[data-command="+"]');
    await program.page.waitForFunction(() => document.getElementById('replay-controls').dataset.speed === '1');
    // Back to the start or to the introduction's marker, wherever the pause came; on to the
    // introduction, the main menu, the help, still paused; back to the main menu.
    const stands = () => program.page.evaluate(() =>
      Number(document.getElementById('replay-controls').dataset.stands || 0));
    const before = await stands();
    await program.press('[');
    await program.page.waitForFunction((n) =>
      Number(document.getElementById('replay-controls').dataset.stands || 0) > n, before);
    if (!(await program.screenText()).includes(INTRO)) {
      await program.press(']');
      await program.waitForText(INTRO);
    }
    await program.press(']');
    await program.waitForText(MAIN_MENU);
    await program.press(']');
    await program.waitForText(HELP);
    assert.equal((await state(program)).paused, 'true');
    await program.pageScreenshot('replay');
    await program.press('[');
    await program.waitForText(MAIN_MENU);
    assert.equal((await state(program)).paused, 'true');
    await program.press('Esc');
    assert.equal(await replayEnd(program), 'stopped');
    await waitForMessage(program, 'Воспроизведение остановлено.');
    assert.equal((await state(program)).hidden, true);

    // Played through: to where the recording was stopped.
    await openRecording(program, 'lesson.cast', text);
    assert.equal(await replayEnd(program), 'stopped-here');
    await waitForMessage(program, 'Запись остановлена здесь');
    // The same recording without its stop was cut short: it says so.
    await openRecording(program, 'lesson.cast', text.replace(/^.*"pm-stop".*\n/m, ''));
    assert.equal(await replayEnd(program), 'ran-out');
    await waitForMessage(program, 'Запись кончается здесь');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('a .cast file dropped on the page replays; another file dropped is said to be none', async () => {
    const program = await openAtMainMenu(env);
    const { text } = await recordStopped(program);
    const drop = (name, contents) => program.page.evaluate(([n, c]) => {
      const data = new DataTransfer();
      data.items.add(new File([c], n));
      document.getElementById('screen').dispatchEvent(
          new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, [name, contents]);
    await drop('шаг.pmc', STEP_CATALOGUE);
    await program.page.waitForFunction(() =>
      document.getElementById('catalogue-message').dataset.message === 'drop-not-recording');
    await program.page.evaluate(() => { delete document.body.dataset.replay; });
    await drop('lesson.cast', text);
    assert.equal(await replayEnd(program), 'stopped-here');
    assert.deepEqual(program.errors, []);
    await program.close();
  });

  test('an edited recording is told where it parts', async () => {
    const program = await openAtMainMenu(env);
    const { text } = await recordStopped(program);
    // The Down at the end made an Enter: the screen of the wait after it differs.
    const lines = text.split('\n');
    const down = lines.findLastIndex((line) => /"pm-key", "\d+ 0 80"\]$/.test(line));
    assert.ok(down > 0, 'a Down recorded');
    lines[down] = lines[down].replace(/ 0 80"\]$/, ' 13"]');
    await openRecording(program, 'edited.cast', lines.join('\n'));
    assert.equal(await replayEnd(program), 'parted');
    await waitForMessage(program, 'Воспроизведение разошлось с записью в строке');
    await program.close();
  });

  test('a recording goes as a #replay= link and replays from it', async () => {
    const program = await openAtMainMenu(env);
    await recordStopped(program);
    await program.page.click('#recording-link-make');
    await program.page.waitForFunction(() => document.getElementById('recording-link').value !== '');
    const link = await program.page.inputValue('#recording-link');
    assert.match(link, /#replay=[A-Za-z0-9_-]+$/);
    // Past the links' limit (made small here), a link is refused: the file it is.
    await program.page.evaluate(() => { PostMachineCatalogue.maxLinkBytes = 100; });
    await program.page.click('#recording-link-make');
    await program.page.waitForFunction(() =>
      document.getElementById('catalogue-message').dataset.message === 'recording-link-too-large');
    await program.close();
    const opened = await env.open({ url: link });
    assert.equal(await replayEnd(opened), 'stopped-here');
    assert.equal(await opened.page.evaluate(() => location.hash), '');
    assert.deepEqual(opened.errors, []);
    await opened.close();
  });
});

describe('what is refused', () => {
  // Each file or link, and the kind of refusal the message line names.
  const header = '{"version": 2, "width": 80, "height": 25, "postmachine": {"version": "1"}}\n';
  const CASES = [
    { name: 'not JSON', file: 'garbage\n', fault: 'not JSON' },
    { name: 'another program\'s recording', file: '{"version": 2, "width": 80, "height": 25}\n',
      fault: 'not made by postmachine --record' },
    { name: 'a catalogue that cannot be read',
      file: '{"version": 2, "width": 80, "height": 25, "postmachine": {"catalogue": "nonsense"}}\n',
      fault: 'catalogue' },
    { name: 'a link past the links\' limit',
      link: deflateRawSync(Buffer.from(header + '[0.0, "o", "' + ' '.repeat(1 << 20) + '"]\n'))
          .toString('base64url'),
      fault: 'too-large' },
  ];
  for (const one of CASES) {
    test(`${one.name}: refused, and the program goes on`, async () => {
      const program = await openAtMainMenu(env);
      if (one.file) {
        await openRecording(program, 'bad.cast', one.file);
      } else {
        await program.page.evaluate((packed) => { location.hash = '#replay=' + packed; }, one.link);
      }
      await program.page.waitForFunction(() =>
        document.getElementById('catalogue-message').dataset.message === 'replay-refused');
      assert.equal(await program.page.evaluate(() =>
        document.getElementById('catalogue-message').dataset.fault), one.fault);
      assert.equal(await program.page.getAttribute('#catalogue-message', 'role'), 'alert');
      // Still the same life, at its main menu: Down moves its pointer.
      await program.press('Down');
      await program.waitForText('►      Ввод пpогpаммы       ◄');
      assert.equal((await state(program)).hidden, true);
      await program.close();
    });
  }
});
