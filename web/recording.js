// Recordings of lessons in the page, in the terminal's format (asciicast v2, docs of the
// program's --record): "Записать" starts the program afresh and records it from its opening
// sweep, "Метка" marks a moment, "Остановить запись" ends it; the recording is saved as a
// .cast file or shared as a #replay= link (deflated as the catalogue's links are, with their
// limit). Opening one (the open button, a file dropped on the page, a link) replays it in
// the page with the recording's own catalogue, the page's storage left as it is; the
// replay's controls are buttons and the keys of the terminal's replay. The program's side is
// web/browser_recording.cpp and src/console/recording_browser.cpp.
(function () {
  const LINK_PREFIX = '#replay=';
  const FILE_NAME = 'postmachine.cast';
  // As the terminal: far past a few megabytes a file is no lesson's recording.
  const MAX_FILE_BYTES = 256 * 1024 * 1024;
  const ESC = 27;

  const startButton = document.getElementById('recording-start');
  const markButton = document.getElementById('recording-mark');
  const saveButton = document.getElementById('recording-save');
  const linkButton = document.getElementById('recording-link-make');
  const openButton = document.getElementById('recording-open');
  const fileInput = document.getElementById('recording-file');
  const linkField = document.getElementById('recording-link');
  const controls = document.getElementById('replay-controls');
  const pauseButton = document.getElementById('replay-pause');
  const speedLine = document.getElementById('replay-speed');

  const encoder = new TextEncoder();
  let check = null;  // the program's reader: bytes -> "" or "LINE\tKIND\tTEXT"
  let recordAsked = false;  // the next life records
  let recording = null;  // { lines, startMs, lastSeconds, marks } while recording
  let made = null;  // the text of the last recording made
  let replayNext = null;  // the bytes the next life replays
  let replayBytes = new Uint8Array(0);
  let replaying = false;
  const commands = [];

  function tell(text, key, fault = false) {
    if (window.PostMachineCatalogue) window.PostMachineCatalogue.tell(text, key, fault);
  }

  function showButtons() {
    const ready = check !== null;
    startButton.disabled = !ready || replaying;
    startButton.textContent = recording ? 'Остановить запись' : 'Записать';
    markButton.hidden = recording === null;
    saveButton.hidden = linkButton.hidden = made === null || recording !== null;
    openButton.disabled = !ready;
    controls.hidden = !replaying;
  }

  // ---- Recording ----

  function startRecording() {
    recordAsked = true;
    linkField.hidden = true;
    PostMachinePage.restart();
  }

  function finish(text, key) {
    made = recording.lines.join('');
    recording = null;
    showButtons();
    tell(text, key);
  }

  function stopRecording() {
    if (!recording) return;
    // Stopped on purpose, not cut short: a replay says it came to the stop.
    recording.lines.push('[' + secondsNow() + ', "pm-stop", ""]\n');
    finish('Запись остановлена. Сохраните её в файл или сделайте ссылку на неё.', 'recording-stopped');
  }

  // The event's time: the page's clock since the recording began, never before the line
  // before it.
  function secondsNow() {
    const seconds = Math.max(recording.lastSeconds, (PostMachinePage.now() - recording.startMs) / 1000);
    recording.lastSeconds = seconds;
    return seconds.toFixed(6);
  }

  function mark() {
    if (!recording) return;
    recording.marks += 1;
    const name = 'метка ' + recording.marks;
    recording.lines.push('[' + secondsNow() + ', "m", ' + JSON.stringify(name) + ']\n');
    tell('Поставлена ' + name + '.', 'recording-marked');
  }

  function downloadText(text, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-asciicast' }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function save() {
    if (made === null) return;
    downloadText(made, FILE_NAME);
    tell('Запись отдана браузеру как «' + FILE_NAME + '».', 'recording-saved');
  }

  async function makeLink() {
    if (made === null) return;
    const catalogue = window.PostMachineCatalogue;
    const base = catalogue.linkBase();
    if (base === null) {
      return tell('Ссылка со страницы, открытой с диска, работает только на этом компьютере. ' +
          'Чтобы передать запись, сохраните её в файл: «Сохранить запись».', 'recording-link-from-disk');
    }
    // A link holds what a catalogue's link may hold: a longer recording goes as a file.
    if (encoder.encode(made).length > catalogue.maxLinkBytes) {
      return tell('Запись слишком длинная для ссылки: сохраните её в файл кнопкой «Сохранить запись».',
          'recording-link-too-large', true);
    }
    const link = base + LINK_PREFIX + await catalogue.packed(made);
    linkField.value = link;
    linkField.hidden = false;
    try {
      await navigator.clipboard.writeText(link);
      tell('Ссылка на запись скопирована в буфер обмена.', 'recording-link-copied');
    } catch (error) {
      tell('Скопируйте ссылку на запись из поля рядом.', 'recording-link-in-field');
    }
  }

  // ---- Replaying ----

  // Refused, with what the reader found, before anything restarts.
  function refusal(bytes) {
    if (bytes.length > MAX_FILE_BYTES) return { text: 'файл слишком велик для записи', what: 'too-large' };
    const verdict = check(bytes);
    if (verdict === '') return null;
    const [line, what, problem] = verdict.split('\t');
    return { text: (Number(line) > 0 ? 'строка ' + line + ': ' : '') + problem, what };
  }

  function replay(bytes, from) {
    const refused = refusal(bytes);
    if (refused) {
      const element = document.getElementById('catalogue-message');
      tell('Запись ' + from + ' не открыта: ' + refused.text + '.', 'replay-refused', true);
      element.dataset.fault = refused.what;
      return;
    }
    // A recording under way ends here, and may still be saved after the replay.
    if (recording) {
      made = recording.lines.join('');
      recording = null;
    }
    replayNext = bytes;
    PostMachinePage.restart();
  }

  async function openFile(file) {
    const bytes = new Uint8Array(await file.slice(0, MAX_FILE_BYTES + 1).arrayBuffer());
    replay(bytes, '«' + file.name + '»');
  }

  // The recording of a link's fragment, refused as too large past the links' limit; null for
  // no link of ours.
  async function openLink(fragment) {
    if (!fragment.startsWith(LINK_PREFIX)) return false;
    history.replaceState(null, '', location.href.split('#')[0]);
    const catalogue = window.PostMachineCatalogue;
    let bytes;
    try {
      bytes = await catalogue.unpacked(decodeURIComponent(fragment.slice(LINK_PREFIX.length)),
          catalogue.maxLinkBytes);
    } catch (error) {
      tell('Ссылка на запись испорчена: она не распаковывается.', 'replay-link-garbled', true);
      return true;
    }
    if (bytes.length > catalogue.maxLinkBytes) {
      tell('Запись по ссылке не открыта: она длиннее, чем ссылка может нести.', 'replay-refused', true);
      document.getElementById('catalogue-message').dataset.fault = 'too-large';
      return true;
    }
    replay(bytes, 'по ссылке');
    return true;
  }

  // The page was opened with a link to a recording: the first life replays it, once the
  // program can read it.
  let checkerReady = null;
  const checkerOffered = new Promise((resolve) => { checkerReady = resolve; });
  const firstLink = (async () => {
    if (!location.hash.startsWith(LINK_PREFIX)) return;
    const fragment = location.hash;
    await checkerOffered;
    await openLink(fragment);
  })();

  const REPLAY_KEYS = {
    ' ': ' ', ArrowRight: 'n', '+': '+', '=': '+', '-': '-', '[': '[', ']': ']', Escape: ESC,
  };

  function command(code) {
    commands.push(typeof code === 'number' ? code : code.codePointAt(0));
    PostMachinePage.wake();
  }

  // During a replay the keys typed at the grid steer it, as a terminal's keyboard steers
  // `postmachine --replay`; the page's own controls keep their keys.
  function onKeyDown(event) {
    if (!replaying || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target;
    const grid = document.getElementById('grid-input');
    if (target !== grid && target !== document.body && target !== document.documentElement) return;
    if (event.key === 'Tab') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.key in REPLAY_KEYS) command(REPLAY_KEYS[event.key]);
  }

  function onDrop(event) {
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    if (!/\.cast$/i.test(file.name)) {
      return tell('Перетащите на страницу файл записи (.cast). Каталог открывается кнопкой ' +
          '«Открыть каталог…».', 'drop-not-recording', true);
    }
    openFile(file);
  }

  // The program's Replay::Outcome, and a fault of the program's, which the fault line tells.
  const OUTCOMES = ['same', 'parted', 'ran-out', 'fault', 'stopped-here'];

  window.PostMachineRecording = {
    setChecker(checker) {
      check = checker;
      showButtons();
      checkerReady();
    },
    takeRecordAsked() {
      const asked = recordAsked;
      recordAsked = false;
      if (asked) {
        recording = { lines: [], startMs: PostMachinePage.now(), lastSeconds: 0, marks: 0 };
        made = null;
        showButtons();
        tell('Идёт запись: программа начата заново. «Метка» отмечает момент, ' +
            '«Остановить запись» заканчивает запись.', 'recording-started');
      }
      return asked;
    },
    clockFrom(ms) {
      if (recording) recording.startMs = ms;
    },
    line(text) {
      if (!recording) return;
      recording.lines.push(text);
      const seconds = text.startsWith('[') ? parseFloat(text.slice(1)) : 0;
      if (seconds > recording.lastSeconds) recording.lastSeconds = seconds;
    },
    // The program ended (code >= 0), or its life went with another start.
    over(code) {
      if (!recording) return;
      if (code >= 0) {
        finish('Запись закончена: программа завершилась. Сохраните её в файл или сделайте ссылку на неё.',
            'recording-ended');
      } else {
        finish('Запись остановлена: программа начата заново.', 'recording-stopped');
      }
    },
    async takeReplay() {
      await firstLink;
      PostMachinePage.takeRestart();  // asked for before this life began: this is the start
      if (replayNext === null) return -1;
      replayBytes = replayNext;
      replayNext = null;
      replaying = true;
      commands.length = 0;
      showButtons();
      tell('Воспроизводится запись. Пробел — пауза, → — следующая клавиша, + и − — скорость, ' +
          '[ и ] — метки, ESC — конец.', 'replay-started');
      return replayBytes.length;
    },
    replayBytes: () => replayBytes,
    takeCommand: () => (commands.length ? commands.shift() : -1),
    replayState(paused, speed) {
      pauseButton.setAttribute('aria-pressed', String(paused));
      const times = speed >= 1 ? '×' + speed : '×1/' + Math.round(1 / speed);
      speedLine.textContent = times;
      controls.dataset.paused = String(paused);
      controls.dataset.speed = String(speed);
      if (!replaying) return;
      tell((paused ? 'Воспроизведение на паузе' : 'Воспроизведение идёт') + ', скорость ' + times + '.',
          'replay-state');
    },
    // For whoever watches the page (the tests): how often and at which turn it stood.
    replayStands(turn) {
      controls.dataset.turn = String(turn);
      controls.dataset.stands = String(Number(controls.dataset.stands || 0) + 1);
    },
    replayEnded(outcome, asked, line, seconds) {
      replaying = false;
      commands.length = 0;
      showButtons();
      const kind = OUTCOMES[outcome];
      document.body.dataset.replay = asked ? 'stopped' : kind;
      if (asked) return tell('Воспроизведение остановлено.', 'replay-stopped');
      if (kind === 'fault') return tell('');
      if (kind === 'same') return tell('Воспроизведение закончено: все экраны совпали с записью.', 'replay-same');
      if (kind === 'stopped-here') {
        return tell('Запись остановлена здесь: все экраны до этого места совпали с ней.', 'replay-stopped-here');
      }
      if (kind === 'ran-out') {
        return tell('Запись кончается здесь: все экраны до этого места совпали с ней.', 'replay-ran-out');
      }
      tell('Воспроизведение разошлось с записью' + (line > 0 ? ' в строке ' + line : '') + ' (на ' +
          seconds.toFixed(1) + ' с): другая версия программы или изменённая запись.', 'replay-parted', true);
    },
  };

  startButton.addEventListener('click', () => (recording ? stopRecording() : startRecording()));
  markButton.addEventListener('click', mark);
  saveButton.addEventListener('click', save);
  linkButton.addEventListener('click', () => {
    makeLink();
  });
  openButton.addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (file) openFile(file);
  });
  linkField.addEventListener('focus', () => linkField.select());
  controls.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-command]');
    if (!button) return;
    const code = button.dataset.command;
    command(code === 'Escape' ? ESC : code);
  });
  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('hashchange', () => {
    if (check) openLink(location.hash);
  });
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', onDrop);
  showButtons();
})();
