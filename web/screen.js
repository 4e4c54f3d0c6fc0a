// The page's half of the browser console: the 80x25 cells the program draws into, the
// keyboard queue (with on-screen keys on touch devices), the waits, the blink, the fit to the
// window, the tones, and what the page says when the program cannot load or start. The
// program (postmachine.js) calls PostMachinePage; nothing here knows the program's screens.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  // Keys handed to the program: a code point, or SCAN_FLAG plus a PC scan code.
  const SCAN_FLAG = 0x200000;
  const CLICK_FLAG = 0x400000;  // + row * 256 + column: a click on a cell, made keys by the program
  const NO_KEY = -1;
  // A PC keyboard buffer holds this many keys; a held key does not pile up a backlog, and one
  // more is dropped with a beep, as the BIOS beeps. A paste or an inserted text is handed over
  // whole, past that buffer, up to the paste's limit (as in a terminal); a longer one is
  // refused whole. The program hands over its own two limits (kMaxTypedAheadKeys and
  // kMaxPasteKeys, src/console/keys.h, which the terminal keeps too) as it starts; these are
  // the same, for the keys typed before that.
  let maxQueuedKeys = 16;
  let maxPasteKeys = 4096;
  const BLINK_HALF_PERIOD_MS = 270;
  // A cell is about twice as tall as wide, as the text mode's cells look on a 4:3 screen.
  const CELL_ASPECT = 1.95;
  const MAX_CELL_HEIGHT_CSS_PX = 47;
  const SIDE_ROOM_CSS_PX = 8;
  const STATUS_ROOM_CSS_PX = 48;
  const CURSOR_SHARE = 0.12;  // of the cell's height, as the PC's underline cursor
  const LOAD_PATIENCE_MS = 20000;
  const TONE_GAIN = 0.06;
  const BEEP_HZ = 800;
  const BEEP_SECONDS = 0.15;
  const FONT_FAMILY = '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace';
  // The page's clock, in the program's milliseconds: its waits, the tone log and the blink
  // keep it. The browser tests run it faster (postmachineClockScale, set before this script
  // runs): the program makes the same waits in the same order, each passes sooner.
  const CLOCK_SCALE = Number(window.postmachineClockScale) > 0 ? Number(window.postmachineClockScale) : 1;
  const now = () => performance.now() * CLOCK_SCALE;
  // The grid's glyphs from the bitmap font (web/bitmap_font.js), unless it is missing or the
  // page is told to draw with the system's font (postmachineVectorFont, set before this
  // script runs: the benchmark's reference), which it does too where no size of the bitmap
  // font fits the window.
  const BITMAP_FONT = window.postmachineVectorFont ? null : window.PostMachineBitmapFont || null;

  // The 16 text-mode colours, in text-mode order: blue is 1, red is 4.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];

  // Keys without a character, as PC scan codes. F5 and F11/F12 stay the browser's
  // (reload, full screen, tools); the program uses none of them.
  const SCAN_CODES = {
    F1: 59, F2: 60, F3: 61, F4: 62, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
    End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  // Tab is the browser's: it moves the focus between the grid and the page's controls.
  const CONTROL_CODES = { Enter: 13, Escape: 27, Backspace: 8 };

  // Box-drawing glyphs as the weight of their arms up, down, left and right (1 single,
  // 2 double): drawn as shapes, so lines meet across cells at any size, which a font's
  // glyphs on whole pixels cannot promise.
  const BOX_ARMS = {
    0x2500: '0011', 0x2502: '1100', 0x250C: '0101', 0x2510: '0110', 0x2514: '1001',
    0x2518: '1010', 0x251C: '1101', 0x2524: '1110', 0x252C: '0111', 0x2534: '1011',
    0x253C: '1111', 0x2550: '0022', 0x2551: '2200', 0x2552: '0102', 0x2553: '0201',
    0x2554: '0202', 0x2555: '0120', 0x2556: '0210', 0x2557: '0220', 0x2558: '1002',
    0x2559: '2001', 0x255A: '2002', 0x255B: '1020', 0x255C: '2010', 0x255D: '2020',
    0x255E: '1102', 0x255F: '2201', 0x2560: '2202', 0x2561: '1120', 0x2562: '2210',
    0x2563: '2220', 0x2564: '0122', 0x2565: '0211', 0x2566: '0222', 0x2567: '1022',
    0x2568: '2011', 0x2569: '2022', 0x256A: '1122', 0x256B: '2211', 0x256C: '2222',
  };
  // Shades: how many of each 2x2 pixels carry the foreground.
  const SHADES = { 0x2591: 1, 0x2592: 2, 0x2593: 3 };

  const screen = document.getElementById('screen');
  const canvas = document.getElementById('pixels');
  const cellLayer = document.getElementById('cells');
  const keyRow = document.getElementById('keys');
  const typingKey = document.getElementById('typing-key');
  const typingField = document.getElementById('typing');
  const gridInput = document.getElementById('grid-input');
  const screenRows = document.getElementById('screen-rows');
  const announcer = document.getElementById('announce');
  const fullscreenKey = document.getElementById('fullscreen');
  const turnLine = document.getElementById('turn');
  const statusLine = document.getElementById('status');
  const endedLine = document.getElementById('ended');
  const faultLine = document.getElementById('fault');
  const unfocusedLine = document.getElementById('unfocused');
  const pasteRefusedLine = document.getElementById('paste-refused');
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const portraitPhone = window.matchMedia('(orientation: portrait) and (max-width: 600px)');
  const phoneSideways = window.matchMedia('(orientation: landscape) and (max-height: 600px)');
  const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
  const screenPainter = canvas.getContext('2d', { alpha: false });
  // What paintCell draws into and in which half of the blink: the canvas as the blink goes,
  // or a picture of the grid (see picture()).
  let painter = screenPainter;

  const cells = buildGrid();
  const glyphs = new Uint32Array(COLUMNS * ROWS).fill(0x20);
  const attrs = new Uint8Array(COLUMNS * ROWS).fill(7);
  let cursorIndex = -1;
  let blinkDark = false;
  let blinkHeld = false;
  // The cell in device pixels, and what follows from it; set by fit().
  let cell = null;
  let keyboardUsed = false;
  let started = false;
  let failed = false;
  const keys = [];
  let keyArrived = null;  // wakes a wait that ends at a key
  let pendingWait = null;  // ends a timed wait whose time is up
  let endWait = null;  // ends the current wait at once
  let restartWanted = false;
  let audio = null;
  let sounding = null;  // the tone's oscillator while it sounds
  const toneLog = [];

  // The screen as 25 lines of text for screen readers (the cells' layer is hidden from them:
  // 2000 one-letter nodes would be spelt out), brought up to date when the program waits
  // for a key or shows a message for a moment. "Копировать экран" copies the same rows, as
  // the screen spells them.
  const textRows = [];
  for (let row = 0; row < ROWS; ++row) {
    const line = document.createElement('div');
    screenRows.appendChild(line);
    textRows.push(line);
  }
  const changedRows = new Set();
  const rowText = (row) => String.fromCodePoint(...glyphs.subarray(row * COLUMNS, (row + 1) * COLUMNS));
  // The screens spell some Russian words with Latin letters that look the same ("пpогpаммы",
  // "Адpес"), as the original did; a screen reader would spell those words out or read them
  // with English sounds. The text read aloud takes the Cyrillic letter instead wherever a
  // word of Cyrillic letters holds only such Latin ones; the cells keep what the screen shows.
  const CYRILLIC_OF = {
    a: 'а', c: 'с', e: 'е', o: 'о', p: 'р', x: 'х', y: 'у',
    A: 'А', B: 'В', C: 'С', E: 'Е', H: 'Н', K: 'К', M: 'М', O: 'О', P: 'Р', T: 'Т', X: 'Х', Y: 'У',
  };
  const readable = (text) => text.replace(/[A-Za-zА-яЁё]+/g, (word) => {
    if (!/[А-яЁё]/.test(word) || !/[A-Za-z]/.test(word)) return word;
    if ([...word].some((letter) => /[A-Za-z]/.test(letter) && !(letter in CYRILLIC_OF))) return word;
    return word.replace(/[A-Za-z]/g, (letter) => CYRILLIC_OF[letter]);
  });
  const readableRow = (row) => readable(rowText(row));
  // What the live region says of some rows' text: frames read as nothing.
  const spoken = (text) => text.replace(/[─│┌┐└┘├┤┬┴┼═║╔╗╚╝╠╣╦╩╬╒╓╕╖╘╙╛╜╞╟╡╢╤╥╧╨╪╫]+/g, ' ')
      .replace(/ {2,}/g, ' ');
  // Rows changed since the last wait for a key, and what was last announced.
  const rowsSinceKeyWait = new Set();

  function updateText() {
    for (const row of changedRows) {
      textRows[row].textContent = readableRow(row);
      rowsSinceKeyWait.add(row);
    }
    changedRows.clear();
  }

  // Said through the polite live region when the program waits for a key: the new screen
  // (or window) when it drew many rows anew, else the changed row that holds a menu's
  // pointer, or the last changed row: a message. A run's turns, between pauses, say nothing.
  // `place`, the tape in words (tapeShown), stands for the rows that changed short of a new
  // screen: the tape's row would be read as a lone "v", the run's pointer row as the command
  // it had already said.
  const NEW_SCREEN_ROWS = 4;
  const POINTER = /[►■]/;
  function announce(place = '') {
    const rows = [...rowsSinceKeyWait].sort((a, b) => a - b);
    rowsSinceKeyWait.clear();
    const texts = rows.map(readableRow).map((text) => text.trim()).filter(Boolean);
    let said = '';
    if (rows.length >= NEW_SCREEN_ROWS) said = texts.join('\n');
    else if (!place && texts.length) said = texts.find((text) => POINTER.test(text)) ?? texts[texts.length - 1];
    if (place) said = said ? said + '\n' + place : place;
    if (said) announcer.textContent = spoken(said);
  }

  // At the editor's and a step run's waits for a key, just before them: the head's cell, what
  // it holds and the command to come, in the page's words (the program's gettext catalogue).
  function tapeShown(place) {
    syncText();
    updateText();
    announce(place);
  }

  // A message shown for a moment, during a pause ("НЕ ЗАДАНЫ ИСХОДНЫЕ ДАННЫЕ", "ОШИБКА"):
  // gone before the next wait for a key, so its row is said now, and the text rows brought
  // up to date with it (only the rows that changed are written).
  function messageShown(row) {
    if (row < 0 || row >= ROWS) return;
    syncText();
    updateText();
    const said = spoken(readableRow(row)).trim();
    if (said !== '') announcer.textContent = said;
  }

  // The 25 rows as text, frames and all, as the screen shows them.
  function screenLines() {
    return Array.from({ length: ROWS }, (_, row) => rowText(row)).join('\n') + '\n';
  }

  // The cells as text too, a box per cell with its colours' classes, over the picture: invisible,
  // clipped away and hidden from screen readers, it is the screen cell by cell for the tests.
  function buildGrid() {
    const all = [];
    for (let row = 0; row < ROWS; ++row) {
      const line = document.createElement('div');
      line.className = 'row';
      for (let column = 0; column < COLUMNS; ++column) {
        const span = document.createElement('span');
        span.className = 'f7 b0';
        span.textContent = ' ';
        line.appendChild(span);
        all.push(span);
      }
      cellLayer.appendChild(line);
    }
    return all;
  }

  // A cell's classes by its attribute, + CURSOR_CODE where the cursor is.
  const CURSOR_CODE = 256;
  const CLASS_NAMES = Array.from({ length: 2 * CURSOR_CODE }, (_, code) => {
    let name = 'f' + (code & 15) + ' b' + ((code >> 4) & 7);
    if (code & 128) name += ' k';
    if (code & CURSOR_CODE) name += ' cursor';
    return name;
  });

  // The cells of one flush of the program's (src/console/browser_console.cpp): three numbers
  // a cell, its index, the code point of its glyph and its attribute.
  function drawCells(changes) {
    if (!started) markStarted();
    // What the last wait for a key is to say, said of the screen it waited on.
    if (announceDue) syncText();
    for (let i = 0; i + 2 < changes.length; i += 3) {
      const index = changes[i];
      changedRows.add(Math.floor(index / COLUMNS));
      glyphs[index] = changes[i + 1];
      attrs[index] = changes[i + 2];
      staleText(index);
      paintCell(index);
    }
  }

  function placeCursor(index) {
    const before = cursorIndex;
    cursorIndex = index >= 0 && index < cells.length ? index : -1;
    if (before >= 0) {
      staleText(before);
      paintCell(before);
    }
    if (cursorIndex >= 0) {
      staleText(cursorIndex);
      paintCell(cursorIndex);
    }
  }

  // ---- The text: the cells' layer, the rows, the live region ----

  // They follow the picture, not the program's every cell: brought up to date once the frame
  // that shows a wait's picture has been made (syncTextSoon), or at once when the program
  // goes on before that (drawCells, messageShown, tapeShown), so that they always hold the
  // screen of the last wait or a newer one. A whole new screen's 2000 boxes of text cost
  // more than drawing its pixels: made before its frame, they would hold the frame back.
  // Only what differs from what a box shows is written into it: its text node's data, not a
  // new node, and its class only where the colours or the cursor moved.
  const staleFlags = new Uint8Array(COLUMNS * ROWS);
  const staleCells = [];
  const shownGlyphs = new Uint32Array(COLUMNS * ROWS).fill(0x20);
  const shownCodes = new Int16Array(COLUMNS * ROWS).fill(7);
  let announceDue = false;  // a wait for a key has come, its rows and live region not yet
  let textFrame = 0;
  let textTimer = 0;

  function staleText(index) {
    if (staleFlags[index]) return;
    staleFlags[index] = 1;
    staleCells.push(index);
  }

  function syncCells() {
    for (const index of staleCells) {
      staleFlags[index] = 0;
      const glyph = glyphs[index];
      if (shownGlyphs[index] !== glyph) {
        cells[index].firstChild.data = String.fromCodePoint(glyph);
        shownGlyphs[index] = glyph;
      }
      const code = attrs[index] | (index === cursorIndex ? CURSOR_CODE : 0);
      if (shownCodes[index] !== code) {
        cells[index].className = CLASS_NAMES[code];
        shownCodes[index] = code;
      }
    }
    staleCells.length = 0;
  }

  function syncText() {
    if (textFrame) cancelAnimationFrame(textFrame);
    if (textTimer) clearTimeout(textTimer);
    textFrame = textTimer = 0;
    syncCells();
    if (!announceDue) return;
    announceDue = false;
    updateText();
    announce();
  }

  // After the next frame: a task queued from the frame's callback runs once the frame is made.
  // A hidden tab makes no frames; there the task is queued at once.
  function syncTextSoon() {
    if (textFrame || textTimer) return;
    const queue = () => {
      textFrame = 0;
      textTimer = setTimeout(syncText, 0);
    };
    if (document.hidden) queue();
    else textFrame = requestAnimationFrame(queue);
  }

  // ---- The picture: every cell on whole device pixels ----

  // In the bitmap font a cell goes into the grid's pixels (`pixels`, web/bitmap_font.js),
  // which flushPixels() puts into the canvas; in the system's font it is painted at once.
  function paintCell(index, dark = blinkDark, pixels = cell && cell.pixels) {
    if (!cell) return;
    const x = (index % COLUMNS) * cell.width;
    const y = Math.floor(index / COLUMNS) * cell.height;
    const attr = attrs[index];
    const shown = !(dark && (attr & 128));
    const byte = pixels ? BITMAP_FONT.byteOf(shown ? glyphs[index] : 0x20) : undefined;
    if (byte !== undefined) {
      const cursor = index === cursorIndex && !dark ? cell.cursor : 0;
      BITMAP_FONT.drawCell(pixels, byte, attr & 15, (attr >> 4) & 7, x, y, cursor);
      if (pixels === cell.pixels) flushSoon();
      return;
    }
    const foreground = PALETTE[attr & 15], background = PALETTE[(attr >> 4) & 7];
    painter.fillStyle = background;
    painter.fillRect(x, y, cell.width, cell.height);
    if (shown) paintGlyph(glyphs[index], x, y, foreground, background);
    if (index === cursorIndex && !dark) {
      painter.fillStyle = foreground;
      painter.fillRect(x, y + cell.height - cell.cursor, cell.width, cell.cursor);
    }
  }

  function paintGlyph(glyph, x, y, colour, background) {
    if (glyph === 0x20 || glyph === 0xA0) return;
    painter.fillStyle = colour;
    if (glyph in BOX_ARMS) return paintBox(BOX_ARMS[glyph], x, y, background);
    if (glyph in SHADES) return paintShade(SHADES[glyph], x, y);
    const w = cell.width, h = cell.height, halfW = Math.floor(w / 2), halfH = Math.floor(h / 2);
    switch (glyph) {
      case 0x2588: return painter.fillRect(x, y, w, h);
      case 0x2580: return painter.fillRect(x, y, w, halfH);
      case 0x2584: return painter.fillRect(x, y + halfH, w, h - halfH);
      case 0x258C: return painter.fillRect(x, y, halfW, h);
      case 0x2590: return painter.fillRect(x + halfW, y, w - halfW, h);
    }
    // Clipped to the cell: a glyph wider than its cell must not reach into a neighbour,
    // which may be painted again alone.
    painter.save();
    painter.beginPath();
    painter.rect(x, y, w, h);
    painter.clip();
    painter.fillText(String.fromCodePoint(glyph), x + w / 2, y + cell.baseline);
    painter.restore();
  }

  // The pixels of each 2x2 that carry the foreground, in the order shades add them.
  const SHADE_ORDER = [0, 3, 1, 2];
  function paintShade(share, x, y) {
    for (let dy = 0; dy < cell.height; ++dy) {
      for (let dx = 0; dx < cell.width; ++dx) {
        if (SHADE_ORDER.indexOf((dy % 2) * 2 + (dx % 2)) < share) painter.fillRect(x + dx, y + dy, 1, 1);
      }
    }
  }

  // The arms of a box-drawing glyph: bands from the cell's edges to its middle (a double
  // line is one band, its gap cut out afterwards in the background). Every offset is a
  // whole pixel measured from the cell's corner, the same in every cell, so a line leaving
  // one cell meets the line entering the next.
  function paintBox(arms, x, y, background) {
    const [up, down, left, right] = [...arms].map(Number);
    const across = axis(cell.width), along = axis(cell.height);
    const vertical = Math.max(up, down), horizontal = Math.max(left, right);
    const w = cell.width, h = cell.height;
    const bandOf = (weight, a) => (weight === 2 ? [a.double0, a.double1] : [a.single0, a.single1]);
    // How far towards the middle an arm reaches: over the lines it joins.
    const reach = (otherWeight, a) => (otherWeight === 2 ? [a.double0, a.double1]
      : otherWeight === 1 ? [a.single0, a.single1] : [a.middle, a.middle]);
    const gaps = [];
    if (left || right) {
      const [near, far] = reach(vertical, across);
      if (left) {
        const [y0, y1] = bandOf(left, along);
        painter.fillRect(x, y + y0, far, y1 - y0);
        if (left === 2) gaps.push([0, vertical === 2 ? across.double1 - across.line
          : vertical === 1 ? across.single0 : w, 'h']);
      }
      if (right) {
        const [y0, y1] = bandOf(right, along);
        painter.fillRect(x + near, y + y0, w - near, y1 - y0);
        if (right === 2) gaps.push([vertical === 2 ? across.double0 + across.line
          : vertical === 1 ? across.single1 : 0, w, 'h']);
      }
    }
    if (up || down) {
      const [near, far] = reach(horizontal, along);
      if (up) {
        const [x0, x1] = bandOf(up, across);
        painter.fillRect(x + x0, y, x1 - x0, far);
        if (up === 2) gaps.push([0, horizontal === 2 ? along.double1 - along.line
          : horizontal === 1 ? along.single0 : h, 'v']);
      }
      if (down) {
        const [x0, x1] = bandOf(down, across);
        painter.fillRect(x + x0, y + near, x1 - x0, h - near);
        if (down === 2) gaps.push([horizontal === 2 ? along.double0 + along.line
          : horizontal === 1 ? along.single1 : 0, h, 'v']);
      }
    }
    if (!gaps.length) return;
    painter.fillStyle = background;
    for (const [from, to, direction] of gaps) {
      if (to <= from) continue;
      if (direction === 'h') {
        painter.fillRect(x + from, y + along.gap0, to - from, along.gap1 - along.gap0);
      } else {
        painter.fillRect(x + across.gap0, y + from, across.gap1 - across.gap0, to - from);
      }
    }
  }

  // Where the lines lie across a cell `size` pixels wide (or tall).
  function axis(size) {
    const line = cell.line;
    const single0 = Math.floor((size - line) / 2);
    const double0 = Math.max(0, Math.floor((size - 3 * line) / 2));
    return {
      line, single0, single1: single0 + line, double0, double1: double0 + 3 * line,
      gap0: double0 + line, gap1: double0 + 2 * line, middle: single0 + line,
    };
  }

  function paintAll(dark = blinkDark, pixels = cell && cell.pixels) {
    for (let i = 0; i < cells.length; ++i) paintCell(i, dark, pixels);
  }

  // The cells written into the grid's pixels since the last flush, into the canvas: when the
  // program waits (it has drawn what it had to), and at the next frame at the latest.
  let flushFrame = 0;
  function flushPixels() {
    if (flushFrame) cancelAnimationFrame(flushFrame);
    flushFrame = 0;
    if (cell && cell.pixels) BITMAP_FONT.flush(cell.pixels, screenPainter, FRAME_PX, FRAME_PX);
  }

  function flushSoon() {
    if (!flushFrame) flushFrame = requestAnimationFrame(flushPixels);
  }

  // A painter's settings for the grid: the system font's, for glyphs drawn as text, and no
  // smoothing, so that the bitmap font's pixels are scaled as whole squares.
  function setUpPainter(context) {
    context.font = cell.fontPx + 'px ' + FONT_FAMILY;
    context.textAlign = 'center';
    context.textBaseline = 'alphabetic';
    context.imageSmoothingEnabled = false;
  }

  // ---- Keys ----

  function queueKey(key) {
    startAudioSoon();
    if (!pasteRefusedLine.hidden) pasteRefusedLine.hidden = true;
    if (keys.length < maxQueuedKeys) keys.push(key);
    else beep();
    if (keyArrived) keyArrived();
  }

  function setKeyLimits(typed, pasted) {
    maxQueuedKeys = typed;
    maxPasteKeys = pasted;
  }

  // The keys of one paste or insertion, all of them or, past the limit, none: a name cut
  // short would be stored under the cut name. The refusal is said below the grid, where the
  // program's screens are not.
  function queuePaste(handed) {
    pasteRefusedLine.hidden = handed.length <= maxPasteKeys;
    if (handed.length > maxPasteKeys || handed.length === 0) return;
    startAudioSoon();
    keys.push(...handed);
    if (keyArrived) keyArrived();
  }

  function keyOf(event) {
    if (event.isComposing) return null;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.ctrlKey || event.metaKey || (event.altKey && !altGraph)) return null;
    if (event.key in SCAN_CODES) return SCAN_FLAG | SCAN_CODES[event.key];
    if (event.key in CONTROL_CODES) return CONTROL_CODES[event.key];
    if ([...event.key].length === 1) return event.key.codePointAt(0);
    return null;
  }

  // A control of the page's own (the catalogue's buttons, its link field, its check box)
  // that has the focus; the typing field and the on-screen keys are the program's.
  function pageControlOf(target) {
    const control = target && target.closest &&
        target.closest('input, button, select, textarea, a[href], [contenteditable]');
    if (!control || control === typingField || control === gridInput || keyRow.contains(control)) return null;
    return control;
  }

  function onKeyDown(event) {
    // Keys typed into a control of the page are that control's: an arrow in the link field
    // moves its caret, not the program's pointer. ESC there, which would end the program,
    // only gives the keys back to the program: the focus goes to the grid.
    const control = pageControlOf(event.target);
    if (control) {
      if (event.key === 'Escape') {
        event.preventDefault();
        gridInput.focus();
      }
      return;
    }
    const fromTyping = event.target === typingField;
    // The grid's text area: keys go to the program from here as from the page itself.
    // A character typed into the field arrives through its input event, as a phone's
    // keyboard sends it; the field's keys count as no keyboard of the device's own.
    if (fromTyping && [...event.key].length === 1) return;
    const key = keyOf(event);
    if (key === null) return;
    event.preventDefault();
    if (!fromTyping) noteKeyboard();
    queueKey(key);
  }

  // A click or a tap on a cell (web/pointer.js), 1-based: the program makes keys of it.
  function queueClick(column, row) {
    queueKey(CLICK_FLAG | (row << 8) | column);
  }

  function takeKey() {
    return keys.length ? keys.shift() : NO_KEY;
  }

  function dropKeys() {
    keys.length = 0;
  }

  // ---- On-screen keys, for touch devices without a keyboard ----

  // What a system keyboard's key says in its key events, where it sends any.
  const NOT_A_KEYBOARD = new Set(['Unidentified', 'Process', 'Dead']);

  // The on-screen keys (web/index.html) are out of the tab order, as is the typing field,
  // focused by ⌨ Набор alone and out of sight: Tab from a keyboard goes from the grid to the
  // page's own controls. The first key of such a keyboard puts the row away.
  function noteKeyboard() {
    if (keyboardUsed) return;
    keyboardUsed = true;
    if (!keyRow.hidden) {
      keyRow.hidden = true;
      fit();
    }
  }

  function onScreenKey(event) {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    const key = keyOf({ key: button.dataset.key, getModifierState: () => false });
    if (key !== null) queueKey(key);
  }

  // What a field's input event says of text put in whole rather than typed.
  const PASTED_INPUT = new Set(['insertFromPaste', 'insertFromDrop', 'insertFromYank']);

  // What the system keyboard or an input method has put into a field and the program has
  // had. Words being composed (a phone's predictions, an IME's composition) change as they
  // grow: only the difference goes out, a shortened or replaced word as Backspaces.
  function typedInto(field) {
    let typedSent = '';
    return (event) => {
      const now = [...field.value];
      const sent = [...typedSent];
      let same = 0;
      while (same < now.length && same < sent.length && now[same] === sent[same]) ++same;
      const handed = [];
      for (let i = same; i < sent.length; ++i) handed.push(CONTROL_CODES.Backspace);
      for (const ch of now.slice(same)) handed.push(ch.codePointAt(0));
      // One key typed is a key of the keyboard; more at once (a paste, a word inserted or
      // composed) are text handed over together.
      if (handed.length > 1 || PASTED_INPUT.has(event.inputType)) queuePaste(handed);
      else handed.forEach(queueKey);
      typedSent = field.value;
      if (!event.isComposing) {
        field.value = '';
        typedSent = '';
      }
    };
  }

  // While the program reads a number the system keyboard offers digits; the on-screen row
  // keeps Space, which ends the program's input, and Enter, Backspace and ESC. An open
  // keyboard takes the new kind only when the field is focused anew.
  function readingNumber(reading) {
    const mode = reading ? 'numeric' : 'text';
    if (typingField.inputMode === mode) return;
    typingField.inputMode = mode;
    if (document.activeElement !== typingField) return;
    typingField.blur();
    typingField.focus();
  }

  function toggleTyping() {
    if (document.activeElement === typingField) typingField.blur();
    else typingField.focus();
  }

  // The whole screen for the page, where the browser allows it (a phone's browser bar and
  // the system's own take room from the grid otherwise).
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  function showFullscreen() {
    fullscreenKey.setAttribute('aria-pressed', String(Boolean(document.fullscreenElement)));
  }

  function showTyping() {
    typingKey.setAttribute('aria-pressed', String(document.activeElement === typingField));
  }

  // ---- Waits ----

  // Calls `resolve` once `ms` have passed (ms < 0: never) or, with `untilKey`, once a key is
  // queued. Timers of a hidden tab are slowed by the browser; the deadline is checked again
  // when the tab shows, so a wait never outlasts its time by more than the browser forces.
  function wait(ms, untilKey, resolve) {
    flushPixels();
    // The text rows and the live region only where the screen has settled, at a key wait:
    // the sweep's and a run's timed pauses, a frame each, are not laid out twice.
    if (untilKey) announceDue = true;
    syncTextSoon();
    if (untilKey && keys.length) return resolve();
    let timer = 0;
    let done = false;
    const deadline = now() + ms;
    const finish = () => {
      if (done) return;  // a turn asked for (nextTurn) may come after the wait has ended
      done = true;
      clearTimeout(timer);
      keyArrived = null;
      pendingWait = null;
      endWait = null;
      resolve();
    };
    const check = () => {
      const left = deadline - now();
      if (left <= 0) return finish();
      clearTimeout(timer);
      timer = setTimeout(check, left / CLOCK_SCALE);
    };
    if (untilKey) keyArrived = finish;
    endWait = finish;
    if (ms < 0) return;
    pendingWait = check;
    if (ms === 0) nextTurn(check);
    else timer = setTimeout(check, ms / CLOCK_SCALE);
  }

  // A pause of nothing, one the program is already late for, still gives the browser its turn
  // (a frame, if one is due), through a message, not a timer: timers set from timers are held
  // back 4 ms at least, and a sweep that starts late behind the page's first frame (40 ms on a
  // CPU slowed four times) would catch up a column per 4 ms, too slowly to keep its pace.
  const turns = new MessageChannel();
  let turnsWaiting = [];
  turns.port1.onmessage = () => {
    const due = turnsWaiting;
    turnsWaiting = [];
    for (const turn of due) turn();
  };
  function nextTurn(turn) {
    turnsWaiting.push(turn);
    if (turnsWaiting.length === 1) turns.port2.postMessage(0);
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
    if (document.hidden) {
      // A hidden tab makes no frames: the text waiting for one is brought up to date at once.
      if (textFrame) syncText();
      return silence();
    }
    if (pendingWait) pendingWait();
  }

  // ---- Blink and fit ----

  function setBlink(dark) {
    blinkDark = dark;
    screen.classList.toggle('blink-dark', dark);
    for (let i = 0; i < cells.length; ++i) {
      if ((attrs[i] & 128) || i === cursorIndex) paintCell(i);
    }
    flushPixels();
  }

  function toggleBlink() {
    // Not every change of the ratio reaches the media query (an emulated device's does not):
    // the blink's beat looks too.
    if (cell && cell.ratio !== (window.devicePixelRatio || 1)) fit();
    if (blinkHeld) return;
    setBlink(!reducedMotion.matches && !blinkDark);
  }

  // Holds the blink in one half (dark or not) until called with no argument: pictures of
  // the page come out the same every time.
  function holdBlink(dark) {
    blinkHeld = dark !== undefined;
    if (blinkHeld) setBlink(Boolean(dark));
  }

  // The font's cell per pixel of font size: its advance and the height of its glyph box.
  function fontCell() {
    painter.font = '100px ' + FONT_FAMILY;
    const m = painter.measureText('M');
    const ascent = m.fontBoundingBoxAscent ?? 80, descent = m.fontBoundingBoxDescent ?? 20;
    return { width: m.width / 100, ascent: ascent / 100, descent: descent / 100 };
  }

  // The largest whole-pixel cell for the room, in device pixels: a phone in portrait takes
  // its width, everything else the whole grid in the window.
  function cellFor(roomWidth, roomHeight, byWidthOnly) {
    let width = Math.floor(roomWidth / COLUMNS);
    const tallest = Math.min(Math.floor(roomHeight / ROWS), MAX_CELL_HEIGHT_CSS_PX * devicePixelRatio);
    if (!byWidthOnly) width = Math.min(width, Math.floor(tallest / CELL_ASPECT));
    width = Math.max(2, width);
    const height = Math.max(4, byWidthOnly ? Math.round(width * CELL_ASPECT)
      : Math.min(tallest, Math.round(width * CELL_ASPECT)));
    return { width, height };
  }

  // The browser lays the page out in 64ths of a CSS pixel and paints a canvas resampled
  // unless its box, times the ratio, falls on whole device pixels; at a ratio of 2 even
  // half a CSS pixel (an odd number of device pixels) gets part of the canvas redrawn a
  // pixel off. A length of `device` device pixels is such a box only at some ratios (at 3,
  // 1120 px is 373.33 CSS px): this finds, from `device` on in steps of `direction`, the
  // first that is a whole number of CSS pixels too, within `search` pixels, as { device,
  // css }. At every ratio of the common screens (1.1, 1.25, 1.5, ... 3.5) one lies within
  // 21 pixels. At a ratio like 1.333 or 1.1667, where none does, the box is laid out in the
  // 64ths nearest to whole device pixels, at a length whose nearest whole CSS pixel is
  // nearest to it too: a browser that snaps the box's edges to whole CSS pixels before it
  // scales the canvas to the screen (7 device pixels are 6 CSS pixels at 1.1667) draws the
  // canvas into a box of that many pixels, and one some way off that length repeats a
  // column or a row inside the picture.
  const MARGIN_SEARCH = 64;  // a margin may move by this, the grid then a little off centre
  const SIZE_SEARCH = 24;  // the canvas may grow by this past the grid, in black
  // Of a device pixel: a length whose nearest whole CSS pixel is this near, and whose 64ths a
  // quarter of it, is taken at once.
  const WHOLE_ENOUGH = 0.05;
  function wholeLength(device, ratio, direction, search) {
    let best = null;
    for (let tries = 0; tries < search && device >= 0; ++tries, device += direction) {
      const css = Math.round(device / ratio);
      const off = Math.abs(css * ratio - device);
      if (off < 1e-4) return { device, css };
      // Over rather than under: a box that ends a hair short of a pixel's edge leaves the
      // browser sampling the wrong column.
      const near = Math.ceil(device / ratio * 64) / 64;
      const error = near * ratio - device + off;
      if (!best || error < best.error) best = { device, css: near, error };
      if (off < WHOLE_ENOUGH && near * ratio - device < WHOLE_ENOUGH / 4) return best;
    }
    return best;
  }

  // The browser's zoom, where the browser tells it: Chromium's browsers give the window's
  // outer width in the screen's own pixels, untouched by the zoom, and its inner width in CSS
  // pixels. A screen's own ratio and the zoom look alike otherwise (devicePixelRatio is
  // their product). A frame or a side panel makes the outer width a little or much larger:
  // below a twentieth over, it is no zoom; past the largest zoom a browser offers, a panel.
  // A panel within that (developer tools docked beside the page) passes for a zoom, and the
  // controls get less room than they take: they are scrolled to.
  // A zoom makes the window's inside smaller in both directions: an outer height short of the
  // inner height zoomed (to a CSS pixel) says the width is larger outside for another reason,
  // a window no narrower than the browser allows around a page that is narrower, or a panel.
  // Taken for a zoom, it would measure the controls wider than they are laid out.
  const MAX_ZOOM = 5;
  function browserZoom() {
    const zoom = window.outerWidth / window.innerWidth;
    if (!(Number.isFinite(zoom) && zoom >= 1.05 && zoom <= MAX_ZOOM)) return 1;
    return window.outerHeight >= (window.innerHeight - 1) * zoom ? zoom : 1;
  }

  // The height of the page's controls under the grid (class below-screen) in CSS pixels, laid
  // out `width` CSS pixels wide: at a zoom the window is that much narrower in CSS pixels,
  // and they wrap into more rows than they take at 100 %.
  function controlsHeight(width) {
    const all = [...document.querySelectorAll('.below-screen')];
    for (const element of all) {
      element.style.maxWidth = 'none';
      element.style.width = width + 'px';
    }
    const height = all.reduce((sum, element) => sum + element.offsetHeight, 0);
    for (const element of all) element.style.maxWidth = element.style.width = '';
    return height;
  }

  let resolutionWatch = null;
  // What fit() has asked of the canvas: its size in device pixels and where it lies, with a
  // correction of each in device pixels when the browser reports that it laid the canvas
  // out otherwise (devicePixelContentBoxSize).
  let wanted = null;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const phoneUpright = hasTouch && portraitPhone.matches;
    const keysBeside = hasTouch && phoneSideways.matches && !keyboardUsed;
    turnLine.hidden = !phoneUpright;
    keyRow.hidden = !hasTouch || keyboardUsed;
    document.body.classList.toggle('keys-beside', keysBeside);
    // The keys stand fixed at the right edge there: what is below the grid and scrolled to
    // keeps out of their column, or they would cover the controls.
    document.body.style.paddingRight = keysBeside
      ? document.documentElement.clientWidth - keyRow.getBoundingClientRect().left + 'px' : '';
    // The page's controls under the grid (class below-screen) get their room too, but on a
    // touch device, where the key row comes first and they may be scrolled to. Their room
    // is kept whether a message shows or not, so nothing moves the grid when one does.
    const zoom = hasTouch ? 1 : browserZoom();
    const view = document.documentElement;
    const controls = hasTouch ? 0 : controlsHeight(view.clientWidth * zoom);
    const keysBelow = keyRow.hidden || keysBeside ? 0 : keyRow.offsetHeight;
    // On a phone held sideways every row counts: the notes are scrolled to there.
    const below = keysBelow + (turnLine.hidden ? 0 : turnLine.offsetHeight) + controls +
        (keysBeside ? 0 : STATUS_ROOM_CSS_PX);
    const side = keysBeside ? keyRow.offsetWidth : 0;
    const roomWidth = Math.floor((view.clientWidth - SIDE_ROOM_CSS_PX - side) * ratio);
    // The room kept below the grid, in device pixels: what the controls and notes take at
    // 100 % of the browser's zoom, laid out as wide as the window is then. Zoomed in, they
    // take more device pixels; were the grid to give them that room it would shrink as the
    // zoom grows. Where the browser hides its zoom (zoom 1 here), it is what they take now,
    // in the page's CSS pixels as they are, measured anew at every resize and kept from no
    // earlier one: the grid then shrinks as the zoom grows, but a page opened zoomed in gets
    // the grid of one zoomed in after it opened, and the same window the same grid. What no
    // longer fits below the grid is scrolled to.
    const roomHeight = Math.floor(window.innerHeight * ratio - below * ratio / zoom);
    const tallest = MAX_CELL_HEIGHT_CSS_PX * ratio;
    const bitmap = BITMAP_FONT && BITMAP_FONT.pick(roomWidth, roomHeight, phoneUpright, tallest);
    const size = bitmap ? { width: bitmap.width, height: bitmap.height } : cellFor(roomWidth, roomHeight, phoneUpright);
    const font = fontCell();
    const fontPx = Math.max(1, Math.min(size.width / font.width, size.height / (font.ascent + font.descent)));
    cell = {
      ...size,
      ratio,
      line: Math.max(1, Math.floor(size.width / 8)),
      cursor: Math.max(1, Math.round(size.height * CURSOR_SHARE)),
      baseline: Math.round((size.height - fontPx * (font.ascent + font.descent)) / 2 + fontPx * font.ascent),
      fontPx,
      bitmap,
      pixels: bitmap ? BITMAP_FONT.surface(bitmap, PALETTE) : null,
    };
    // Which font draws the grid, for the tests: "bitmap WxH*N" (the font's size, its scale)
    // or "vector".
    canvas.dataset.font = bitmap ? `bitmap ${bitmap.fontWidth}x${bitmap.fontHeight}*${bitmap.scale}` : 'vector';
    const gridWidth = COLUMNS * size.width, gridHeight = ROWS * size.height;
    // The grid's corner on a whole device pixel too, else the browser resamples the picture.
    const left = keysBeside ? 0 : Math.max(0, Math.floor((Math.floor((view.clientWidth - side) * ratio) - gridWidth) / 2));
    const top = Math.max(0, Math.floor((roomHeight - gridHeight) / 2));
    wanted = { ratio, width: gridWidth, height: gridHeight, left, top, dw: 0, dh: 0 };
    screen.style.setProperty('--cell-width', size.width / ratio + 'px');
    screen.style.setProperty('--cell-height', size.height / ratio + 'px');
    canvas.width = 0;  // painted anew at its new size
    placeScreen();
    // The browser's zoom changes the ratio, and with it the whole pixels.
    if (resolutionWatch) resolutionWatch.removeEventListener('change', fit);
    resolutionWatch = window.matchMedia('(resolution: ' + ratio + 'dppx)');
    resolutionWatch.addEventListener('change', fit);
  }

  // The screen's box and the canvas in it at a size that lands on whole device pixels, or
  // as near as the ratio allows: the grid inside a frame of the page's black, two device
  // pixels wide and wider on the right and below where the size must grow, so that a
  // browser that samples the canvas's edge a pixel off (at 1.333, where no length lands
  // exactly) finds black there as well.
  const FRAME_PX = 2;
  function placeScreen() {
    const { ratio } = wanted;
    const left = wholeLength(wanted.left, ratio, -1, MARGIN_SEARCH);
    const top = wholeLength(wanted.top, ratio, -1, MARGIN_SEARCH);
    const width = wholeLength(wanted.width + 2 * FRAME_PX + wanted.dw, ratio, 1, SIZE_SEARCH);
    const height = wholeLength(wanted.height + 2 * FRAME_PX + wanted.dh, ratio, 1, SIZE_SEARCH);
    screen.style.marginLeft = left.css + 'px';
    screen.style.marginTop = top.css + 'px';
    screen.style.width = canvas.style.width = width.css + 'px';
    screen.style.height = canvas.style.height = height.css + 'px';
    // The text layer over the grid's cells alone.
    cellLayer.style.inset = `${FRAME_PX / ratio}px auto auto ${FRAME_PX / ratio}px`;
    cellLayer.style.width = wanted.width / ratio + 'px';
    cellLayer.style.height = wanted.height / ratio + 'px';
    canvas.dataset.gridLeft = canvas.dataset.gridTop = FRAME_PX;
    if (canvas.width !== width.device || canvas.height !== height.device) {
      canvas.width = width.device;
      canvas.height = height.device;
      painter.fillStyle = PALETTE[0];
      painter.fillRect(0, 0, width.device, height.device);
      painter.translate(FRAME_PX, FRAME_PX);
      setUpPainter(painter);
      paintAll();
      flushPixels();
    }
  }

  // The browser tells the canvas's laid-out size in device pixels: where it differs from the
  // backing store's by a pixel or two (a rounding of the browser's own), the size asked for
  // is moved by the difference, a few times at most. A larger difference is not a rounding
  // (an emulated ratio reports CSS pixels there) and is left alone.
  let corrections = 0;
  function onCanvasBox(entries) {
    const box = entries[0].devicePixelContentBoxSize && entries[0].devicePixelContentBoxSize[0];
    if (!box || !wanted || wanted.ratio !== (window.devicePixelRatio || 1)) return;
    const dw = canvas.width - box.inlineSize, dh = canvas.height - box.blockSize;
    if ((dw === 0 && dh === 0) || Math.abs(dw) > 2 || Math.abs(dh) > 2) {
      corrections = 0;
      return;
    }
    if (++corrections > 3) return;
    wanted.dw += dw;
    wanted.dh += dh;
    placeScreen();
  }

  // The grid alone, without the canvas's frame, as a PNG: drawn anew with the blinking text
  // and the cursor shown, whatever half of the blink the screen is in, so that a screen that
  // stays the same gives the same picture every time.
  function picture() {
    const copy = document.createElement('canvas');
    copy.width = COLUMNS * cell.width;
    copy.height = ROWS * cell.height;
    painter = copy.getContext('2d', { alpha: false });
    try {
      setUpPainter(painter);
      const pixels = cell.bitmap ? BITMAP_FONT.surface(cell.bitmap, PALETTE) : null;
      paintAll(false, pixels);
      if (pixels) BITMAP_FONT.flush(pixels, painter, 0, 0);
    } finally {
      painter = screenPainter;
    }
    return new Promise((resolve) => copy.toBlob(resolve, 'image/png'));
  }

  // "Копировать экран": the 25 rows as text into the clipboard; where the browser allows
  // no clipboard (plain http), into a field of the screen's 25 rows below the controls,
  // selected, to copy from by hand. Either is said on the message line too, for whoever
  // does not hear the live region.
  const copyButton = document.getElementById('screen-copy');
  const copyField = document.getElementById('screen-copy-text');
  function copyScreen() {
    const text = screenLines();
    const byHand = () => {
      // Its 25 rows without the last line's end, which would make a 26th, empty row.
      copyField.value = text.replace(/\n$/, '');
      copyField.hidden = false;
      copyField.focus();
      copyField.select();
      const said = 'Буфер обмена недоступен: текст экрана выделен в поле ниже, скопируйте его (Ctrl+C).';
      announcer.textContent = said;
      tellBelow(said, 'screen-copy-by-hand');
    };
    if (!navigator.clipboard || !window.isSecureContext) return byHand();
    navigator.clipboard.writeText(text).then(() => {
      copyField.hidden = true;
      announcer.textContent = 'Текст экрана скопирован.';
      tellBelow('Текст экрана скопирован в буфер обмена.', 'screen-copied');
    }, byHand);
  }

  // "Сохранить картинку": the grid as a PNG file, said on the catalogue's message line, where
  // the page's other files are said, since the focus is back on the grid.
  const PICTURE_NAME = 'postmachine-screen.png';
  function savePicture() {
    picture().then((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = PICTURE_NAME;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
      tellBelow('Картинка экрана отдана браузеру как «' + PICTURE_NAME + '».', 'picture-saved');
    });
  }

  // The catalogue's message line (web/catalogue.js), or the live region where the page has none.
  function tellBelow(text, key) {
    if (window.PostMachineCatalogue) window.PostMachineCatalogue.tell(text, key);
    else announcer.textContent = text;
  }

  // A button of the page's, or its check box, gives the keys back to the program once it has
  // done its job: a button that kept the focus would take the next Enter or Space (another
  // download) and the arrows would reach nothing. What it did is said on the message line.
  // The page's fields keep the focus they take (the link field, the screen's text to copy
  // by hand), and a job that moves the focus itself later does so after this.
  function giveKeysBack(event) {
    const control = pageControlOf(event.target);
    if (!control || !(control.tagName === 'BUTTON' || control.type === 'checkbox')) return;
    if (document.activeElement !== control && document.activeElement !== document.body) return;
    gridInput.focus({ preventScroll: true });
  }

  // ---- Sound ----

  // Browsers let a page start its audio only from a user's action: the first key does it, or
  // rather the frame after it. Making the audio context takes longer than drawing a whole
  // new screen (80 ms on a CPU slowed four times), and the first key's screen would wait
  // for it; a few milliseconds after the key the page still counts as just used, and the
  // context starts. Where a browser wants the key's own handler (the context made suspended),
  // the next key resumes it there.
  let audioComing = false;
  function startAudioSoon() {
    if (audio) return startAudio();
    if (audioComing) return;
    audioComing = true;
    const start = () => {
      audioComing = false;
      startAudio();
    };
    if (document.hidden) setTimeout(start, 0);
    else requestAnimationFrame(() => setTimeout(start, 0));
  }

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
      kind: 'tone', hz, startedAt: now(), stoppedAt: null,
      audible: sounding !== null && audio.state === 'running',
    });
  }

  function stopTone() {
    silence();
    const last = toneLog[toneLog.length - 1];
    if (last && last.kind === 'tone' && last.stoppedAt === null) last.stoppedAt = now();
  }

  function beep() {
    const oscillator = oscillatorAt(BEEP_HZ);
    if (oscillator) oscillator.stop(audio.currentTime + BEEP_SECONDS);
    toneLog.push({ kind: 'beep', hz: BEEP_HZ, startedAt: now() });
  }

  // ---- The program's start and end ----

  function markStarted() {
    started = true;
    if (!failed) statusLine.hidden = true;
  }

  // A note in the page's words, and under "Подробности" what the browser or the loader said,
  // which is in their words (English, mostly) and for whoever looks into the fault.
  function say(line, text, detail) {
    line.textContent = text;
    if (!detail) return;
    const more = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = 'Подробности';
    const technical = document.createElement('code');
    technical.textContent = detail;
    more.append(summary, technical);
    line.append(' ', more);
  }

  // Said in place of the loading note: what went wrong and what to do.
  function showFailure(text, detail) {
    if (failed) return;
    failed = true;
    say(statusLine, text, detail);
    statusLine.setAttribute('role', 'alert');
    statusLine.classList.add('fault');
    statusLine.hidden = false;
  }

  function loadFailure(what) {
    if (typeof WebAssembly !== 'object') {
      return 'Этот браузер не умеет выполнять WebAssembly, а программа написана для него. ' +
          'Откройте страницу в свежей версии Chrome, Firefox, Edge или Safari.';
    }
    // The page in one file (postmachine.html) fetches nothing; index.html fetches the program.
    if (location.protocol === 'file:' && document.querySelector('script[src]')) {
      return 'Открытая с диска, эта страница не может загрузить файл ' + (what || 'программы') + '. ' +
          'Откройте файл postmachine.html из той же папки: в нём программа целиком, ' +
          'и он работает с диска. Или откройте папку через веб-сервер.';
    }
    return 'Программа не загрузилась' + (what ? ' (нет файла ' + what + ')' : '') + '. Проверьте, что файлы страницы на месте ' +
        'и сеть работает, и обновите страницу; если не поможет, откройте её в другом браузере.';
  }

  // The program itself cannot go on: only a reload starts it again.
  function showAbort(what) {
    if (!started) return showFailure(loadFailure(''), String(what));
    statusLine.hidden = true;
    say(faultLine, 'Программа остановилась из-за внутренней ошибки. Обновите страницу.', String(what));
    faultLine.hidden = false;
  }

  // A script of the page that did not come (the program's file missing, say).
  function onResourceError(event) {
    const target = event.target;
    if (target && target.tagName === 'SCRIPT') {
      const name = target.getAttribute('src') || 'postmachine.js';
      showFailure(loadFailure(name), 'не загружен: ' + (target.src || name));
    }
  }

  // Before the program starts, an error nobody caught is the loader's (a fetch that failed)
  // or, when it comes from one of the page's own scripts, that script's: a broken file.
  function onUncaught(event) {
    if (started) return;
    const reason = event.reason ?? event.error ?? event.message;
    const from = event.filename ? event.filename.split(/[/#?]/).filter(Boolean).pop() : '';
    const file = /^(screen|catalogue)\.js$/.test(from) ? from : '';
    showFailure(loadFailure(file), String(reason && reason.message || reason));
  }

  // Opened from disk, index.html's program comes from another file, which most browsers
  // refuse to a page from disk; the loader's own failure then reaches no handler of the page
  // (a script from disk is another origin), so the page asks for the file itself first.
  function checkFetchFromDisk() {
    if (location.protocol !== 'file:' || !document.querySelector('script[src]')) return;
    const fail = () => showFailure(loadFailure('postmachine.wasm'));
    fetch('postmachine.wasm').then((response) => response.ok || fail(), fail);
  }

  function checkLoaded() {
    if (started || failed) return;
    statusLine.textContent = 'Программа всё ещё загружается. Если ничего не изменится, ' +
        'обновите страницу или проверьте сеть.';
  }

  function showEnded(fault) {
    faultLine.textContent = fault;
    faultLine.hidden = fault === '';
    endedLine.hidden = false;
  }

  function hideEnded() {
    endedLine.hidden = true;
    faultLine.hidden = true;
  }

  function showFocus() {
    const away = !document.hasFocus();
    unfocusedLine.hidden = !away;
  }

  window.PostMachinePage = {
    drawCells, placeCursor, takeKey, dropKeys, now, wait, startTone, stopTone, beep,
    showEnded, hideEnded, toneLog, holdBlink, restart, takeRestart, screenLines, picture,
    readingNumber, messageShown, tapeShown, setKeyLimits, queueClick,
  };
  // A command of a replay's controls (web/recording.js) ends the program's wait at once.
  window.PostMachinePage.wake = () => endWait && endWait();

  // The program's own settings for the generated loader.
  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: showAbort,
  };

  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('visibilitychange', onVisibilityChange);
  document.addEventListener('mousedown', (event) => {
    // A tap on an on-screen key leaves the system keyboard open.
    if (event.target.closest && event.target.closest('#keys button')) event.preventDefault();
    else window.focus();
  });
  keyRow.addEventListener('click', onScreenKey);
  copyButton.addEventListener('click', copyScreen);
  document.getElementById('screen-picture').addEventListener('click', savePicture);
  // After the buttons' own handlers, which run on the button itself.
  document.getElementById('catalogue').addEventListener('click', giveKeysBack);
  typingKey.addEventListener('click', toggleTyping);
  fullscreenKey.hidden = !document.fullscreenEnabled;
  fullscreenKey.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', showFullscreen);
  // The grid's focus ring: shown when Tab brought the focus to it, gone at the next other key
  // or click, as a browser shows :focus-visible on a button.
  let tabbing = false;
  document.addEventListener('keydown', (event) => {
    // Any key of a keyboard of the device's own, Tab and Shift too, puts the on-screen row
    // away; the system keyboard's keys come through its field or as unidentified ones.
    if (event.target !== typingField && !NOT_A_KEYBOARD.has(event.key)) noteKeyboard();
    tabbing = event.key === 'Tab';
    if (!tabbing) screen.classList.remove('focus-ring');
  }, true);
  document.addEventListener('mousedown', () => {
    tabbing = false;
    screen.classList.remove('focus-ring');
  }, true);
  gridInput.addEventListener('focus', () => screen.classList.toggle('focus-ring', tabbing));
  gridInput.addEventListener('blur', () => screen.classList.remove('focus-ring'));
  const onTyped = typedInto(typingField), onGridTyped = typedInto(gridInput);
  typingField.addEventListener('input', onTyped);
  typingField.addEventListener('compositionend', onTyped);
  gridInput.addEventListener('input', onGridTyped);
  gridInput.addEventListener('compositionend', onGridTyped);
  // A touch opens the system keyboard only through ⌨ Набор, not at every tap on the grid.
  if (hasTouch) gridInput.inputMode = 'none';
  typingField.addEventListener('focus', showTyping);
  typingField.addEventListener('blur', showTyping);
  window.addEventListener('resize', fit);
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);
  window.addEventListener('pagehide', stopTone);
  window.addEventListener('pageshow', () => pendingWait && pendingWait());
  window.addEventListener('error', onResourceError, true);
  window.addEventListener('error', onUncaught);
  window.addEventListener('unhandledrejection', onUncaught);
  setInterval(toggleBlink, BLINK_HALF_PERIOD_MS / CLOCK_SCALE);
  setTimeout(checkLoaded, LOAD_PATIENCE_MS);
  if (window.ResizeObserver) {
    try {
      new ResizeObserver(onCanvasBox).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (error) {
      // No device-pixel box in this browser: the CSS size alone places the canvas.
    }
  }
  fit();
  if (!hasTouch) gridInput.focus();
  if (document.fonts) document.fonts.ready.then(fit);
  showFocus();
  if (typeof WebAssembly !== 'object') showFailure(loadFailure(''));
  checkFetchFromDisk();
})();
