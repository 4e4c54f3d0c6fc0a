// The catalogue controls under the screen: open a catalogue file, save the catalogue as one,
// pass it on as a link, keep it in this browser. The program (web/browser_catalogue.cpp)
// asks here for the catalogue each of its lives starts with and reports every change; a
// file or a link is checked with the program's own reader before the program is started
// afresh with it, so a bad one changes nothing. The tab keeps its own copy in its session
// storage, so a reload gives the programs back; of several tabs that keep programs in the
// browser, one holds the browser's storage and the others keep theirs to themselves.
// The browser's storage is IndexedDB, whose strict writes are on disk when they complete
// (localStorage writes its changes out in batches, which a crash can lose); localStorage
// only where IndexedDB does not open.
'use strict';

(function () {
  // Where older pages kept the catalogue, and where it stays when IndexedDB does not open.
  const STORAGE_KEY = 'postmachine.catalogue';
  // The IndexedDB database, its object store and the one record in it: the catalogue's text.
  const DB_NAME = 'postmachine';
  const DB_STORE = 'catalogue';
  const DB_RECORD = 'catalogue';
  // Each completed write of the storage is told on this channel: a tab that holds it and
  // hears another tab has written it stops writing (the `storage` event of localStorage
  // does not come for IndexedDB).
  const STORED_NAME = 'postmachine.catalogue.stored';
  // The tab's copy in its session storage, where a reload finds it: { text, saved }, saved
  // when the text is as downloaded or opened.
  const SESSION_KEY = 'postmachine.session';
  // The browser's storage is held by one tab at a time, through this lock or channel.
  const HOLDER_NAME = 'postmachine.catalogue';
  // Without Web Locks: how long a claim waits for a tab that already holds the storage
  // to answer. Milliseconds of real time: another tab's clock does not run faster.
  const CLAIM_WAIT_MS = 300;
  // A catalogue the reader refused at a start (the tab's copy, the stored one) is kept under
  // this prefix and the time it was put aside, never written over, until the user drops it.
  const ASIDE_PREFIX = 'postmachine.unread.';
  const LINK_PREFIX = '#catalogue=';
  const FILE_NAME = 'postmachine.pmc';
  // The reader refuses anything larger; a bigger file is not read whole only to be refused.
  const MAX_BYTES = 1 << 20;

  const openButton = document.getElementById('catalogue-open');
  const fileInput = document.getElementById('catalogue-file');
  const saveButton = document.getElementById('catalogue-save');
  const examplesButton = document.getElementById('catalogue-examples');
  const linkButton = document.getElementById('catalogue-link-make');
  const linkField = document.getElementById('catalogue-link');
  const keepBox = document.getElementById('catalogue-keep');
  const messageLine = document.getElementById('catalogue-message');
  const keepingLine = document.getElementById('catalogue-keeping');
  const asideLine = document.getElementById('catalogue-aside');
  const asideSaveButton = document.getElementById('catalogue-aside-save');
  const asideDropButton = document.getElementById('catalogue-aside-drop');
  const downloadedButton = document.getElementById('catalogue-downloaded');

  const encoder = new TextEncoder();
  // The program's reader: bytes -> { problem: "" or "LINE: what", fault: "" or its kind }.
  let check = null;
  let current = '';  // the catalogue as the program last reported it
  let saved = '';  // the last text downloaded or opened: nothing in it can be lost
  // What the next life starts with: { bytes, from, checked }; none: the current catalogue.
  let pending = null;
  let startFrom = null;  // where the life being started got its catalogue
  let startBytes = new Uint8Array(0);
  let holding = false;  // this tab writes the browser's storage
  let storeFailed = false;  // the last write of the browser's storage did not take
  let writes = 0;  // writes of the browser's storage begun and not yet on disk
  let drafting = false;  // the entry screen has a new program under way, not yet taken
  // The file the user chose at the last save, where the browser lets the page write it
  // again; none after another catalogue is opened, which is not that file's.
  let fileHandle = null;
  let downloading = null;  // the text of a plain download the user has not yet confirmed
  // The catalogue the link field's link is of; null for a link the page was opened with and
  // has not opened yet (it waits for the tab's programs to be saved).
  let linkText = null;

  // ---- What the page says ----

  // Each message says in data-message what it is, in words of no language, and a refusal
  // in data-fault what the reader found (CatalogueError::fault): a script (the benchmark,
  // say) reads those, whatever language the text is in.
  // The line is a live region: a screen reader says a message when it comes, a refusal at once
  // (an alert) and the rest when the reader is free (a status); the role is set before the text.
  function tell(text, fault = false, key = '', readerFault = '') {
    if (downloadedButton) downloadedButton.hidden = true;
    messageLine.setAttribute('role', fault ? 'alert' : 'status');
    messageLine.textContent = text;
    messageLine.title = text;
    messageLine.classList.toggle('fault', fault);
    messageLine.dataset.message = key;
    messageLine.dataset.fault = readerFault;
    messageLine.hidden = text === '';
  }

  // Stays while the tab keeps its programs to itself though "keep" is ticked.
  function showKeeping(text, key = '') {
    keepingLine.textContent = text;
    keepingLine.dataset.message = key;
    keepingLine.hidden = text === '';
  }

  // The reader's "LINE: what" in the page's words.
  function placeOf(problem) {
    const m = problem.match(/^(\d+): ([\s\S]*)$/);
    return m ? 'строка ' + m[1] + ': ' + m[2] : problem;
  }

  // The reader's refusal of a catalogue from `from`: file-refused, link-refused,
  // session-refused or storage-refused.
  function tellRefusal(from, problem, readerFault) {
    const what = from.kind === 'file' ? 'Файл «' + from.name + '» не открыт'
        : from.kind === 'link' ? 'Ссылка на каталог испорчена'
        : from.kind === 'session' ? 'Каталог этой вкладки не прочитан'
        : 'Каталог, хранившийся в браузере, не прочитан';
    tell(what + ': ' + placeOf(problem), true, from.kind + '-refused', readerFault);
  }

  // ---- The browser's storage ----

  function localText() {
    try {
      return localStorage.getItem(STORAGE_KEY);
    } catch (error) {
      return null;
    }
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function readRecord(db) {
    return new Promise((resolve, reject) => {
      const request = db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(DB_RECORD);
      request.onsuccess = () => resolve(typeof request.result === 'string' ? request.result : null);
      request.onerror = () => reject(request.error);
    });
  }

  // The text written (null: the record deleted), done only once the browser says it is on
  // disk: a strict transaction's complete event.
  function writeRecord(db, text) {
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(DB_STORE, 'readwrite', { durability: 'strict' });
      const records = transaction.objectStore(DB_STORE);
      if (text === null) records.delete(DB_RECORD);
      else records.put(text, DB_RECORD);
      transaction.oncomplete = () => resolve();
      transaction.onabort = () => reject(transaction.error ||
          new DOMException('The write was abandoned.', 'AbortError'));
    });
  }

  // A copy an older page left in localStorage moves into IndexedDB, and leaves localStorage
  // only once it is written there. Beside another stored copy it is put aside, not lost.
  // Where it cannot be written, the storage stays localStorage, the copy with it.
  async function moveOldCopy(db) {
    const old = localText();
    if (old === null) return db;
    try {
      const there = await readRecord(db);
      if (there === null) await writeRecord(db, old);
      else if (there !== old) putAside(old);
    } catch (error) {
      return null;
    }
    try {
      localStorage.removeItem(STORAGE_KEY);
    } catch (error) {
      // Read a moment ago, it goes at the next start.
    }
    return db;
  }

  // The open database, or null where the storage is localStorage.
  const database = (async () => {
    let db = null;
    try {
      db = await openDatabase();
    } catch (error) {
      return null;
    }
    return moveOldCopy(db);
  })();

  const storedChannel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(STORED_NAME) : null;

  // What the page says of its writes, in words of no language, for a script to read:
  // opening, writing, failed or done; and where the storage is: indexeddb or localstorage.
  // And how many writes it has begun.
  let writesBegun = 0;
  function showStoring() {
    keepBox.dataset.storage = writes > 0 ? 'writing' : storeFailed ? 'failed' : 'done';
    keepBox.dataset.writes = String(writesBegun);
  }

  async function storedText() {
    const db = await database;
    if (!db) return localText();
    try {
      return await readRecord(db);
    } catch (error) {
      return null;
    }
  }

  // Writes (null: removes) the stored copy. Until the write is on disk, and when it did not
  // take, the programs count as unsaved: leaving the page still asks. The writes go in the
  // order they are begun, so the last to end is the latest text.
  function store(text) {
    ++writes;
    ++writesBegun;
    showStoring();
    database.then((db) => {
      if (db) return writeRecord(db, text);
      if (text === null) localStorage.removeItem(STORAGE_KEY);
      else localStorage.setItem(STORAGE_KEY, text);
      return undefined;
    }).then(() => {
      storeFailed = false;
      if (storedChannel && text !== null) storedChannel.postMessage({ id: tabId });
    }, (error) => {
      storeFailed = true;
      tell('Браузер не сохранил каталог: ' + error.message, true, 'storage-failed');
    }).finally(() => {
      --writes;
      showStoring();
    });
  }

  // ---- Catalogues put aside ----

  // The keys of the catalogues put aside, oldest first, in either storage.
  function asideKeys() {
    const keys = [];
    for (const area of [localStorage, sessionStorage]) {
      try {
        for (let i = 0; i < area.length; ++i) {
          const key = area.key(i);
          if (key.startsWith(ASIDE_PREFIX)) keys.push({ area, key });
        }
      } catch (error) {
        // Nothing put aside where storage cannot be reached.
      }
    }
    return keys.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  }

  // Keeps a refused catalogue where nothing writes: the browser's storage, else the tab's.
  // The same text is put aside once, however many starts refuse it.
  function putAside(text) {
    if (asideKeys().some(({ area, key }) => area.getItem(key) === text)) return;
    const key = ASIDE_PREFIX + new Date().toISOString();
    for (const area of [localStorage, sessionStorage]) {
      try {
        area.setItem(key, text);
        return;
      } catch (error) {
        // The other one, then.
      }
    }
  }

  function showAside() {
    const [first] = asideKeys();
    for (const element of [asideLine, asideSaveButton, asideDropButton]) element.hidden = !first;
    if (!first) return;
    const where = first.area === localStorage ? 'в хранилище этого браузера' : 'в этой вкладке';
    asideLine.textContent = 'Непрочитанный каталог отложен ' + where + ' (' +
        first.key + '), его программы не стёрты.';
    asideLine.title = asideLine.textContent;
    asideLine.dataset.key = first.key;
  }

  function asideNow() {
    return asideKeys().find(({ key }) => key === asideLine.dataset.key);
  }

  function downloadText(text, name) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // From both places: a copy an older page left, too.
  function unstore() {
    store(null);
    try {
      localStorage.removeItem(STORAGE_KEY);
    } catch (error) {
      // Nothing stored where storage cannot be reached.
    }
  }

  // ---- The tab's own copy, for a reload ----

  function sessionRecord() {
    try {
      const record = JSON.parse(sessionStorage.getItem(SESSION_KEY));
      return record && typeof record.text === 'string' ? record : null;
    } catch (error) {
      return null;
    }
  }

  function keepSession() {
    try {
      sessionStorage.setItem(SESSION_KEY, JSON.stringify({ text: current, saved: current === saved }));
    } catch (error) {
      tell('Браузер не сохранил каталог вкладки: ' + error.message +
          '. Сохраните каталог в файл, чтобы не потерять программы.', true, 'session-failed');
    }
  }

  // ---- One tab holds the browser's storage ----

  const OTHER_TAB_KEEPS = 'Программы в этом браузере хранит другая вкладка. Эта вкладка ' +
      'держит свои отдельно, пока открыта: сохраните их в файл, чтобы не потерять.';
  const OTHERS_STORED = 'В этом браузере хранятся другие программы, не этой вкладки. Эта ' +
      'вкладка держит свои отдельно, пока открыта: сохраните их в файл, чтобы не потерять.';

  // Web Locks where the page has them (https, localhost, file://); a lock goes with its tab
  // however the tab ends. Elsewhere (plain http) a handshake on a channel: the holder answers
  // every claim, and of two tabs claiming at once the one with the smaller id wins.
  const tabId = Date.now().toString(36) + '.' + Math.random().toString(36).slice(2);
  const channel = !navigator.locks && typeof BroadcastChannel === 'function'
      ? new BroadcastChannel(HOLDER_NAME) : null;
  let releaseLock = null;
  let claimLost = null;  // ends a claim under way when another tab holds or wins

  if (channel) {
    channel.onmessage = ({ data }) => {
      if (!data) return;
      if (data.type === 'claim' && holding) channel.postMessage({ type: 'held', id: tabId });
      if (claimLost && (data.type === 'held' || (data.type === 'claim' && data.id < tabId))) {
        claimLost();
      }
    };
  }

  // Whether this tab now holds the browser's storage.
  function claimStorage() {
    if (holding) return Promise.resolve(true);
    if (navigator.locks) {
      return new Promise((resolve) => {
        navigator.locks.request(HOLDER_NAME, { ifAvailable: true }, (lock) => {
          resolve(lock !== null);
          if (lock) return new Promise((release) => { releaseLock = release; });
          return undefined;
        }).catch(() => resolve(false));
      });
    }
    if (!channel) return Promise.resolve(true);  // a browser of one tab at a time
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        claimLost = null;
        resolve(true);
      }, CLAIM_WAIT_MS);
      claimLost = () => {
        clearTimeout(timer);
        claimLost = null;
        resolve(false);
      };
      channel.postMessage({ type: 'claim', id: tabId });
    });
  }

  function releaseStorage() {
    holding = false;
    if (releaseLock) releaseLock();
    releaseLock = null;
  }

  // Another tab wrote the storage this tab holds (a tab asleep through a handshake, say):
  // it is that tab's now, and this one stops writing it.
  function otherTabStored() {
    if (!holding) return;
    releaseStorage();
    showKeeping(OTHER_TAB_KEEPS, 'other-tab-keeps');
  }

  // A tab of an older page tells of its writes this way only; so does a tab without
  // BroadcastChannel where the storage is localStorage.
  function onStorage(event) {
    if (event.key === STORAGE_KEY && event.newValue !== null) otherTabStored();
  }

  // At the first start with "keep" on: the tab holds the storage when its catalogue is the
  // stored one (or none is stored); a tab with other programs (its own after a reload, a
  // link's) never writes over what the browser keeps for another tab or a later visit.
  async function settleKeeping(text) {
    if (!keepBox.checked) return;
    const stored = await storedText();
    const free = await claimStorage();
    if (free && (stored === null || stored === text)) {
      holding = true;
      return;
    }
    if (free) releaseStorage();
    if (free) showKeeping(OTHERS_STORED, 'others-stored');
    else showKeeping(OTHER_TAB_KEEPS, 'other-tab-keeps');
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

  // The page's public address (the build's POSTMACHINE_PAGE_ADDRESS) for a link made from
  // a copy on disk, whose own file:// address is of use on this computer only.
  function linkBase() {
    if (location.protocol !== 'file:') return location.href.split('#')[0];
    const meta = document.querySelector('meta[name="postmachine-address"]');
    const address = meta ? meta.content.trim() : '';
    return /^https?:\/\//.test(address) ? address.split('#')[0] : null;
  }

  async function linkOf(text, base = location.href.split('#')[0]) {
    const packed = await throughStream(encoder.encode(text), new CompressionStream('deflate-raw'));
    return base + LINK_PREFIX + toBase64Url(packed);
  }

  // Base64 of this many characters is whole bytes; each piece inflates to about a megabyte
  // at most (deflate's best ratio is about 1:1032), so no more than that is ever held past
  // the limit.
  const PACKED_PIECE_CHARS = 1368;

  // The first limit + 1 bytes at most of what `text` (base64url of deflated bytes) inflates
  // to: the inflating stops there, and a link to gigabytes costs what a link to 1 MiB costs.
  async function inflateAtMost(text, limit) {
    const inflater = new DecompressionStream('deflate-raw');
    const writer = inflater.writable.getWriter();
    const reader = inflater.readable.getReader();
    const feeding = (async () => {
      try {
        for (let at = 0; at < text.length; at += PACKED_PIECE_CHARS) {
          await writer.write(fromBase64Url(text.slice(at, at + PACKED_PIECE_CHARS)));
        }
        await writer.close();
      } catch (error) {
        writer.abort(error).catch(() => {});  // the reading side learns of it too
        throw error;
      }
    })();
    feeding.catch(() => {});  // seen below, or of no interest once the limit is passed
    const parts = [];
    let size = 0;
    try {
      while (size <= limit) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        size += value.length;
      }
    } finally {
      if (size > limit) reader.cancel().catch(() => {});
    }
    if (size <= limit) await feeding;  // a garbled link throws here
    const bytes = new Uint8Array(Math.min(size, limit + 1));
    let at = 0;
    for (const part of parts) {
      const piece = part.subarray(0, bytes.length - at);
      bytes.set(piece, at);
      at += piece.length;
      if (at === bytes.length) break;
    }
    return bytes;
  }

  // The catalogue's bytes of a link's fragment (at most MAX_BYTES + 1: more, and the reader
  // refuses it as too large); null when it is not one of ours, a thrown error when it is
  // garbled.
  async function bytesOfFragment(fragment) {
    if (!fragment.startsWith(LINK_PREFIX)) return null;
    return inflateAtMost(decodeURIComponent(fragment.slice(LINK_PREFIX.length)), MAX_BYTES);
  }

  // Reads the link the page was opened with, then takes it out of the address: a reload
  // goes on with the catalogue as it is now, not as the link had it.
  async function startOfLink() {
    const fragment = location.hash;
    if (!fragment.startsWith(LINK_PREFIX)) return null;
    history.replaceState(null, '', location.href.split('#')[0]);
    try {
      return { bytes: await bytesOfFragment(fragment), from: { kind: 'link' }, checked: false,
        link: location.href.split('#')[0] + fragment };
    } catch (error) {
      tell('Ссылка на каталог испорчена: она не распаковывается.', true, 'link-garbled');
      return null;
    }
  }

  // ---- Starting the program afresh ----

  function hasPrograms(text) {
    return /^program /m.test(text);
  }

  // Programs that are nowhere but in this tab: not downloaded, not kept in the browser, not
  // exactly as opened.
  // A program being typed is among them.
  function unsaved() {
    return drafting ||
        ((!holding || storeFailed || writes > 0) && current !== saved && hasPrograms(current));
  }

  // Programs kept nowhere but in the browser's storage, which the next catalogue replaces.
  function onlyStored() {
    return holding && current !== saved && hasPrograms(current);
  }

  // Asks before programs that are nowhere else would be lost, and before the ones stored in
  // the browser would be replaced there.
  function mayReplace() {
    if (unsaved()) {
      return confirm('В каталоге есть программы, которые не сохранены. ' +
          'Начать работу заново с другим каталогом, потеряв их?');
    }
    if (onlyStored()) {
      return confirm('Программы, которые хранятся в этом браузере, не сохранены в файл. ' +
          'Другой каталог заменит их в браузере. Открыть его, потеряв их?');
    }
    return true;
  }

  function startAfresh(start) {
    pending = start;
    fileHandle = null;
    forgetDownload();
    PostMachinePage.restart();
  }

  // The first life's candidates, the first good one wins: the tab's own copy (a reload),
  // a link the page was opened with, then the stored catalogue when the user keeps programs
  // here. A link opened in a tab whose copy holds unsaved programs does not replace them:
  // the tab goes on with its own, and the link waits in its field.
  const firstStarts = (async () => {
    const starts = [];
    const record = sessionRecord();
    const fromLink = await startOfLink();
    if (record && (!fromLink || (!record.saved && hasPrograms(record.text)))) {
      starts.push({ bytes: encoder.encode(record.text), from: { kind: 'session', saved: record.saved },
        checked: false });
      if (fromLink) {
        linkField.value = fromLink.link;
        linkField.hidden = false;
        linkText = null;
        tell('Ссылка на каталог не открыта: в этой вкладке есть несохранённые программы. ' +
            'Сохраните их и откройте ссылку из поля рядом в адресной строке.', true, 'link-waiting');
      }
    } else if (fromLink) {
      starts.push(fromLink);
    }
    const text = await storedText();
    keepBox.checked = text !== null;
    keepBox.dataset.place = (await database) ? 'indexeddb' : 'localstorage';
    showStoring();
    if (text !== null) {
      starts.push({ bytes: encoder.encode(text), from: { kind: 'storage' }, checked: false });
    }
    return starts;
  })();

  // The first good one of `starts`; each bad one is told, and the tab's copy or the stored
  // one put aside before anything writes over it.
  function goodStart(starts) {
    try {
      for (const start of starts) {
        const { problem, fault } = start.checked ? { problem: '' } : check(start.bytes);
        if (problem === '') return start;
        if (start.from.kind === 'session' || start.from.kind === 'storage') {
          putAside(new TextDecoder().decode(start.bytes));
        }
        tellRefusal(start.from, problem, fault);
      }
      return null;
    } finally {
      showAside();  // until the user decides, at every start
    }
  }

  // The program's side of a start: the byte count of the life's catalogue, -1 for none (the
  // life starts empty), with the bytes themselves in startBytes(). Without a new catalogue
  // the life goes on with the one the last life left.
  async function takeStart() {
    const first = await firstStarts;
    const starts = pending ? [pending] : startFrom === null ? first : [];
    pending = null;
    PostMachinePage.takeRestart();  // asked for before this life began: this is the start
    drafting = false;  // a program under way went with the last life
    const start = goodStart(starts);
    if (startFrom === null) await settleKeeping(start ? new TextDecoder().decode(start.bytes) : '');
    startFrom = start ? start.from : { kind: 'last' };
    startBytes = start ? start.bytes : encoder.encode(current);
    return startBytes.length ? startBytes.length : -1;
  }

  function started(text, refusal, fault) {
    if (refusal !== '') {
      if (startFrom.kind === 'session' || startFrom.kind === 'storage') {
        putAside(new TextDecoder().decode(startBytes));
        showAside();
      }
      tellRefusal(startFrom, refusal, fault);
    }
    dropStale(text, startFrom.kind === 'file' || startFrom.kind === 'link');
    current = text;
    if (startFrom.kind !== 'last') {
      // Back from the tab's own copy, programs that were saved nowhere still are not.
      saved = startFrom.kind === 'session' && !startFrom.saved ? null : text;
      if (holding) store(text);
    }
    keepSession();
  }

  // What was made of another catalogue goes once the catalogue is `text`: the link field's
  // link (a waiting link once another catalogue is `opened`) with what the message line said
  // of it, and the checks' results.
  const LINK_MESSAGES = new Set(['link-copied', 'link-in-field', 'link-waiting']);
  function dropStale(text, opened) {
    if (!linkField.hidden && (linkText === null ? opened : linkText !== text)) {
      linkField.hidden = true;
      linkField.value = '';
      linkText = null;
      if (LINK_MESSAGES.has(messageLine.dataset.message)) tell('');
    }
    if (window.PostMachineChecks) window.PostMachineChecks.catalogueIs(text);
  }

  function kept(text) {
    dropStale(text, false);
    current = text;
    if (holding) store(text);
    keepSession();
  }

  // ---- The controls ----

  async function openFile(file) {
    const bytes = new Uint8Array(await file.slice(0, MAX_BYTES + 1).arrayBuffer());
    const from = { kind: 'file', name: file.name };
    const { problem, fault } = check(bytes);
    if (problem !== '') return tellRefusal(from, problem, fault);
    if (!mayReplace()) return tell('');
    tell('Открыт каталог «' + file.name + '».', false, 'file-opened');
    startAfresh({ bytes, from, checked: true });
  }

  // Saved only once the browser says the file is written: where it lets the page choose a
  // file (and write it again at the next save), when the writing ends; a plain download,
  // whose end the page never learns, when the user says the file has come.
  async function save() {
    const text = current;
    if (typeof window.showSaveFilePicker !== 'function') return offerDownload(text);
    try {
      if (!fileHandle) {
        fileHandle = await window.showSaveFilePicker({ suggestedName: FILE_NAME,
          types: [{ description: 'Каталог программ', accept: { 'text/plain': ['.pmc'] } }] });
      }
      const writable = await fileHandle.createWritable();
      await writable.write(new Blob([text], { type: 'text/plain;charset=utf-8' }));
      await writable.close();
    } catch (error) {
      if (error.name === 'AbortError') return tell('Каталог не сохранён: файл не выбран.', false, 'save-cancelled');
      fileHandle = null;
      return tell('Каталог не сохранён: ' + error.message, true, 'save-failed');
    }
    saved = text;
    keepSession();
    tell('Каталог сохранён в файл «' + fileHandle.name + '».', false, 'saved');
  }

  function offerDownload(text) {
    downloadText(text, FILE_NAME);
    downloading = text;
    tell('Каталог отдан браузеру как «' + FILE_NAME + '». Когда файл появится в загрузках, ' +
        'подтвердите:', false, 'download-unconfirmed');
    downloadedButton.hidden = false;
  }

  function forgetDownload() {
    downloading = null;
    downloadedButton.hidden = true;
  }

  async function makeLink() {
    const base = linkBase();
    if (base === null) {
      return tell('Ссылка со страницы, открытой с диска, работает только на этом компьютере. ' +
          'Чтобы передать каталог, сохраните его в файл: «Сохранить каталог».', false,
          'link-from-disk');
    }
    const link = await linkOf(current, base);
    linkField.value = link;
    linkField.hidden = false;
    linkText = current;
    try {
      await navigator.clipboard.writeText(link);
      tell('Ссылка на каталог скопирована в буфер обмена.', false, 'link-copied');
    } catch (error) {
      tell('Скопируйте ссылку на каталог из поля рядом.', false, 'link-in-field');
    }
  }

  // Ticked: this tab's programs go into the browser's storage, unless another tab holds it;
  // programs stored there that are not this tab's are replaced only when the user agrees.
  // Unticked: the storage is emptied, by the tab that holds it only.
  async function setKeeping() {
    if (!keepBox.checked) {
      if (holding) {
        unstore();
        releaseStorage();
      }
      showKeeping('');
      keepSession();
      return;
    }
    if (!(await claimStorage())) return showKeeping(OTHER_TAB_KEEPS, 'other-tab-keeps');
    const stored = await storedText();
    if (stored !== null && stored !== current && hasPrograms(stored) &&
        !confirm('В этом браузере хранятся другие программы. Заменить их программами этой вкладки?')) {
      releaseStorage();
      keepBox.checked = false;
      return showKeeping('');
    }
    holding = true;
    store(current);
    showKeeping('');
    keepSession();
  }

  // The browser's leave-page question, only while programs would be lost.
  function onBeforeUnload(event) {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  }

  // A link pasted into the address bar of this very page: only its fragment changes.
  async function onHashChange() {
    if (!check) return;  // the program is still loading: a reload will read the link
    let bytes;
    try {
      bytes = await bytesOfFragment(location.hash);
    } catch (error) {
      return tell('Ссылка на каталог испорчена: она не распаковывается.', true, 'link-garbled');
    }
    if (bytes === null) return;
    history.replaceState(null, '', location.href.split('#')[0]);
    const from = { kind: 'link' };
    const { problem, fault } = check(bytes);
    if (problem !== '') return tellRefusal(from, problem, fault);
    if (!mayReplace()) return;
    tell('');
    startAfresh({ bytes, from, checked: true });
  }

  // The keys go back to the program after each button (web/screen.js, giveKeysBack).
  openButton.addEventListener('click', () => {
    fileInput.click();
  });
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (file) openFile(file);
  });
  saveButton.addEventListener('click', () => {
    save();
  });
  downloadedButton.addEventListener('click', () => {
    if (downloading !== null) saved = downloading;
    forgetDownload();
    keepSession();
    tell('Каталог сохранён в файл «' + FILE_NAME + '».', false, 'saved');
  });
  asideSaveButton.addEventListener('click', () => {
    const aside = asideNow();
    if (aside) downloadText(aside.area.getItem(aside.key), aside.key.replaceAll(':', '-') + '.pmc');
  });
  asideDropButton.addEventListener('click', () => {
    const aside = asideNow();
    if (aside && confirm('Удалить отложенный каталог ' + aside.key + '? Его программы будут потеряны.')) {
      aside.area.removeItem(aside.key);
    }
    showAside();
  });
  linkButton.addEventListener('click', () => {
    makeLink();
  });
  // The example tasks built into the page, opened as the file examples/tasks.pmc would be.
  examplesButton.addEventListener('click', () => {
    const { name, hex } = window.PostMachineExamples;
    const bytes = new Uint8Array(hex.length / 2);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    openFile(new File([bytes], name));
  });
  linkField.addEventListener('focus', () => linkField.select());
  keepBox.dataset.storage = 'opening';  // the box is ticked once the stored copy is read
  keepBox.addEventListener('change', () => {
    setKeeping();
  });
  window.addEventListener('hashchange', onHashChange);
  window.addEventListener('beforeunload', onBeforeUnload);
  window.addEventListener('storage', onStorage);
  if (storedChannel) {
    storedChannel.onmessage = ({ data }) => {
      if (data && data.id !== tabId) otherTabStored();
    };
  }
  // The grid makes room for the controls whenever their height changes.
  new ResizeObserver(() => window.dispatchEvent(new Event('resize')))
      .observe(document.getElementById('catalogue'));

  window.PostMachineCatalogue = {
    setChecker(checker) {
      check = checker;
      for (const control of [openButton, examplesButton, saveButton, linkButton]) control.disabled = false;
    },
    takeStart, startBytes: () => startBytes, started, kept,
    drafting(on) {
      drafting = on;
    },
    current: () => current,
    // A note of the page's own (web/screen.js, web/recording.js) on the message line.
    tell: (text, key, fault = false) => tell(text, fault, key),
    // The links' packing, for the links to recordings (web/recording.js): the text deflated
    // in base64url, and back, no more than `limit` + 1 bytes of it.
    packed: async (text) => toBase64Url(await throughStream(encoder.encode(text),
        new CompressionStream('deflate-raw'))),
    unpacked: (packed, limit) => inflateAtMost(packed, limit),
    linkBase,
    maxLinkBytes: MAX_BYTES,
  };
})();
