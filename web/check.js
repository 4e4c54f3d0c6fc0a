// "Проверить программы": runs the checks of the page's catalogue with the program's own check
// runner (web/browser_check.cpp) and shows each program's result under the screen, a failed
// check's tapes drawn as cells: before, expected, got.
'use strict';

(() => {
  const button = document.getElementById('check-run');
  const results = document.getElementById('check-results');
  let runner = null;
  let checkedText = null;  // the catalogue the results shown are of

  const TEXTS = {
    noChecks: 'В каталоге нет проверок.',
    missing: 'нет программы',
    refused: 'Каталог не прочитан: ',
    before: 'До',
    expected: 'Ожидалось',
    pattern: 'Ожидались метки (где угодно)',
    got: 'Получилось',
    // Said on the message line: the program's count ("пройдено 1 из 4 проверок"), and the
    // programs that did not pass.
    summary: (count, failed) => 'Проверка программ: ' + count +
        (failed.length ? '; не прошли ' + failed.map((name) => `«${name}»`).join(', ') : '') + '.',
  };

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // One row of cells; the cell under the head framed. `leftmost` is the leftmost `from` of the
  // check's tapes: each row starts that many blank cells further right, so that the cell where
  // the tape before began stands in the same column on every row.
  function tape(label, picture, leftmost) {
    const row = element('div', 'check-tape');
    row.append(element('span', 'check-label', label));
    const cells = element('span', 'check-cells');
    cells.setAttribute('role', 'img');
    cells.setAttribute('aria-label', label + ': ' + picture.cells);
    for (let i = leftmost; i < picture.from; i++) cells.append(element('span', 'check-cell check-off'));
    [...picture.cells].forEach((cell, i) => {
      const box = element('span', 'check-cell' + (i === picture.head ? ' check-head' : ''),
          cell === 'v' ? 'v' : '');
      cells.append(box);
    });
    row.append(cells);
    return row;
  }

  // The results are said on the message line, since the focus is back on the grid and a
  // screen reader would not come to them: an alert when a check failed or none could run.
  const MESSAGE_KEYS = new Set(['checks-passed', 'checks-failed', 'checks-refused', 'checks-none']);
  function tell(text, key, fault = false) {
    if (window.PostMachineCatalogue) window.PostMachineCatalogue.tell(text, key, fault);
  }

  function show(result) {
    results.replaceChildren();
    results.hidden = false;
    if (result.error) {
      results.append(element('p', 'check-refused', TEXTS.refused + result.error));
      tell(TEXTS.refused + result.error, 'checks-refused', true);
      return;
    }
    if (result.programs.length === 0) {
      results.append(element('p', null, TEXTS.noChecks));
      tell(TEXTS.noChecks, 'checks-none');
      return;
    }
    const failed = result.programs.filter((program) => program.passed < program.total)
        .map((program) => program.name);
    if (result.total === 0) tell(TEXTS.noChecks, 'checks-none');
    else {
      tell(TEXTS.summary(result.summary, failed), failed.length ? 'checks-failed' : 'checks-passed',
          failed.length > 0);
    }
    for (const program of result.programs) {
      const block = element('section', 'check-program');
      block.append(element('h3', null, `«${program.name}»: ${program.passed}/${program.total}`));
      if (program.missing) block.append(element('p', 'check-missing', TEXTS.missing));
      for (const failure of program.failures) {
        const item = element('div', 'check-failure');
        item.append(element('p', null, `${failure.line}: ${failure.check}`));
        item.append(element('p', null, failure.what));
        const tapes = element('div', 'check-tapes');
        const leftmost = Math.min(...[failure.before, failure.expected, failure.got]
            .filter(Boolean).map((picture) => picture.from));
        tapes.append(tape(TEXTS.before, failure.before, leftmost));
        if (failure.expected) {
          tapes.append(tape(failure.shifted ? TEXTS.pattern : TEXTS.expected, failure.expected,
              leftmost));
        }
        if (failure.got) tapes.append(tape(TEXTS.got, failure.got, leftmost));
        item.append(tapes);
        block.append(item);
      }
      results.append(block);
    }
  }

  // The focus goes back to the grid afterwards, as after the page's other buttons
  // (web/screen.js, giveKeysBack).
  button.addEventListener('click', () => {
    const text = window.PostMachineCatalogue.current();
    show(JSON.parse(runner(new TextEncoder().encode(text))));
    checkedText = text;
  });

  window.PostMachineChecks = {
    // The catalogue is now `text`: results of another one go.
    catalogueIs(text) {
      if (checkedText === null || text === checkedText) return;
      checkedText = null;
      results.replaceChildren();
      results.hidden = true;
      if (MESSAGE_KEYS.has(document.getElementById('catalogue-message').dataset.message)) tell('', '');
    },
    setRunner(run) {
      runner = run;
      button.disabled = false;
    },
  };
})();
