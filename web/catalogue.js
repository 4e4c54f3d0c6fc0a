// The catalogue controls under the screen: open a catalogue file, save the catalogue as one,
// pass it on as a link, keep it in this browser. The program (web/browser_catalogue.cpp)
// asks here for the catalogue each of its lives starts with and reports every change; a
// file or a link is checked with the program's own reader before the program is started
// afresh with it, so a bad one changes nothing.
'use strict';

(function () {
  const STORAGE_KEY = 'postmachine.catalogue';
  const LINK_PREFIX = '#catalogue=';
  const FILE_NAME = 'postmachine.pmc';
  // The reader refuses anything larger; a bigger file is not read whole only to be refused.
  const MAX_BYTES = 1 << 20;

  const openButton = document.getElementById('catalogue-open');
  const fileInput = document.getElementById('catalogue-file');
  const saveButton = document.getElementById('catalogue-save');
  const linkButton = document.getElementById('catalogue-link-make');
  const linkField = document.getElementById('catalogue-link');
  const keepBox = document.getElementById('catalogue-keep');
  const messageLine = document.getElementById('catalogue-message');

  const encoder = new TextEncoder();
  let check = null;  // the program's reader: bytes -> "" or "LINE: what"
  let current = '';  // the catalogue as the program last reported it
  let saved = '';  // the last text downloaded or opened: nothing in it can be lost
  // What the next life starts with: { bytes, from, checked }; none: the current catalogue.
  let pending = null;
  let startFrom = null;  // where the life being started got its catalogue
  let startBytes = new Uint8Array(0);

  // ---- What the page says ----

  function tell(text, fault = false) {
    messageLine.textContent = text;
    messageLine.title = text;
    messageLine.classList.toggle('fault', fault);
    messageLine.hidden = text === '';
  }

  // The reader's "LINE: what" in the page's words.
  function placeOf(problem) {
    const m = problem.match(/^(\d+): ([\s\S]*)$/);
    return m ? 'строка ' + m[1] + ': ' + m[2] : problem;
  }

  function refusalOf(from, problem) {
    const what = from.kind === 'file' ? 'Файл «' + from.name + '» не открыт'
        : from.kind === 'link' ? 'Ссылка на каталог испорчена'
        : 'Каталог, хранившийся в браузере, не прочитан';
    return what + ': ' + placeOf(problem);
  }

  // ---- The browser's storage ----

  function storedText() {
    try {
      return localStorage.getItem(STORAGE_KEY);
    } catch (error) {
      return null;
    }
  }

  function store(text) {
    try {
      localStorage.setItem(STORAGE_KEY, text);
    } catch (error) {
      tell('Браузер не сохранил каталог: ' + error.message, true);
    }
  }

  function unstore() {
    try {
      localStorage.removeItem(STORAGE_KEY);
    } catch (error) {
      // Nothing stored where storage cannot be reached.
    }
  }

  // ---- Links: the catalogue deflated, in base64url, after #catalogue= ----

  async function throughStream(bytes, stream) {
    const out = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(out).arrayBuffer());
  }

  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  async function linkOf(text) {
    const packed = await throughStream(encoder.encode(text), new CompressionStream('deflate-raw'));
    return location.href.split('#')[0] + LINK_PREFIX + toBase64Url(packed);
  }

  // The catalogue's bytes of a link's fragment; null when it is not one of ours, a thrown
  // error when it is garbled.
  async function bytesOfFragment(fragment) {
    if (!fragment.startsWith(LINK_PREFIX)) return null;
    const packed = fromBase64Url(decodeURIComponent(fragment.slice(LINK_PREFIX.length)));
    return throughStream(packed, new DecompressionStream('deflate-raw'));
  }

  // Reads the link the page was opened with, then takes it out of the address: a reload
  // goes on with the catalogue as it is now, not as the link had it.
  async function startOfLink() {
    const fragment = location.hash;
    if (!fragment.startsWith(LINK_PREFIX)) return null;
    history.replaceState(null, '', location.href.split('#')[0]);
    try {
      return { bytes: await bytesOfFragment(fragment), from: { kind: 'link' }, checked: false };
    } catch (error) {
      tell('Ссылка на каталог испорчена: она не распаковывается.', true);
      return null;
    }
  }

  // ---- Starting the program afresh ----

  function hasPrograms(text) {
    return /^program /m.test(text);
  }

  function unsaved() {
    return !keepBox.checked && current !== saved && hasPrograms(current);
  }

  // Asks before programs that are nowhere else would be lost.
  function mayReplace() {
    return !unsaved() || confirm('В каталоге есть программы, которые не сохранены. ' +
        'Начать работу заново с другим каталогом, потеряв их?');
  }

  function startAfresh(start) {
    pending = start;
    PostMachinePage.restart();
  }

  // The first life's candidates, the first good one wins: a link the page was opened with,
  // then the stored catalogue when the user keeps programs here.
  const firstStarts = (async () => {
    const starts = [];
    const fromLink = await startOfLink();
    if (fromLink) starts.push(fromLink);
    const text = storedText();
    if (text !== null) {
      starts.push({ bytes: encoder.encode(text), from: { kind: 'storage' }, checked: false });
    }
    return starts;
  })();

  // The first good one of `starts`; each bad one is told.
  function goodStart(starts) {
    for (const start of starts) {
      const problem = start.checked ? '' : check(start.bytes);
      if (problem === '') return start;
      tell(refusalOf(start.from, problem), true);
    }
    return null;
  }

  // The program's side of a start: the byte count of the life's catalogue, -1 for none (the
  // life starts empty), with the bytes themselves in startBytes(). Without a new catalogue
  // the life goes on with the one the last life left.
  async function takeStart() {
    const first = await firstStarts;
    const starts = pending ? [pending] : startFrom === null ? first : [];
    pending = null;
    PostMachinePage.takeRestart();  // asked for before this life began: this is the start
    const start = goodStart(starts);
    startFrom = start ? start.from : { kind: 'last' };
    startBytes = start ? start.bytes : encoder.encode(current);
    return startBytes.length ? startBytes.length : -1;
  }

  function started(text, refusal) {
    if (refusal !== '') tell(refusalOf(startFrom, refusal), true);
    current = text;
    if (startFrom.kind === 'last') return;
    saved = text;
    if (keepBox.checked) store(text);
  }

  function kept(text) {
    current = text;
    if (keepBox.checked) store(text);
  }

  // ---- The controls ----

  async function openFile(file) {
    const bytes = new Uint8Array(await file.slice(0, MAX_BYTES + 1).arrayBuffer());
    const from = { kind: 'file', name: file.name };
    const problem = check(bytes);
    if (problem !== '') return tell(refusalOf(from, problem), true);
    if (!mayReplace()) return tell('');
    tell('Открыт каталог «' + file.name + '».');
    startAfresh({ bytes, from, checked: true });
  }

  function save() {
    const url = URL.createObjectURL(new Blob([current], { type: 'text/plain;charset=utf-8' }));
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = FILE_NAME;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    saved = current;
  }

  async function makeLink() {
    const link = await linkOf(current);
    linkField.value = link;
    linkField.hidden = false;
    try {
      await navigator.clipboard.writeText(link);
      tell('Ссылка на каталог скопирована в буфер обмена.');
    } catch (error) {
      tell('Скопируйте ссылку на каталог из поля рядом.');
    }
  }

  function setKeeping() {
    if (keepBox.checked) {
      store(current);
    } else {
      unstore();
    }
  }

  // A link pasted into the address bar of this very page: only its fragment changes.
  async function onHashChange() {
    if (!check) return;  // the program is still loading: a reload will read the link
    let bytes;
    try {
      bytes = await bytesOfFragment(location.hash);
    } catch (error) {
      return tell('Ссылка на каталог испорчена: она не распаковывается.', true);
    }
    if (bytes === null) return;
    history.replaceState(null, '', location.href.split('#')[0]);
    const from = { kind: 'link' };
    const problem = check(bytes);
    if (problem !== '') return tell(refusalOf(from, problem), true);
    if (!mayReplace()) return;
    tell('');
    startAfresh({ bytes, from, checked: true });
  }

  // The keys stay the program's: a control that kept the focus would take Space and Enter.
  function leaveFocus(event) {
    event.currentTarget.blur();
  }

  openButton.addEventListener('click', (event) => {
    leaveFocus(event);
    fileInput.click();
  });
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (file) openFile(file);
  });
  saveButton.addEventListener('click', (event) => {
    leaveFocus(event);
    save();
  });
  linkButton.addEventListener('click', (event) => {
    leaveFocus(event);
    makeLink();
  });
  linkField.addEventListener('focus', () => linkField.select());
  keepBox.checked = storedText() !== null;
  keepBox.addEventListener('change', (event) => {
    leaveFocus(event);
    setKeeping();
  });
  window.addEventListener('hashchange', onHashChange);
  // The grid makes room for the controls whenever their height changes.
  new ResizeObserver(() => window.dispatchEvent(new Event('resize')))
      .observe(document.getElementById('catalogue'));

  window.PostMachineCatalogue = {
    setChecker(checker) {
      check = checker;
      for (const control of [openButton, saveButton, linkButton]) control.disabled = false;
    },
    takeStart, startBytes: () => startBytes, started, kept,
  };
})();
