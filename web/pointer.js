// Clicks and taps on the grid, for the program to make keys of (src/shell/pointer.h): the
// cell under the pointer, by the grid's own box as the browser lays it out, so that it holds
// at every pixel ratio and zoom. A press and a release on the same cell are one click; a drag
// or a scroll that the browser takes over is none. The grid's focus stays where it is: a tap
// opens no system keyboard, and one open for a field stays open.
(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const screen = document.getElementById('screen');
  const cellLayer = document.getElementById('cells');
  const typingField = document.getElementById('typing');

  // The cell at a point of the page, or null off the grid.
  function cellAt(x, y) {
    const box = cellLayer.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return null;
    const column = Math.floor((x - box.left) / box.width * COLUMNS) + 1;
    const row = Math.floor((y - box.top) / box.height * ROWS) + 1;
    if (column < 1 || column > COLUMNS || row < 1 || row > ROWS) return null;
    return { column, row };
  }

  let pressed = null;  // the cell and pointer of a press not yet released

  function onDown(event) {
    if (!event.isPrimary || (event.pointerType === 'mouse' && event.button !== 0)) return;
    pressed = { id: event.pointerId, cell: cellAt(event.clientX, event.clientY) };
    // The system keyboard open for a name or a number stays open: the field keeps the focus.
    if (document.activeElement === typingField) event.preventDefault();
  }

  function onUp(event) {
    if (!pressed || pressed.id !== event.pointerId) return;
    const from = pressed.cell;
    pressed = null;
    const to = cellAt(event.clientX, event.clientY);
    if (!from || !to || from.column !== to.column || from.row !== to.row) return;
    if (window.PostMachinePage) window.PostMachinePage.queueClick(to.column, to.row);
  }

  screen.addEventListener('pointerdown', onDown);
  screen.addEventListener('pointerup', onUp);
  screen.addEventListener('pointercancel', () => { pressed = null; });
})();
