// The page: runs the converter (koveta.wasm) on the chosen files in memory
// and shows what the console program would: the listing, the exit status and
// the error report, and the two images to download and to look at.
// A classic script, so that the page also works from file://.
(function () {
  'use strict';

  const programs = globalThis.KovetaPrograms;
  const $ = (id) => document.getElementById(id);
  const compiled = new Map();

  // ---- Programs and files -------------------------------------------------

  function base64Bytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function hasProgram(name) {
    return Boolean(programs && programs.modules[name]);
  }

  function program(name) {
    if (!compiled.has(name)) compiled.set(name, WebAssembly.compile(base64Bytes(programs.modules[name])));
    return compiled.get(name);
  }

  async function runProgram(name, args, files) {
    return KovetaWasi.run(await program(name), { args: [name, ...args], env: {}, files });
  }

  // ---- The worker ---------------------------------------------------------
  // Conversions and checks of the list run in a Web Worker, so that the page
  // stays responsive and a run can be cancelled; where no worker can start,
  // on the page's own thread.

  class Cancelled extends Error {}
  let worker = null;
  let workerFailed = false;
  const jobs = new Map();
  let nextJob = 0;

  function theWorker() {
    if (worker || workerFailed) return worker;
    try {
      const url = URL.createObjectURL(new Blob([programs.workerSource], { type: 'text/javascript' }));
      worker = new Worker(url);
      URL.revokeObjectURL(url);
    } catch (error) {
      workerFailed = true;
      return null;
    }
    worker.onmessage = (event) => {
      const { id, progress, result, error } = event.data;
      const job = jobs.get(id);
      if (!job) return;
      if (progress) {
        if (job.onProgress) job.onProgress(progress);
        return;
      }
      jobs.delete(id);
      if (error) {
        job.reject(new Error(error));
        return;
      }
      for (const [name, bytes] of result.files) job.files.set(name, bytes);
      job.resolve({ status: result.status, stdout: result.stdout, stderr: result.stderr, summary: result.summary });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      stopWorker(new Error(event.message || 'the worker failed'));
    };
    return worker;
  }

  // A worker that has run a large conversion (or its check) is let go: its
  // memory (what it read and wrote, what it has not collected yet) goes at
  // once, and the next run starts a new one.
  function retireWorker() {
    if (!worker || jobs.size > 0) return;
    worker.terminate();
    worker = null;
  }

  function stopWorker(reason) {
    if (worker) worker.terminate();
    worker = null;
    for (const job of jobs.values()) job.reject(reason);
    jobs.clear();
  }

  const hasWorker = () => Boolean(programs.workerSource && typeof Worker === 'function' && theWorker());

  async function runOffThread(name, args, files, onProgress, summary) {
    const module = await program(name);
    const w = hasWorker() ? worker : null;
    if (!w) return KovetaWasi.run(module, { args: [name, ...args], env: {}, files, progress: onProgress });
    return new Promise((resolve, reject) => {
      const id = ++nextJob;
      jobs.set(id, { resolve, reject, onProgress, files });
      // The files' bytes are the caller's own copies: moved to the worker,
      // not copied, and back in the map with the result (a Blob is passed
      // as it is).
      const sent = [...files];
      const moved = sent.filter(([, bytes]) => bytes.buffer).map(([, bytes]) => bytes.buffer);
      w.postMessage({ id, module, args: [name, ...args], files: sent, summary }, [...new Set(moved)]);
    });
  }

  // The bytes as the console shows them: every byte one character.
  function consoleText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    }
    return text;
  }

  // A file of the in-memory directory, whatever the case of its name.
  function findFile(files, name) {
    for (const [key, bytes] of files) if (key.toLowerCase() === name) return bytes;
    return null;
  }

  function downloadLink(link, bytes, type) {
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    if (bytes) {
      link.href = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
      link.removeAttribute('aria-disabled');
    } else {
      link.href = '#';
      link.setAttribute('aria-disabled', 'true');
    }
  }

  // Lets the browser show the status line before a long run blocks it.
  function painted() {
    return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  }

  // A chosen file's bytes, and the File itself, which a worker can read
  // again without a copy of the bytes.
  async function readFile(file) {
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), file };
  }

  // A list's size: a large list from a file keeps only its File, not its bytes.
  const listSize = (list) => (list.bytes ? list.bytes.length : list.size);
  // A list's bytes, read again from its File where the page did not keep them.
  async function listBytes(list) {
    return list.bytes || new Uint8Array(await list.file.arrayBuffer());
  }

  // The lines of a file, read through one buffer used again for every
  // window (no garbage of the file's size left for the collector), or a
  // window at a time where the browser's streams cannot fill a given buffer.
  async function countFileLines(file) {
    const lines = KovetaList.lineCounter();
    const step = 1024 * 1024;
    let reader = null;
    try {
      reader = file.stream().getReader({ mode: 'byob' });
    } catch {
      reader = null;
    }
    if (reader) {
      let buffer = new ArrayBuffer(step);
      for (;;) {
        const { done, value } = await reader.read(new Uint8Array(buffer));
        if (done) break;
        lines.push(value);
        buffer = value.buffer;
      }
      return lines.count;
    }
    for (let at = 0; at < file.size; at += step) lines.push(new Uint8Array(await file.slice(at, at + step).arrayBuffer()));
    return lines.count;
  }

  // A chosen channel list. A large one (above what the editor shows) is
  // not kept as bytes: the page keeps its File, its size, its line count
  // and the part of it the check reads, and reads the File again where it
  // needs the whole (the worker reads it a window at a time).
  async function readList(file) {
    if (file.size <= editLimit) return readFile(file);
    const head = new Uint8Array(await file.slice(0, checkLimit).arrayBuffer());
    return { name: file.name, file, size: file.size, lines: await countFileLines(file), head: checkedPart(head, file.size) };
  }

  function sizeText(n) {
    return n === 1 ? '1 byte' : `${n} bytes`;
  }

  // ---- The listing ------------------------------------------------------

  const reportPattern = /\r\n([^\r\n]* in module \S+ +at address [0-9A-F]{4}:([0-9A-F]{4}))\r\n$/;

  // The listing is bytes, perhaps a hundred megabytes of them: the page
  // reads only its start and its end as text.
  function tailText(bytes, size = 1024) {
    return consoleText(bytes.subarray(Math.max(0, bytes.length - size)));
  }

  function errorReport(listing) {
    const match = reportPattern.exec(`\r\n${tailText(listing)}`);
    return match ? { text: match[1], code: match[2] } : null;
  }

  const listingHead = 4000;
  const listingTail = 40;

  function showListing(listing, report, lines) {
    const pre = $('listing');
    pre.textContent = '';
    const { count, head, tail } = lines || KovetaList.listingLines(listing, listingHead, listingTail);
    const shown = count > listingHead + listingTail
      ? [...head, null, ...tail]
      : [...head, ...tail.filter(([index]) => index >= head.length)];
    const fragment = document.createDocumentFragment();
    for (const entry of shown) {
      if (!entry) {
        const gap = document.createElement('span');
        gap.className = 'elided';
        gap.textContent = `\u2026 ${count - listingHead - listingTail} lines more: download the listing to see them all`;
        fragment.append(gap, '\n');
        continue;
      }
      const [index, start, end] = entry;
      const line = consoleText(listing.subarray(start, end));
      const span = document.createElement('span');
      span.className = 'line';
      span.dataset.index = String(index);
      if (report && index === count - 1 && line === report.text) span.classList.add('report');
      span.textContent = line === '' ? '\u200b' : line;
      fragment.append(span, '\n');
    }
    pre.append(fragment);
  }

  // ---- The hex view -----------------------------------------------------

  const recordBytes = 8;
  const hexRows = 1024;

  function hex2(b) {
    return b.toString(16).toUpperCase().padStart(2, '0');
  }

  // Rows of eight bytes: the records, the trailer and whatever follows.
  function showHex(container, bytes, records) {
    container.textContent = '';
    if (!bytes) {
      container.textContent = 'No such file.';
      return;
    }
    if (bytes.length === 0) {
      container.textContent = 'Empty (0 bytes).';
      return;
    }
    const table = document.createElement('table');
    const caption = document.createElement('caption');
    caption.textContent = `${sizeText(bytes.length)}, ${records} record${records === 1 ? '' : 's'}`;
    table.append(caption);
    // The trailer follows the last record written, failed run or not.
    const end = records * recordBytes;
    const trailerAt = bytes[end] === 0x00 && bytes[end + 1] === 0xff && bytes[end + 2] === 0xff ? end : -1;
    const shown = Math.min(bytes.length, hexRows * recordBytes);
    for (let offset = 0; offset < shown; offset += recordBytes) {
      const row = table.insertRow();
      const index = offset / recordBytes;
      let label = '';
      let kind = 'tail';
      if (index < records) {
        label = `record ${index + 1}`;
        kind = index % 2 ? 'record odd' : 'record';
      } else if (offset === trailerAt) {
        label = offset + 3 < Math.min(bytes.length, offset + recordBytes) ? 'end: 00 FF FF, then kept' : 'end: 00 FF FF';
        kind = 'trailer';
      } else if (trailerAt >= 0 && offset > trailerAt) {
        label = 'kept from before';
      }
      row.className = kind;
      const at = row.insertCell();
      at.className = 'offset';
      at.textContent = offset.toString(16).toUpperCase().padStart(4, '0');
      const cells = row.insertCell();
      cells.className = 'bytes';
      // A row's bytes as one text, the end mark's bytes apart: a thousand
      // rows of single bytes cost tens of megabytes to lay out.
      const end = Math.min(bytes.length, offset + recordBytes);
      let text = '';
      for (let i = offset; i < end; i++) {
        if (trailerAt >= 0 && i >= trailerAt && i < trailerAt + 3) {
          if (text) cells.append(text);
          text = '';
          cells.append(element('span', 'trailer-byte', hex2(bytes[i])), ' ');
        } else {
          text += `${hex2(bytes[i])} `;
        }
      }
      if (text) cells.append(text);
      const note = row.insertCell();
      note.className = 'note';
      note.textContent = label;
    }
    if (shown < bytes.length) {
      const more = table.insertRow();
      const cell = more.insertCell();
      cell.colSpan = 3;
      cell.className = 'note';
      cell.textContent = `\u2026 ${sizeText(bytes.length - shown)} more: download the image to see them`;
    }
    container.append(table);
  }

  // ---- The check ----------------------------------------------------------

  // The object `koveta-tools check --json` prints; the page reads its kinds,
  // severities, lines, columns and sides, never its message text. A report
  // that is no such object is {failed: true}: the check failed, nothing guessed.
  async function checkReport(list, run = runProgram) {
    if (!hasProgram('koveta-tools')) return null;
    const result = await run('koveta-tools', ['check', '--json', 'koveta.chn'], new Map([['koveta.chn', list.slice()]]));
    try {
      const report = JSON.parse(new TextDecoder().decode(result.stdout));
      if (report && typeof report === 'object' && Array.isArray(report.findings)) return report;
    } catch {
      // Not JSON: the check failed.
    }
    return { failed: true, status: result.status, channels: null, findings: [] };
  }

  // ---- Convert --------------------------------------------------------------

  const chosen = { list: null, rx: null, tx: null };
  let running = false;
  let lastRun = null;

  function updateConvertForm() {
    const list = chosen.list;
    let note = 'No file chosen';
    if (list) note = `${list.name}, ${sizeText(listSize(list))}${list.notAList ? `: ${list.notAList}` : ''}`;
    $('list-note').textContent = note;
    $('rx-note').textContent = chosen.rx ? `${chosen.rx.name}, ${sizeText(chosen.rx.bytes.length)}` : 'None: a new image';
    $('tx-note').textContent = chosen.tx ? `${chosen.tx.name}, ${sizeText(chosen.tx.bytes.length)}` : 'None: a new image';
    $('convert-button').disabled = running || !list || !hasProgram('koveta');
    $('convert-button').textContent = list && list.notAList ? 'Convert anyway' : 'Convert';
    if (!hasProgram('koveta')) $('convert-status').textContent = 'The converter is missing from this build of the page.';
  }

  // Old results and their downloads go as soon as the input changes.
  function clearResults() {
    for (const link of document.querySelectorAll('#convert-results a.button')) downloadLink(link, null);
    $('chip-downloads').textContent = '';
    $('run-end').textContent = '';
    $('run-end').className = 'run-end';
    $('listing').textContent = '';
    $('convert-channels').textContent = '';
    $('hex-rx').textContent = '';
    $('hex-tx').textContent = '';
    $('convert-results').hidden = true;
    lastRun = null;
    delete document.body.dataset.converted;
    delete document.body.dataset.state;
  }

  // A new channel list: from a file, the example, the editor or a fix.
  function setList(list, { fromEditor = false } = {}) {
    chosen.list = list;
    if (list) list.notAList = KovetaList.notAList(list.bytes || list.head);
    clearResults();
    if (!fromEditor) editor.load(list);
    updateConvertForm();
    if (list && list.notAList) {
      $('convert-status').textContent = `${list.name} is ${list.notAList}, not a channel list.` +
        (listSize(list) ? ' Convert anyway to see what the console program makes of it.' : ' Converting it gives images with no channel.');
    } else if (list && !fromEditor) {
      $('convert-status').textContent = `${list.name} is ready to convert.`;
    } else if (!list) {
      $('convert-status').textContent = 'Choose a channel list.';
    }
    editor.scheduleCheck();
  }

  function element(name, className, text) {
    const e = document.createElement(name);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // The run's outcome in one of three states: clean, converted with
  // warnings, stopped; the heading says what matters first.
  function runState(status, check, list) {
    if (status !== 0) return 'stopped';
    if (list.notAList || (check && (check.warnings.length || check.errors.length))) return 'warned';
    return 'clean';
  }

  // The button that rewrites an LF-only list with CR LF and converts again.
  function lineEndFix() {
    const fix = element('button', 'fix', 'Use CR LF line ends and convert again');
    fix.type = 'button';
    fix.id = 'fix-line-ends';
    fix.addEventListener('click', () => fixLineEnds().catch(showCrash('convert-status')));
    return fix;
  }

  function showRunEnd(run) {
    const { status, report, listed, listing, check, list, state } = run;
    const box = $('run-end');
    box.textContent = '';
    box.className = `run-end ${state}`;
    const title = element('h3', 'run-end-title');
    title.id = 'result-title';
    title.tabIndex = -1;
    box.append(title);
    const exit = element('p', 'exit-status', `Exit status ${status}`);
    const recordsNote = listed
      ? element('p', '', `Records written: ${listed[0]} to the receive image, ${listed[1]} to the transmit image.`) : null;
    if (state === 'stopped') {
      const cause = check && check.errors[0];
      title.textContent = cause
        ? `Stopped at ${KovetaList.findingPlace(cause).toLowerCase()}: ${KovetaList.findingText(cause)}`
        : `Stopped: ${report ? report.text : 'the run ended with an error'}`;
      box.append(element('p', '', 'The images hold only what was written before the stop: they are no finished result.'));
      // A list of LF lines longer than a line may be stops before the check can call it LF-only.
      if ((check && check.lfOnly) || KovetaList.lfOnly(list.bytes || list.head)) {
        box.append(element('p', '', 'This list has LF line ends: the converter ends a line only at CR LF, so its lines ran together into one, longer than a line may be.'));
        box.append(lineEndFix());
      }
      if (recordsNote) box.append(recordsNote);
      box.append(element('p', 'console-heading', 'What the console program prints:'));
      if (report) box.append(element('pre', 'report', report.text));
      box.append(exit);
      return;
    }
    const warnings = check ? [...check.errors, ...check.warnings] : [];
    if (list.notAList) {
      title.textContent = `${list.name} is ${list.notAList}, not a channel list`;
      box.append(element('p', '', 'The converter read it all the same; its images hold no channels you meant to write.'));
    } else if (check && check.lfOnly) {
      title.textContent = 'This list has LF line ends, so it reads as one channel';
      box.append(element('p', '', 'The converter ends a line only at CR LF. The list was saved with LF alone (as most editors on Linux, macOS, ChromeOS and phones save), so all its lines ran into the first.'));
      box.append(lineEndFix());
    } else if (warnings.length) {
      title.textContent = `Converted, with ${warnings.length} warning${warnings.length === 1 ? '' : 's'}`;
    } else {
      const channels = check && !check.partial ? check.channels : listed ? listed[0] : null;
      title.textContent = channels === 0
        ? 'Converted: the list holds no channel'
        : `Converted${channels !== null ? `: ${channels} channel${channels === 1 ? '' : 's'}` : ''}, no warnings`;
    }
    if (warnings.length) {
      const items = element('ul', 'run-warnings');
      for (const f of warnings.slice(0, 50)) items.append(element('li', '', `${KovetaList.findingPlace(f)}: ${KovetaList.findingText(f)}`));
      if (warnings.length > 50) items.append(element('li', '', `\u2026 and ${warnings.length - 50} more, beside their channels below`));
      box.append(items);
    }
    if (check && check.failed) box.append(element('p', 'check-failed', 'The check of the list failed: it gave no report the page could read.'));
    if (check && check.partial) box.append(element('p', '', `The check read the first ${check.partial.toLocaleString('en')} lines of this large list.`));
    const last = tailText(listing, 256).trimEnd().split('\r\n').pop().trim();
    box.append(exit, element('p', '', `Every line converted: ${last} record bytes placed in each image.`));
    if (recordsNote) box.append(recordsNote);
  }

  // The downloads of the run, marked for what they are.
  function showDownloads(run) {
    const { rx, tx, stdout, state, list } = run;
    const caveat = state === 'stopped' ? ' (stopped run: partly written)'
      : list.notAList ? ' (not made from a channel list)' : '';
    for (const [id, name, bytes] of [['download-rx', 'KOVETARX.BIN', rx], ['download-tx', 'KOVETATX.BIN', tx]]) {
      const link = $(id);
      downloadLink(link, bytes, 'application/octet-stream');
      link.textContent = `Download ${name}${caveat}`;
      link.classList.toggle('caution', caveat !== '');
    }
    downloadLink($('download-listing'), stdout, 'text/plain');
    const listLink = $('download-list');
    downloadLink(listLink, list.edited ? list.bytes : null, 'text/plain');
    listLink.hidden = !list.edited;
    listLink.textContent = list.fixed ? 'Download the fixed koveta.chn' : 'Download koveta.chn';
    showChipDownloads();
  }

  // With a chip chosen: each image padded with FF to its size, and as Intel HEX.
  function showChipDownloads() {
    const box = $('chip-downloads');
    for (const link of box.querySelectorAll('a')) downloadLink(link, null);
    box.textContent = '';
    const size = Number($('chip').value);
    if (!lastRun || !size) return;
    const chip = $('chip').selectedOptions[0].dataset.chip;
    if (lastRun.state === 'stopped' || lastRun.list.notAList) {
      box.append(hint(`No ${chip} images: ${lastRun.state === 'stopped' ? 'the run stopped' : 'no channel list made these images'}.`));
      return;
    }
    for (const [name, bytes] of [['KOVETARX', lastRun.rx], ['KOVETATX', lastRun.tx]]) {
      if (!bytes) continue;
      const image = KovetaList.padded(bytes, size);
      if (!image) {
        box.append(hint(`${name}.BIN has ${sizeText(bytes.length)}: it does not fit a ${chip}.`));
        continue;
      }
      const bin = element('a', 'button', `Download ${name}-${chip}.BIN`);
      bin.download = `${name}-${chip}.BIN`;
      downloadLink(bin, image, 'application/octet-stream');
      const hex = element('a', 'button quiet', `Download ${name}-${chip}.HEX`);
      hex.download = `${name}-${chip}.HEX`;
      downloadLink(hex, new TextEncoder().encode(KovetaList.intelHex(image)), 'text/plain');
      box.append(bin, hex);
    }
  }

  // The check of a large list takes memory of some twenty times its size:
  // above checkLimit, the page checks the lines in its first checkLimit bytes.
  const checkLimit = 2 * 1024 * 1024;
  function checkedPart(bytes, size = bytes.length) {
    if (size <= checkLimit) return bytes;
    let end = checkLimit;
    while (end > 1 && !(bytes[end - 2] === 0x0d && bytes[end - 1] === 0x0a)) end--;
    return bytes.subarray(0, end > 1 ? end : checkLimit);
  }

  // Lists above this size are converted only when the user says so.
  const askAbove = 8 * 1024 * 1024;
  let confirmedList = null;

  async function convert() {
    if (running || !chosen.list) return;
    const list = chosen.list;
    if (listSize(list) > askAbove && confirmedList !== list) {
      const lines = list.bytes ? countLines(list.bytes) : list.lines;
      $('size-question').textContent = `${list.name} is ${(listSize(list) / 1048576).toFixed(1)} MB, ${lines.toLocaleString('en')} lines. ` +
        'Converting it takes a while and a few hundred megabytes of memory; the page stays usable and you can cancel.';
      $('size-confirm').hidden = false;
      $('size-yes').focus();
      return;
    }
    $('size-confirm').hidden = true;
    running = true;
    updateConvertForm();
    $('cancel-button').hidden = false;
    try {
      await convertNow();
    } catch (error) {
      if (!(error instanceof Cancelled)) throw error;
      clearResults();
      $('convert-status').textContent = 'Cancelled: nothing was converted.';
    } finally {
      running = false;
      $('cancel-button').hidden = true;
      $('convert-progress').hidden = true;
      updateConvertForm();
    }
  }

  const countLines = (bytes) => KovetaList.countLines(bytes);

  // Progress from the receive image's growth: a record of 8 bytes a line.
  function showProgress(lines, startBytes) {
    const bar = $('convert-progress');
    bar.hidden = false;
    bar.removeAttribute('value');
    return (p) => {
      const size = Object.entries(p.files || {}).find(([name]) => name.toLowerCase() === 'kovetarx.bin');
      const written = Math.max(0, (size ? size[1] : 0) - startBytes);
      if (lines > 0 && startBytes === 0) {
        const done = Math.min(lines, Math.floor(written / 8));
        bar.max = lines;
        bar.value = done;
        $('convert-status').textContent = `Converting… ${done.toLocaleString('en')} of ${lines.toLocaleString('en')} lines.`;
      } else {
        $('convert-status').textContent = `Converting… ${(p.stdout / 1048576).toFixed(1)} MB of listing so far.`;
      }
    };
  }

  // A listing above this size: the worker is let go after the run and after the check.
  const retireAbove = 16 * 1024 * 1024;

  async function convertNow() {
    const list = chosen.list;
    clearResults();
    // A list from a file goes to the worker as the File, which the worker
    // reads as the converter does: no second copy of a large list.
    const fromFile = list.file && list.file.size === listSize(list) && hasWorker();
    const inputs = async (useFile) => {
      const made = new Map([['koveta.chn', useFile ? list.file : list.bytes ? list.bytes.slice() : await listBytes(list)]]);
      if (chosen.rx) made.set('kovetarx.bin', chosen.rx.bytes.slice());
      if (chosen.tx) made.set('kovetatx.bin', chosen.tx.bytes.slice());
      return made;
    };
    let files = await inputs(fromFile);
    $('convert-status').textContent = 'Converting…';
    await painted();
    const lines = list.bytes ? countLines(list.bytes) : list.lines;
    const progress = showProgress(lines, chosen.rx ? chosen.rx.bytes.length : 0);
    const summary = { head: listingHead, tail: listingTail };
    let result;
    try {
      result = await runOffThread('koveta', [], files, progress, summary);
    } catch (error) {
      // The File could not be read again (changed since it was chosen): the
      // bytes read then; a large list, whose bytes the page did not keep, is
      // to be chosen again.
      if (!fromFile || error instanceof Cancelled) throw error;
      if (!list.bytes) {
        clearResults();
        // Emptied, so that choosing the same file again is a change.
        $('list-file').value = '';
        $('convert-status').textContent = `${list.name} could not be read again (changed since it was chosen?): choose it again.`;
        return;
      }
      files = await inputs(false);
      result = await runOffThread('koveta', [], files, progress, summary);
    }
    if (result.summary && result.summary.length > retireAbove) retireWorker();
    if (chosen.list !== list) return;
    // The list came back unchanged: the page keeps its own.
    files.delete('koveta.chn');
    $('convert-status').textContent = 'Checking the list…';
    const checked = list.bytes ? checkedPart(list.bytes) : list.head;
    const checkObject = await checkReport(checked, runOffThread);
    if (result.summary && result.summary.length > retireAbove) retireWorker();
    if (checkObject && checked.length < listSize(list)) checkObject.partial = checkObject.channels;
    const check = checkObject ? KovetaList.readCheck(checkObject) : null;
    const listing = result.stdout;
    const report = result.status === 0 ? null : errorReport(listing);
    const listed = result.summary ? result.summary.listed : KovetaList.recordsListed(listing);
    const rx = findFile(files, 'kovetarx.bin');
    const tx = findFile(files, 'kovetatx.bin');
    const state = runState(result.status, check, list);
    const whole = result.summary ? result.summary.blob : result.stdout;
    const run = { status: result.status, report, listed, listing, check, list, state, rx, tx, stdout: whole };
    if (chosen.list !== list) return;
    lastRun = run;

    showRunEnd(run);
    showListing(listing, report, result.summary && result.summary.lines);
    showDownloads(run);
    showHex($('hex-rx'), rx, listed[0]);
    showHex($('hex-tx'), tx, listed[1]);
    await showConvertChannels(files, result.status, check ? check.findings : []);
    $('convert-results').hidden = false;
    $('convert-status').textContent = state === 'stopped'
      ? `Stopped with exit status ${result.status}${report ? `: ${report.text}` : ''}.`
      : `Converted ${list.name}: exit status ${result.status}${state === 'warned' ? ', with warnings' : ''}.`;
    document.body.dataset.state = state;
    document.body.dataset.converted = String(result.status);
    const title = $('result-title');
    title.focus({ preventScroll: true });
    title.scrollIntoView({ block: 'start' });
  }

  // The LF-only list rewritten with CR LF in the page, and converted again.
  async function fixLineEnds() {
    const list = chosen.list;
    if (!list) return;
    const name = list.name.replace(/( \(.*\))?$/, ' (CR LF line ends)');
    const bytes = KovetaList.withCrLf(await listBytes(list));
    if (chosen.list !== list) return;
    setList({ name, bytes, edited: true, fixed: true });
    await convert();
  }

  // The channel table and the band chart of the images just written, with
  // the check's warnings of the list beside their channels.
  async function showConvertChannels(files, status, findings) {
    const box = $('convert-channels');
    box.textContent = '';
    if (!hasProgram('koveta-tools')) {
      box.append(hint('The channel table needs the decoder, which this build of the page does not include.'));
      return;
    }
    markListing(findings);
    // Copies for the decoder only where it runs: not of a large list's images.
    const images = new Map();
    for (const name of ['KOVETARX.BIN', 'KOVETATX.BIN']) {
      const bytes = findFile(files, name.toLowerCase());
      if (bytes) images.set(name, bytes);
    }
    if (images.size === 2 && images.get('KOVETARX.BIN').length > 8 * tableChannelLimit) {
      box.append(hint(`The channel table and the band chart are shown for lists of up to ${tableChannelLimit.toLocaleString('en')} channels; the images and the listing are complete.`));
      showFindings(box, findings, 0);
      return;
    }
    if (images.size < 2) {
      box.append(hint('No channels: the run stopped before both images existed.'));
      showFindings(box, findings, 0);
      return;
    }
    for (const [name, bytes] of images) images.set(name, bytes.slice());
    const decoded = await decodeImages(images, ['KOVETARX.BIN', 'KOVETATX.BIN']);
    if (!decoded.report) {
      box.append(hint(`No channel table: ${decoded.errors.replace(/^koveta-decode: /, '').split('; ')[0].trim()}.`));
      showFindings(box, findings, 0);
      return;
    }
    showChannels(box, decoded.report, findings);
    if (status !== 0) box.prepend(hint('The images hold the channels converted before the run stopped.'));
  }

  // Each finding of the check beside the first listing line of its channel:
  // after the empty first line, every channel has four.
  function markListing(findings) {
    const lines = new Map();
    for (const span of $('listing').querySelectorAll('.line')) lines.set(Number(span.dataset.index), span);
    const last = Math.max(0, ...lines.keys());
    for (const f of findings) {
      if (f.line < 1) continue;
      const line = lines.get(Math.min(1 + 4 * (f.line - 1), last));
      if (!line) continue;
      const note = document.createElement('span');
      note.className = 'warning';
      note.textContent = `  \u2190 line ${f.line}, column ${f.column}: ${KovetaList.findingText(f)}`;
      line.append(note);
    }
  }

  function hint(text) {
    const p = document.createElement('p');
    p.className = 'hint';
    p.textContent = text;
    return p;
  }

  // koveta-decode --json on the images; with --chn, the channel list too.
  async function decodeImages(images, args, withList) {
    const files = new Map(images);
    const result = await runProgram('koveta-tools', ['decode', '--json', ...args], files);
    const text = consoleText(result.stdout);
    const decoded = { status: result.status, report: null, list: null, errors: consoleText(result.stderr) };
    if (text.trim().startsWith('{')) decoded.report = JSON.parse(text);
    if (withList && decoded.report) {
      const listed = new Map(images);
      const made = await runProgram('koveta-tools', ['decode', '--chn', '-o', 'koveta.chn', ...args], listed);
      if (made.status !== 2) decoded.list = listed.get('koveta.chn') || null;
    }
    return decoded;
  }

  function offRaster(lineFindings, side) {
    return lineFindings.some((f) => f.kind === 'off-raster' && f.side === side);
  }

  // The findings of each line: line -> [finding].
  function byLine(findings) {
    const lines = new Map();
    for (const f of findings) {
      if (!lines.has(f.line)) lines.set(f.line, []);
      lines.get(f.line).push(f);
    }
    return lines;
  }

  function showFindings(box, findings, channels) {
    const general = findings.filter((f) => f.line === 0 || f.line > channels);
    if (general.length === 0) return;
    const list = document.createElement('ul');
    list.className = 'findings';
    for (const f of general) {
      const item = document.createElement('li');
      item.className = 'warning-text';
      item.textContent = f.line ? `line ${f.line}, column ${f.column}: ${KovetaList.findingText(f)}` : KovetaList.findingText(f);
      list.append(item);
    }
    box.prepend(list);
  }

  const khz = (value) => (value === null || value === undefined ? '' : String(value));

  const tableRows = 2000;
  const tableChannelLimit = 20000;
  const chartRows = 300;

  function showChannels(box, report, findings) {
    const channels = (report && report.channels) || [];
    const sides = ['receive', 'transmit'].filter((side) => report && report[side]);
    const perLine = byLine(findings);
    const rows = channels.map((c) => ({
      channel: c.channel,
      receive: c.receive && c.receive.frequencyKhz,
      transmit: c.transmit && c.transmit.frequencyKhz,
      offReceive: offRaster(perLine.get(c.channel) || [], 'receive'),
      offTransmit: offRaster(perLine.get(c.channel) || [], 'transmit'),
    }));
    if (rows.length === 0) {
      box.append(hint('The images hold no channel.'));
      showFindings(box, findings, 0);
      return;
    }
    box.append(bandChart(rows.slice(0, chartRows), sides, rows.length));

    const table = document.createElement('table');
    const caption = document.createElement('caption');
    caption.textContent = `${channels.length} channel${channels.length === 1 ? '' : 's'}` +
      (report && report.findings ? ': the decoder found something to look at, see the notes' : '');
    table.append(caption);
    const head = table.createTHead().insertRow();
    const columns = ['Channel'];
    for (const side of sides) columns.push(`${side === 'receive' ? 'Receive' : 'Transmit'} kHz`, 'Coarse', 'Fine');
    if (sides.length === 2) columns.push('Split kHz');
    columns.push('Notes');
    for (const name of columns) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = name;
      if (name === 'Notes') th.className = 'text';
      head.append(th);
    }
    const body = table.createTBody();
    for (const c of channels.slice(0, tableRows)) {
      const row = body.insertRow();
      const notes = [];
      const cell = (text, className) => {
        const td = row.insertCell();
        td.textContent = text;
        if (className) td.className = className;
        td.dataset.label = columns[td.cellIndex];
        if (text === '') td.classList.add('blank');
        return td;
      };
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = String(c.channel);
      row.append(th);
      for (const side of sides) {
        const record = c[side];
        cell(record ? khz(record.frequencyKhz) : '');
        cell(record ? khz(record.coarse) : '');
        cell(record ? khz(record.fine) : '');
        if (record && record.fault) notes.push(`${side}: ${record.fault}`);
      }
      if (sides.length === 2) cell(khz(c.splitKhz));
      for (const f of perLine.get(c.channel) || []) notes.push(`column ${f.column}: ${KovetaList.findingText(f)}`);
      const td = cell(notes.join('; '), 'text warning-text');
      if (notes.length) row.classList.add('flagged');
      td.dataset.warnings = String(notes.length);
    }
    if (channels.length > tableRows) {
      const more = body.insertRow().insertCell();
      more.colSpan = columns.length;
      more.className = 'text';
      more.textContent = `\u2026 ${channels.length - tableRows} channels more`;
    }
    const scroller = document.createElement('div');
    scroller.className = 'table-scroll';
    scroller.tabIndex = 0;
    scroller.setAttribute('aria-label', 'Channel table');
    scroller.append(table);
    box.append(scroller);
    for (const side of sides) box.append(hint(`${report[side].file}: ${report[side].ending}.`));
    showFindings(box, findings, channels.length);
  }

  // ---- The band chart ---------------------------------------------------

  const svgNs = 'http://www.w3.org/2000/svg';

  function svg(name, attributes, text) {
    const element = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
    if (text !== undefined) element.textContent = text;
    return element;
  }

  // The frequencies in bands: a new band wherever the gap exceeds 20 MHz,
  // so that 2 m and 70 cm each get room of their own.
  function bandsOf(values) {
    const sorted = [...new Set(values)].sort((a, b) => a - b);
    const bands = [];
    for (const v of sorted) {
      const last = bands[bands.length - 1];
      if (last && v - last.high <= 20000) last.high = v;
      else bands.push({ low: v, high: v });
    }
    for (const band of bands) {
      const pad = Math.max(50, (band.high - band.low) * 0.05);
      band.low -= pad;
      band.high += pad;
    }
    return bands;
  }

  // Receive and transmit of each channel on a frequency axis, one row per
  // channel: receive a ring, transmit a square, off-raster ones ringed in red.
  function bandChart(rows, sides, total) {
    const values = [];
    for (const r of rows) for (const side of sides) if (typeof r[side] === 'number') values.push(r[side]);
    const figure = document.createElement('figure');
    figure.className = 'band-chart';
    if (values.length === 0) return figure;
    const bands = bandsOf(values);
    const width = 720;
    const left = 30;
    const gap = 24;
    const lane = 10;
    const top = 10;
    const axisY = top + rows.length * lane + 4;
    const height = axisY + 36;
    const usable = width - left - 8 - gap * (bands.length - 1);
    // Each band its own axis of the same width.
    let x = left;
    for (const band of bands) {
      band.x = x;
      band.width = usable / bands.length;
      x += band.width + gap;
    }
    const bandOf = (v) => bands.find((b) => v >= b.low && v <= b.high);
    const scale = (v) => {
      const band = bandOf(v);
      return band.x + ((v - band.low) / (band.high - band.low)) * band.width;
    };
    const chart = svg('svg', { viewBox: `0 0 ${x - gap + 8} ${height}`, class: 'chart', role: 'img',
      'aria-labelledby': 'band-chart-title' });
    chart.append(svg('title', { id: 'band-chart-title' },
      `Band chart: receive and transmit frequency of ${rows.length} channels`));
    for (const band of bands) {
      chart.append(svg('line', { x1: band.x, x2: band.x + band.width, y1: axisY, y2: axisY, class: 'axis' }));
      // A tick every MHz (every 100 kHz on a band narrower than 2 MHz),
      // labelled as often as the labels have room.
      const step = band.high - band.low >= 2000 ? 1000 : 100;
      const values = [];
      for (let v = Math.ceil(band.low / step) * step; v <= band.high; v += step) values.push(v);
      const pitch = values.length > 1 ? (band.width * step) / (band.high - band.low) : band.width;
      const every = Math.max(1, Math.ceil(30 / pitch));
      values.forEach((v, i) => {
        const at = scale(v);
        chart.append(svg('line', { x1: at, x2: at, y1: axisY, y2: axisY + (i % every ? 3 : 5), class: 'axis' }));
        if (i % every === 0) {
          chart.append(svg('text', { x: at, y: axisY + 15, 'text-anchor': 'middle', class: 'tick' },
            step === 1000 ? String(v / 1000) : (v / 1000).toFixed(1)));
        }
      });
    }
    chart.append(svg('text', { x: (x - gap) / 2 + left / 2, y: axisY + 31, 'text-anchor': 'middle', class: 'tick' }, 'frequency, MHz'));
    rows.forEach((r, i) => {
      const y = top + i * lane + lane / 2;
      chart.append(svg('text', { x: left - 6, y: y + 3.5, 'text-anchor': 'end', class: 'tick' }, r.channel));
      const rx = typeof r.receive === 'number' ? scale(r.receive) : null;
      const tx = typeof r.transmit === 'number' ? scale(r.transmit) : null;
      if (rx !== null && tx !== null && bandOf(r.receive) === bandOf(r.transmit) && Math.abs(rx - tx) > 1) {
        chart.append(svg('line', { x1: rx, x2: tx, y1: y, y2: y, class: 'split' }));
      }
      for (const [side, at, off] of [['transmit', tx, r.offTransmit], ['receive', rx, r.offReceive]]) {
        if (at === null) continue;
        const mark = side === 'receive'
          ? svg('circle', { cx: at, cy: y, r: 4, class: 'rx-mark' })
          : svg('rect', { x: at - 2.5, y: y - 2.5, width: 5, height: 5, class: 'tx-mark' });
        mark.append(svg('title', {}, `Channel ${r.channel} ${side} ${r[side]} kHz${off ? ', off the 12.5 kHz raster' : ''}`));
        chart.append(mark);
        if (off) chart.append(svg('circle', { cx: at, cy: y, r: 6.5, class: 'off-mark', 'data-off': side }));
      }
    });
    const caption = document.createElement('figcaption');
    caption.className = 'legend';
    caption.innerHTML = '<span><span class="swatch rx"></span>receive</span><span><span class="swatch tx"></span>transmit</span>' +
      '<span><span class="swatch off"></span>off the 12.5 kHz raster</span><span>one row per channel; the table below has the numbers</span>';
    if (total > rows.length) caption.append(Object.assign(document.createElement('span'), { textContent: `the first ${rows.length} of ${total} channels` }));
    figure.append(chart, caption);
    return figure;
  }

  // ---- The editor -----------------------------------------------------------
  // A grid of channels and the list as text, each written from the other:
  // typing in the grid writes the text; typing in the text (or pasting a
  // list) fills the grid. A list from a file stays the file's bytes until
  // it is edited.

  const liveCheckLimit = 256 * 1024;
  // Lists up to this size are shown in the grid and the text view (some 10,000 lines).
  const editLimit = 200 * 1024;
  const columns = ['receive', 'transmit', 'name'];
  const columnNames = { receive: 'Receive MHz', transmit: 'Transmit MHz or shift', name: 'Name' };

  const editor = {
    rows: [{ receive: '', transmit: '', name: '' }],
    rowOfLine: [],
    timer: 0,
    checked: 0,

    body() { return $('grid-body'); },

    render(focus) {
      const body = this.body();
      body.textContent = '';
      this.rows.forEach((row, index) => {
        const tr = body.insertRow();
        const th = element('th', '', String(index + 1));
        th.scope = 'row';
        tr.append(th);
        for (const column of columns) {
          const td = tr.insertCell();
          const input = element('input', `cell ${column}`);
          input.type = 'text';
          input.value = row[column];
          input.dataset.row = String(index);
          input.dataset.column = column;
          input.setAttribute('aria-label', `${columnNames[column]}, line ${index + 1}`);
          input.autocomplete = 'off';
          input.spellcheck = false;
          if (column !== 'name') input.inputMode = 'decimal';
          td.append(input);
        }
        const actions = tr.insertCell();
        const remove = element('button', 'quiet small', '\u2715');
        remove.title = `Delete line ${index + 1}`;
        remove.type = 'button';
        remove.dataset.row = String(index);
        remove.setAttribute('aria-label', `Delete line ${index + 1}`);
        actions.append(remove);
      });
      if (focus) this.focusCell(focus.row, focus.column);
    },

    focusCell(row, column) {
      const input = this.body().querySelector(`input[data-row="${row}"][data-column="${column}"]`);
      if (input) input.focus();
    },

    // The grid changed: its list into the text view and the converter's input.
    fromGrid() {
      const written = KovetaList.gridList(this.rows);
      $('list-text').value = written.text.replace(/\r\n/g, '\n');
      this.rowOfLine = written.rowOfLine;
      this.problems = written.problems;
      setList({ name: 'koveta.chn (typed)', bytes: textBytes(written.text), edited: true }, { fromEditor: true });
      this.mark(null);
    },

    // The text view changed: the grid from it, the text as the list with CR LF.
    fromText() {
      const text = $('list-text').value.replace(/\r\n|\r/g, '\n');
      this.rows = KovetaList.listRows(text);
      if (this.rows.length === 0) this.rows.push({ receive: '', transmit: '', name: '' });
      this.rowOfLine = this.rows.map((_, i) => i);
      this.problems = [];
      this.render();
      const bytes = textBytes(text.replace(/\n/g, '\r\n'));
      setList(bytes.length ? { name: 'koveta.chn (edited)', bytes, edited: true } : null, { fromEditor: true });
    },

    // A list from a file or the example: shown as it is, its bytes kept.
    // A large list is converted as it is, not shown for editing.
    load(list) {
      const tooLarge = list && listSize(list) > editLimit;
      const text = list && !list.notAList && !tooLarge ? consoleText(list.bytes) : '';
      $('list-text').value = text.replace(/\r\n|\r/g, '\n');
      this.rows = KovetaList.listRows(text);
      if (this.rows.length === 0) this.rows.push({ receive: '', transmit: '', name: '' });
      this.rowOfLine = this.rows.map((_, i) => i);
      this.problems = [];
      this.render();
      $('list-text-note').textContent = list && list.notAList
        ? `${list.name} is ${list.notAList}: it is not shown here.`
        : tooLarge
          ? `${list.name} is larger than ${editLimit / 1024} KB: it is converted as it is, not shown here for editing.`
          : 'Edit here or in the grid, or paste a whole list.';
    },

    clear() {
      this.rows = [{ receive: '', transmit: '', name: '' }];
      this.rowOfLine = [];
      this.problems = [];
      $('list-text').value = '';
      this.render();
      this.mark(null);
    },

    scheduleCheck() {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.check().catch(showCrash('convert-status')), 250);
    },

    async check() {
      const list = chosen.list;
      const serial = ++this.checked;
      if (!list || list.notAList || listSize(list) > liveCheckLimit || !hasProgram('koveta-tools')) {
        this.mark(null);
        return;
      }
      // A list not kept as bytes: its checked part is all of it below checkLimit.
      const report = await checkReport(list.bytes || list.head);
      if (serial !== this.checked || chosen.list !== list) return;
      this.mark(KovetaList.readCheck(report));
    },

    // The grid's own problems and the check's findings on their cells, and
    // listed under the editor.
    mark(check) {
      for (const input of this.body().querySelectorAll('input')) {
        input.removeAttribute('aria-invalid');
        input.classList.remove('flag-error', 'flag-warning');
        input.removeAttribute('title');
      }
      const box = $('check-live');
      box.textContent = '';
      const items = [];
      const flag = (rowIndex, side, severity, text) => {
        const targets = side ? [side] : ['receive', 'transmit'];
        for (const column of targets) {
          const input = this.body().querySelector(`input[data-row="${rowIndex}"][data-column="${column}"]`);
          if (!input) continue;
          input.classList.add(severity === 'error' ? 'flag-error' : 'flag-warning');
          input.setAttribute('aria-invalid', 'true');
          input.title = input.title ? `${input.title}; ${text}` : text;
        }
      };
      for (const p of this.problems || []) {
        flag(p.row, p.side, 'error', p.message);
        items.push({ row: p.row, side: p.side, severity: 'error', text: `Line ${p.row + 1}, ${p.side}: ${p.message}` });
      }
      if (check) {
        for (const f of check.findings) {
          if (f.severity === 'note') continue;
          const rowIndex = f.line >= 1 ? this.rowOfLine[f.line - 1] : undefined;
          if (rowIndex !== undefined) flag(rowIndex, f.side, f.severity, KovetaList.findingText(f));
          items.push({ row: rowIndex, side: f.side, severity: f.severity, text: `${KovetaList.findingPlace(f)}: ${KovetaList.findingText(f)}` });
        }
      }
      document.body.dataset.checked = String(items.length);
      if (!chosen.list) return;
      if (check && check.failed) box.append(element('p', 'check-failed', 'The check failed: it gave no report the page could read.'));
      if (items.length === 0) {
        if (check && !check.failed) box.append(element('p', 'check-clean', 'The check finds nothing to warn about.'));
        return;
      }
      box.append(element('p', 'check-title', `The check finds ${items.length} thing${items.length === 1 ? '' : 's'} to look at:`));
      const list = element('ul', 'check-findings');
      for (const item of items.slice(0, 20)) {
        const li = element('li', item.severity === 'error' ? 'finding-error' : 'finding-warning');
        if (item.row !== undefined) {
          const go = element('button', 'link', item.text);
          go.type = 'button';
          go.addEventListener('click', () => this.focusCell(item.row, item.side || 'receive'));
          li.append(go);
        } else {
          li.textContent = item.text;
        }
        list.append(li);
      }
      if (items.length > 20) list.append(element('li', '', `\u2026 and ${items.length - 20} more`));
      box.append(list);
    },

    addRow(at) {
      this.rows.splice(at, 0, { receive: '', transmit: '', name: '' });
      this.render({ row: at, column: 'receive' });
      this.fromGrid();
    },

    deleteRow(at, column) {
      this.rows.splice(at, 1);
      if (this.rows.length === 0) this.rows.push({ receive: '', transmit: '', name: '' });
      this.render({ row: Math.min(at, this.rows.length - 1), column });
      this.fromGrid();
    },

    moveRow(at, by, column) {
      const to = at + by;
      if (to < 0 || to >= this.rows.length) return;
      const [row] = this.rows.splice(at, 1);
      this.rows.splice(to, 0, row);
      this.render({ row: to, column });
      this.fromGrid();
    },

    wire() {
      const body = this.body();
      body.addEventListener('input', (event) => {
        const input = event.target;
        if (!input.dataset.column) return;
        this.rows[Number(input.dataset.row)][input.dataset.column] = input.value;
        this.fromGrid();
      });
      body.addEventListener('keydown', (event) => {
        const input = event.target;
        if (!input.dataset || !input.dataset.column) return;
        const row = Number(input.dataset.row);
        const column = input.dataset.column;
        if (event.key === 'Enter') {
          event.preventDefault();
          if (row + 1 < this.rows.length) this.focusCell(row + 1, 'receive');
          else this.addRow(row + 1);
        } else if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && event.altKey) {
          event.preventDefault();
          this.moveRow(row, event.key === 'ArrowUp' ? -1 : 1, column);
        } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
          event.preventDefault();
          this.focusCell(row + (event.key === 'ArrowUp' ? -1 : 1), column);
        } else if (event.key === 'Delete' && event.ctrlKey) {
          event.preventDefault();
          this.deleteRow(row, column);
        }
      });
      body.addEventListener('click', (event) => {
        const button = event.target.closest('button');
        if (button) this.deleteRow(Number(button.dataset.row), 'receive');
      });
      // A whole list pasted into a cell goes into the text view.
      body.addEventListener('paste', (event) => {
        const text = event.clipboardData && event.clipboardData.getData('text');
        if (!text || !/[\r\n]/.test(text.replace(/[\r\n]+$/, ''))) return;
        event.preventDefault();
        $('list-text').value = text;
        this.fromText();
      });
      $('list-text').addEventListener('input', () => this.fromText());
      $('add-row').addEventListener('click', () => this.addRow(this.rows.length));
      this.render();
    },
  };

  // The editor's text as bytes: every character up to U+00FF one byte (as
  // the list is shown), others in UTF-8.
  function textBytes(text) {
    const out = [];
    const encoder = new TextEncoder();
    for (const c of text) {
      const code = c.codePointAt(0);
      if (code < 0x100) out.push(code);
      else out.push(...encoder.encode(c));
    }
    return Uint8Array.from(out);
  }

  // ---- Verify -------------------------------------------------------------

  const dumps = { rx: null, tx: null };

  function updateVerifyForm() {
    $('verify-rx-note').textContent = dumps.rx ? `${dumps.rx.name}, ${sizeText(dumps.rx.bytes.length)}` : 'No file chosen';
    $('verify-tx-note').textContent = dumps.tx ? `${dumps.tx.name}, ${sizeText(dumps.tx.bytes.length)}` : 'No file chosen';
    $('verify-button').disabled = !dumps.rx && !dumps.tx;
    $('verify-result').textContent = '';
    delete document.body.dataset.verified;
  }

  // Where in the image an offset is, in the words of a channel list.
  function placeOf(offset, records) {
    if (offset < 8 * records) return `channel ${Math.floor(offset / 8) + 1}`;
    if (offset < 8 * records + 3) return 'the end mark after the last channel';
    return 'what follows the end mark';
  }

  function verifyText(name, image, dump, records) {
    const v = KovetaList.verifyDump(image, dump.bytes);
    const at = (offset) => `byte ${offset} (0x${offset.toString(16).toUpperCase()})`;
    if (v.result === 'verified') {
      return { ok: true, text: `${name}: verified${v.padding ? `, the image and then ${sizeText(v.padding)} of FF` : ''}.` };
    }
    if (v.result === 'short') return { ok: false, text: `${name}: the dump ends at ${at(v.offset)}, in ${placeOf(v.offset, records)}: it is shorter than the image.` };
    if (v.result === 'odd-size') return { ok: false, text: `${name}: the image matches, but the dump has ${sizeText(dump.bytes.length)}, no chip's size.` };
    if (v.offset >= image.length) return { ok: false, text: `${name}: the image matches, but ${at(v.offset)} after it is 0x${hex2(dump.bytes[v.offset])}, not FF.` };
    return { ok: false, text: `${name}: differs first in ${placeOf(v.offset, records)}, at ${at(v.offset)}: 0x${hex2(dump.bytes[v.offset])} where the image has 0x${hex2(image[v.offset])}.` };
  }

  function verify() {
    const box = $('verify-result');
    box.textContent = '';
    if (!lastRun || lastRun.state === 'stopped') {
      box.append(element('p', 'verify-bad', lastRun ? 'The last run stopped: its images are no result to verify against. Convert a list that converts.' : 'Convert the list first: the dumps are compared with the images it makes.'));
      document.body.dataset.verified = 'none';
      return;
    }
    let all = true;
    for (const [side, name, image, records] of [['rx', 'Receive chip', lastRun.rx, lastRun.listed[0]], ['tx', 'Transmit chip', lastRun.tx, lastRun.listed[1]]]) {
      if (!dumps[side] || !image) continue;
      const { ok, text } = verifyText(name, image, dumps[side], records);
      all = all && ok;
      box.append(element('p', ok ? 'verify-ok' : 'verify-bad', text));
    }
    document.body.dataset.verified = all ? 'yes' : 'no';
  }

  // ---- Decode ---------------------------------------------------------------

  const decodeChosen = { rx: null, tx: null };

  function updateDecodeForm() {
    $('decode-rx-note').textContent = decodeChosen.rx ? `${decodeChosen.rx.name}, ${sizeText(decodeChosen.rx.bytes.length)}` : 'No file chosen';
    $('decode-tx-note').textContent = decodeChosen.tx ? `${decodeChosen.tx.name}, ${sizeText(decodeChosen.tx.bytes.length)}` : 'No file chosen';
    $('decode-button').disabled = !decodeChosen.rx || !hasProgram('koveta-tools');
    if (!hasProgram('koveta-tools')) $('decode-status').textContent = 'The decoder is missing from this build of the page.';
  }

  async function decode() {
    $('decode-status').textContent = 'Decoding…';
    await painted();
    const images = new Map([['receive.bin', decodeChosen.rx.bytes.slice()]]);
    const args = decodeChosen.tx ? ['receive.bin', 'transmit.bin'] : ['--rx', 'receive.bin'];
    if (decodeChosen.tx) images.set('transmit.bin', decodeChosen.tx.bytes.slice());
    const decoded = await decodeImages(images, args, true);
    const box = $('decode-channels');
    box.textContent = '';
    if (decoded.report) {
      for (const side of ['receive', 'transmit']) {
        if (decoded.report[side]) decoded.report[side].file = side === 'receive' ? decodeChosen.rx.name : decodeChosen.tx.name;
      }
      showChannels(box, decoded.report, []);
    }
    if (decoded.errors) box.prepend(hint(decoded.errors.trim()));
    downloadLink($('download-chn'), decoded.list, 'text/plain');
    $('decode-results').hidden = false;
    const count = decoded.report ? decoded.report.channels.length : 0;
    $('decode-status').textContent = decoded.report
      ? `Decoded ${decodeChosen.rx.name}${decodeChosen.tx ? ` and ${decodeChosen.tx.name}` : ''}: ${count} channel${count === 1 ? '' : 's'}${decoded.report.findings ? ', with notes' : ''}.`
      : 'The images could not be decoded.';
    document.body.dataset.decoded = String(decoded.status);
  }

  // ---- Wiring ---------------------------------------------------------------

  function onFile(input, assign, read = readFile) {
    input.addEventListener('change', async () => {
      assign(input.files.length ? await read(input.files[0]) : null);
    });
  }

  // Dropped files go where their names say: the receive or transmit image,
  // else the channel list (or, when decoding, the receive image or dump).
  function sideOf(name) {
    const lower = name.toLowerCase();
    if (/rx[^/]*\.bin$|receive/.test(lower)) return 'rx';
    if (/tx[^/]*\.bin$|transmit/.test(lower)) return 'tx';
    return lower.endsWith('.bin') ? 'bin' : 'list';
  }

  function onDrop(zone, take, readAs = () => readFile) {
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', async (event) => {
      event.preventDefault();
      zone.classList.remove('dragging');
      for (const file of event.dataTransfer.files) take(sideOf(file.name), await readAs(sideOf(file.name))(file));
    });
  }

  // A CHIRP CSV export as a channel list, through `koveta-tools import`:
  // {list: Uint8Array, messages} or {list: null, messages} when it could not.
  async function importChirpCsv(text) {
    if (!hasProgram('koveta-tools')) return { list: null, messages: 'this build of the page has no tools' };
    const files = new Map([['import.csv', new TextEncoder().encode(text)]]);
    const result = await runProgram('koveta-tools', ['import', 'import.csv', '-o', 'koveta.chn'], files);
    const messages = consoleText(result.stderr).trim();
    const list = result.status !== 2 ? files.get('koveta.chn') || null : null;
    return { list, messages, status: result.status };
  }

  const isCsv = (file) => /\.csv$/i.test(file.name) || /^\s*"?Location"?,/.test(consoleText((file.bytes || file.head).subarray(0, 64)));

  // A chosen or dropped list: a CHIRP CSV is imported first.
  async function takeList(file) {
    if (!file) {
      setList(null);
      return;
    }
    if (!isCsv(file)) {
      setList(file);
      return;
    }
    const imported = await importChirpCsv(new TextDecoder().decode(await listBytes(file)));
    if (!imported.list) {
      setList(null);
      $('convert-status').textContent = `${file.name} could not be imported as a CHIRP CSV export: ${imported.messages || 'no list came of it'}.`;
      return;
    }
    setList({ name: `koveta.chn (from ${file.name})`, bytes: imported.list, edited: true });
    $('convert-status').textContent = `Imported ${file.name}${imported.messages ? `: ${imported.messages}` : ''}.`;
  }

  function start() {
    if (programs && programs.version) $('version').textContent = programs.version;
    for (const [name, size] of KovetaList.chips) {
      const option = element('option', '', `${name} (${size / 1024} KiB)`);
      option.value = String(size);
      option.dataset.chip = name;
      $('chip').append(option);
    }
    $('chip').addEventListener('change', showChipDownloads);
    editor.wire();
    onFile($('list-file'), (f) => takeList(f).catch(showCrash('convert-status')), readList);
    onFile($('rx-file'), (f) => { chosen.rx = f; clearResults(); updateConvertForm(); });
    onFile($('tx-file'), (f) => { chosen.tx = f; clearResults(); updateConvertForm(); });
    onDrop($('convert-form'), (side, f) => {
      if (side === 'rx' || side === 'tx') {
        chosen[side] = f;
        clearResults();
        updateConvertForm();
      } else {
        takeList(f).catch(showCrash('convert-status'));
      }
    }, (side) => (side === 'rx' || side === 'tx' ? readFile : readList));
    $('example-button').addEventListener('click', () => {
      setList({ name: 'koveta.chn (example)', bytes: base64Bytes(programs.example) });
      $('convert-status').textContent = 'The example list is ready: 44 channels on 2 m and 70 cm.';
      $('convert-button').focus();
    });
    $('clear-button').addEventListener('click', () => {
      chosen.rx = chosen.tx = null;
      $('convert-form').reset();
      editor.clear();
      setList(null);
    });
    $('convert-form').addEventListener('submit', (event) => {
      event.preventDefault();
      convert().catch(showCrash('convert-status'));
    });
    $('cancel-button').addEventListener('click', () => stopWorker(new Cancelled('cancelled')));
    $('size-yes').addEventListener('click', () => {
      confirmedList = chosen.list;
      convert().catch(showCrash('convert-status'));
    });
    $('size-no').addEventListener('click', () => {
      $('size-confirm').hidden = true;
      $('convert-status').textContent = `${chosen.list ? chosen.list.name : 'The list'} is not converted.`;
      $('convert-button').focus();
    });

    onFile($('verify-rx'), (f) => { dumps.rx = f; updateVerifyForm(); });
    onFile($('verify-tx'), (f) => { dumps.tx = f; updateVerifyForm(); });
    onDrop($('verify-form'), (side, f) => {
      dumps[side === 'tx' ? 'tx' : 'rx'] = f;
      updateVerifyForm();
    });
    $('verify-form').addEventListener('submit', (event) => {
      event.preventDefault();
      verify();
    });
    onFile($('decode-rx'), (f) => { decodeChosen.rx = f; updateDecodeForm(); });
    onFile($('decode-tx'), (f) => { decodeChosen.tx = f; updateDecodeForm(); });
    onDrop($('decode-form'), (side, f) => {
      decodeChosen[side === 'tx' ? 'tx' : 'rx'] = f;
      updateDecodeForm();
    });
    $('decode-form').addEventListener('submit', (event) => {
      event.preventDefault();
      decode().catch(showCrash('decode-status'));
    });
    document.addEventListener('click', (event) => {
      const link = event.target.closest && event.target.closest('a.button');
      if (link && link.getAttribute('aria-disabled') === 'true') event.preventDefault();
    });
    updateConvertForm();
    updateDecodeForm();
    installable();
    document.body.dataset.ready = 'true';
  }

  // Served over http(s): the manifest and the service worker that keeps the
  // page for use with no network. Opened from file://, neither.
  function installable() {
    if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.append(link);
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline copy:', error.message));
  }

  function showCrash(statusId) {
    return (error) => {
      $(statusId).textContent = `The program failed inside the page: ${error.message}`;
      console.error(error);
    };
  }

  start();
})();
