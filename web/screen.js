// The page's half of the browser console: the grid of 80x25 cells the program draws into,
// the keyboard queue, the waits, the blink, the fit to the window and the tones. The
// program (postmachine.js) calls PostMachinePage; nothing here knows the program's screens.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  // Keys handed to the program: a code point, or SCAN_FLAG plus a PC scan code.
  const SCAN_FLAG = 0x200000;
  const NO_KEY = -1;
  // A PC keyboard buffer holds about this many keys; a held key does not pile up a backlog.
  const MAX_QUEUED_KEYS = 16;
  const BLINK_HALF_PERIOD_MS = 270;
  const MAX_FONT_PX = 40;
  const STATUS_ROOM_PX = 56;
  const TONE_GAIN = 0.06;
  const BEEP_HZ = 800;
  const BEEP_SECONDS = 0.15;

  // Keys without a character, as PC scan codes. F5 and F11/F12 stay the browser's
  // (reload, full screen, tools); the program uses none of them.
  const SCAN_CODES = {
    F1: 59, F2: 60, F3: 61, F4: 62, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
    End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  const CONTROL_CODES = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  const screen = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const endedLine = document.getElementById('ended');
  const faultLine = document.getElementById('fault');
  const unfocusedLine = document.getElementById('unfocused');
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  const cells = buildGrid();
  let cursorIndex = -1;
  const keys = [];
  let keyArrived = null;  // wakes a wait that ends at a key
  let pendingWait = null;  // ends a timed wait whose time is up
  let endWait = null;  // ends the current wait at once
  let restartWanted = false;
  let audio = null;
  let sounding = null;  // the tone's oscillator while it sounds
  const toneLog = [];

  function buildGrid() {
    const all = [];
    for (let row = 0; row < ROWS; ++row) {
      const line = document.createElement('div');
      line.className = 'row';
      for (let column = 0; column < COLUMNS; ++column) {
        const cell = document.createElement('span');
        cell.className = 'f7 b0';
        cell.textContent = ' ';
        line.appendChild(cell);
        all.push(cell);
      }
      screen.appendChild(line);
    }
    return all;
  }

  function classOf(index, attr) {
    let name = 'f' + (attr & 15) + ' b' + ((attr >> 4) & 7);
    if (attr & 128) name += ' k';
    if (index === cursorIndex) name += ' cursor';
    return name;
  }

  function drawCell(index, glyph, attr) {
    statusLine.hidden = true;
    const cell = cells[index];
    cell.textContent = String.fromCodePoint(glyph);
    cell.className = classOf(index, attr);
  }

  function placeCursor(index) {
    if (cursorIndex >= 0) cells[cursorIndex].classList.remove('cursor');
    cursorIndex = index;
    if (index >= 0 && index < cells.length) cells[index].classList.add('cursor');
  }

  // ---- Keys ----

  function keyOf(event) {
    if (event.isComposing) return null;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.ctrlKey || event.metaKey || (event.altKey && !altGraph)) return null;
    if (event.key in SCAN_CODES) return SCAN_FLAG | SCAN_CODES[event.key];
    if (event.key in CONTROL_CODES) return CONTROL_CODES[event.key];
    if ([...event.key].length === 1) return event.key.codePointAt(0);
    return null;
  }

  function onKeyDown(event) {
    const key = keyOf(event);
    if (key === null) return;
    event.preventDefault();
    startAudio();
    if (keys.length < MAX_QUEUED_KEYS) keys.push(key);
    if (keyArrived) keyArrived();
  }

  function takeKey() {
    return keys.length ? keys.shift() : NO_KEY;
  }

  function dropKeys() {
    keys.length = 0;
  }

  // ---- Waits ----

  // Calls `resolve` once `ms` have passed (ms < 0: never) or, with `untilKey`, once a key is
  // queued. Timers of a hidden tab are slowed by the browser; the deadline is checked again
  // when the tab shows, so a wait never outlasts its time by more than the browser forces.
  function wait(ms, untilKey, resolve) {
    if (untilKey && keys.length) return resolve();
    let timer = 0;
    const deadline = performance.now() + ms;
    const finish = () => {
      clearTimeout(timer);
      keyArrived = null;
      pendingWait = null;
      endWait = null;
      resolve();
    };
    const check = () => {
      const left = deadline - performance.now();
      if (left <= 0) return finish();
      clearTimeout(timer);
      timer = setTimeout(check, left);
    };
    if (untilKey) keyArrived = finish;
    endWait = finish;
    if (ms < 0) return;
    pendingWait = check;
    timer = setTimeout(check, ms);
  }

  // ---- A fresh start asked by the page (web/catalogue.js) ----

  // The program's current wait ends and the program, told so, starts anew.
  function restart() {
    restartWanted = true;
    dropKeys();
    hideEnded();
    if (endWait) endWait();
  }

  function takeRestart() {
    const wanted = restartWanted;
    restartWanted = false;
    return wanted;
  }

  function onVisibilityChange() {
    if (document.hidden) return silence();
    if (pendingWait) pendingWait();
  }

  // ---- Blink and fit ----

  function toggleBlink() {
    const dark = !reducedMotion.matches && !screen.classList.contains('blink-dark');
    screen.classList.toggle('blink-dark', dark);
  }

  // The font's cell per pixel of font size: its advance and the height of its glyph box.
  function measureCell() {
    const probe = document.createElement('span');
    probe.className = 'probe';
    probe.style.fontSize = '100px';
    probe.textContent = 'M';
    screen.appendChild(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return { width: box.width / 100, height: box.height / 100 };
  }

  // The grid keeps its 80x25 shape and takes the largest font that fits the window, with
  // room below it for the status lines.
  function fit() {
    const cell = measureCell();
    // The page's controls under the grid (class below-screen) need their room as well.
    const below = [...document.querySelectorAll('.below-screen')]
        .reduce((sum, element) => sum + element.offsetHeight, 0);
    const room = {
      width: window.innerWidth - 8, height: window.innerHeight - STATUS_ROOM_PX - below,
    };
    const size = Math.max(1, Math.min(MAX_FONT_PX,
        room.width / (COLUMNS * cell.width), room.height / (ROWS * cell.height)));
    screen.style.fontSize = size + 'px';
    screen.style.setProperty('--cell-width', cell.width * size + 'px');
    screen.style.setProperty('--cell-height', cell.height * size + 'px');
  }

  // ---- Sound ----

  // Browsers let a page start its audio only from a user's action: the first key does it.
  function startAudio() {
    if (!audio) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      try {
        audio = new AudioContextClass();
      } catch (error) {
        return;
      }
    }
    if (audio.state === 'suspended') audio.resume().catch(() => {});
  }

  // A square wave, as the PC speaker makes; false when the page has no audio yet.
  function oscillatorAt(hz) {
    if (!audio || document.hidden) return null;
    const oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    const gain = audio.createGain();
    gain.gain.value = TONE_GAIN;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    return oscillator;
  }

  function silence() {
    if (!sounding) return;
    sounding.stop();
    sounding.disconnect();
    sounding = null;
  }

  function startTone(hz) {
    stopTone();
    sounding = oscillatorAt(hz);
    toneLog.push({
      kind: 'tone', hz, startedAt: performance.now(), stoppedAt: null,
      audible: sounding !== null && audio.state === 'running',
    });
  }

  function stopTone() {
    silence();
    const last = toneLog[toneLog.length - 1];
    if (last && last.kind === 'tone' && last.stoppedAt === null) last.stoppedAt = performance.now();
  }

  function beep() {
    const oscillator = oscillatorAt(BEEP_HZ);
    if (oscillator) oscillator.stop(audio.currentTime + BEEP_SECONDS);
    toneLog.push({ kind: 'beep', hz: BEEP_HZ, startedAt: performance.now() });
  }

  // ---- The program's end ----

  function showEnded(fault) {
    faultLine.textContent = fault;
    faultLine.hidden = fault === '';
    endedLine.hidden = false;
  }

  function hideEnded() {
    endedLine.hidden = true;
    faultLine.hidden = true;
  }

  // The program itself cannot go on: only a reload starts it again.
  function showAbort(what) {
    statusLine.hidden = true;
    faultLine.textContent = 'Программа остановилась (' + what + '). Обновите страницу.';
    faultLine.hidden = false;
  }

  function showFocus() {
    unfocusedLine.hidden = document.hasFocus();
  }

  window.PostMachinePage = {
    drawCell, placeCursor, takeKey, dropKeys, wait, startTone, stopTone, beep,
    showEnded, hideEnded, toneLog, restart, takeRestart,
  };

  // The program's own settings for the generated loader.
  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: showAbort,
  };

  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('visibilitychange', onVisibilityChange);
  document.addEventListener('mousedown', () => window.focus());
  window.addEventListener('resize', fit);
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);
  window.addEventListener('pagehide', stopTone);
  window.addEventListener('pageshow', () => pendingWait && pendingWait());
  setInterval(toggleBlink, BLINK_HALF_PERIOD_MS);
  fit();
  if (document.fonts) document.fonts.ready.then(fit);
  showFocus();
})();
