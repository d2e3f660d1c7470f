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
      link.href = URL.createObjectURL(new Blob([bytes], { type }));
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

  async function readFile(file) {
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
  }

  function sizeText(n) {
    return n === 1 ? '1 byte' : `${n} bytes`;
  }

  // ---- The listing ------------------------------------------------------

  const reportPattern = /\r\n([^\r\n]* in module \S+ +at address [0-9A-F]{4}:([0-9A-F]{4}))\r\n$/;

  function errorReport(listing) {
    const match = reportPattern.exec(listing);
    return match ? { text: match[1], code: match[2] } : null;
  }

  // Complete lines of eight values: the records written to each image, the
  // receive image's lines first in each pair.
  function recordsListed(listing) {
    const counts = [0, 0];
    let side = 0;
    for (const line of listing.split('\r\n').slice(0, -1)) {
      const numbers = line.trim().split(/\s+/).filter(Boolean);
      if (numbers.length === 8 && line.endsWith(' ')) {
        counts[side] += 1;
        side = 1 - side;
      }
    }
    return counts;
  }

  // Long listings show their start and their end; the download has it all.
  const listingHead = 4000;
  const listingTail = 40;

  function showListing(listing, report) {
    const pre = $('listing');
    pre.textContent = '';
    const lines = listing.split('\r\n');
    if (lines[lines.length - 1] === '') lines.pop();
    const cut = lines.length > listingHead + listingTail;
    lines.forEach((line, index) => {
      if (cut && index >= listingHead && index < lines.length - listingTail) {
        if (index === listingHead) {
          const gap = document.createElement('span');
          gap.className = 'elided';
          gap.textContent = `\u2026 ${lines.length - listingHead - listingTail} lines more: download the listing to see them all`;
          pre.append(gap, '\n');
        }
        return;
      }
      const span = document.createElement('span');
      span.className = 'line';
      span.dataset.index = String(index);
      if (report && index === lines.length - 1 && line === report.text) span.classList.add('report');
      span.textContent = line === '' ? '\u200b' : line;
      pre.append(span, '\n');
    });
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
      const end = Math.min(bytes.length, offset + recordBytes);
      for (let i = offset; i < end; i++) {
        const b = document.createElement('span');
        b.textContent = hex2(bytes[i]);
        if (trailerAt >= 0 && i >= trailerAt && i < trailerAt + 3) b.className = 'trailer-byte';
        cells.append(b, ' ');
      }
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

  // ---- Convert --------------------------------------------------------------

  const chosen = { list: null, rx: null, tx: null };

  function updateConvertForm() {
    $('list-note').textContent = chosen.list ? `${chosen.list.name}, ${sizeText(chosen.list.bytes.length)}` : 'No file chosen';
    $('rx-note').textContent = chosen.rx ? `${chosen.rx.name}, ${sizeText(chosen.rx.bytes.length)}` : 'None: a new image';
    $('tx-note').textContent = chosen.tx ? `${chosen.tx.name}, ${sizeText(chosen.tx.bytes.length)}` : 'None: a new image';
    $('convert-button').disabled = !chosen.list || !hasProgram('koveta');
    if (!hasProgram('koveta')) $('convert-status').textContent = 'The converter is missing from this build of the page.';
  }

  function showRunEnd(status, report, listed, listing) {
    const box = $('run-end');
    box.textContent = '';
    box.className = status === 0 ? 'run-end ok' : 'run-end failed';
    const title = document.createElement('p');
    title.className = 'exit-status';
    title.textContent = `Exit status ${status}`;
    const text = document.createElement('p');
    if (status === 0) {
      const last = listing.trimEnd().split('\r\n').pop().trim();
      text.textContent = `Every line converted: ${last} record bytes placed in each image.`;
      box.append(title, text);
    } else {
      text.textContent = report
        ? 'The run stopped with this report. The images hold what was written before it.'
        : 'The run stopped.';
      box.append(title, text);
      if (report) {
        const pre = document.createElement('pre');
        pre.className = 'report';
        pre.textContent = report.text;
        box.append(pre);
      }
    }
    if (listed) {
      const note = document.createElement('p');
      note.textContent = `Records written: ${listed[0]} to the receive image, ${listed[1]} to the transmit image.`;
      box.append(note);
    }
  }

  async function convert() {
    const files = new Map([['koveta.chn', chosen.list.bytes.slice()]]);
    if (chosen.rx) files.set('kovetarx.bin', chosen.rx.bytes.slice());
    if (chosen.tx) files.set('kovetatx.bin', chosen.tx.bytes.slice());
    $('convert-status').textContent = 'Converting…';
    await painted();
    const result = await runProgram('koveta', [], files);
    const listing = consoleText(result.stdout);
    const report = result.status === 0 ? null : errorReport(listing);
    const listed = recordsListed(listing);
    const rx = findFile(files, 'kovetarx.bin');
    const tx = findFile(files, 'kovetatx.bin');

    showRunEnd(result.status, report, listed, listing);
    showListing(listing, report);
    downloadLink($('download-listing'), result.stdout, 'text/plain');
    downloadLink($('download-rx'), rx, 'application/octet-stream');
    downloadLink($('download-tx'), tx, 'application/octet-stream');
    showHex($('hex-rx'), rx, listed[0]);
    showHex($('hex-tx'), tx, listed[1]);
    await showConvertChannels(files, result.status);
    $('convert-results').hidden = false;
    $('convert-status').textContent = result.status === 0
      ? `Converted ${chosen.list.name}: exit status 0.`
      : `Stopped with exit status ${result.status}${report ? `: ${report.text}` : ''}.`;
    document.body.dataset.converted = String(result.status);
  }

  // The channel table and the band chart of the images just written, with
  // the check's warnings of the list beside their channels.
  async function showConvertChannels(files, status) {
    const box = $('convert-channels');
    box.textContent = '';
    if (!hasProgram('koveta-tools')) {
      box.append(hint('The channel table needs the decoder, which this build of the page does not include.'));
      return;
    }
    const findings = await checkList(files.get('koveta.chn'));
    markListing(findings);
    const images = new Map();
    for (const name of ['KOVETARX.BIN', 'KOVETATX.BIN']) {
      const bytes = findFile(files, name.toLowerCase());
      if (bytes) images.set(name, bytes.slice());
    }
    if (images.size < 2) {
      box.append(hint('No channels: the run stopped before both images existed.'));
      showFindings(box, findings, 0);
      return;
    }
    const decoded = await decodeImages(images, ['KOVETARX.BIN', 'KOVETATX.BIN']);
    if (!decoded.report) {
      box.append(hint(`No channel table: ${decoded.errors.replace(/^koveta-decode: /, '').split('; ')[0].trim()}.`));
      showFindings(box, findings, 0);
      return;
    }
    showChannels(box, decoded.report, findings);
    if (status !== 0) box.prepend(hint('The images hold the channels converted before the run stopped.'));
  }

  // Each warning of the check beside the first listing line of its channel:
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
      note.textContent = `  \u2190 line ${f.line}, column ${f.column}: ${f.message}`;
      line.append(note);
    }
  }

  function hint(text) {
    const p = document.createElement('p');
    p.className = 'hint';
    p.textContent = text;
    return p;
  }

  // koveta-check on the list: its warnings as {line, column, message}.
  async function checkList(list) {
    const files = new Map([['koveta.chn', list.slice()]]);
    const result = await runProgram('koveta-tools', ['check', 'koveta.chn'], files);
    const findings = [];
    for (const line of consoleText(result.stdout).split('\n')) {
      const match = /^koveta\.chn:(?:(\d+):(\d+):)? (.*)$/.exec(line);
      if (match) findings.push({ line: Number(match[1] || 0), column: Number(match[2] || 0), message: match[3] });
    }
    return findings;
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
    return lineFindings.some((f) => /off the 12\.5 kHz raster/.test(f.message) &&
      (side === 'receive' ? f.column <= 10 : f.column > 10));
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
      item.textContent = f.line ? `line ${f.line}, column ${f.column}: ${f.message}` : f.message;
      list.append(item);
    }
    box.prepend(list);
  }

  const khz = (value) => (value === null || value === undefined ? '' : String(value));

  const tableRows = 2000;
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
      for (const f of perLine.get(c.channel) || []) notes.push(`column ${f.column}: ${f.message}`);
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
      const ticks = band.width >= 150
        ? [[band.low, 'start'], [band.high, 'end']]
        : [[(band.low + band.high) / 2, 'middle']];
      for (const [v, anchor] of ticks) {
        const at = scale(v);
        chart.append(svg('line', { x1: at, x2: at, y1: axisY, y2: axisY + 4, class: 'axis' }));
        chart.append(svg('text', { x: at, y: axisY + 15, 'text-anchor': anchor, class: 'tick' }, (v / 1000).toFixed(2)));
      }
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

  function onFile(input, assign) {
    input.addEventListener('change', async () => {
      assign(input.files.length ? await readFile(input.files[0]) : null);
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

  function onDrop(zone, take) {
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', async (event) => {
      event.preventDefault();
      zone.classList.remove('dragging');
      for (const file of event.dataTransfer.files) take(sideOf(file.name), await readFile(file));
    });
  }

  function start() {
    if (programs && programs.version) $('version').textContent = programs.version;
    onFile($('list-file'), (f) => { chosen.list = f; updateConvertForm(); });
    onFile($('rx-file'), (f) => { chosen.rx = f; updateConvertForm(); });
    onFile($('tx-file'), (f) => { chosen.tx = f; updateConvertForm(); });
    onDrop($('convert-form'), (side, f) => {
      if (side === 'rx' || side === 'tx') chosen[side] = f;
      else chosen.list = f;
      updateConvertForm();
    });
    $('example-button').addEventListener('click', () => {
      chosen.list = { name: 'koveta.chn (example)', bytes: base64Bytes(programs.example) };
      updateConvertForm();
      $('convert-status').textContent = 'The example list is ready: 44 channels on 2 m and 70 cm.';
      $('convert-button').focus();
    });
    $('clear-button').addEventListener('click', () => {
      chosen.list = chosen.rx = chosen.tx = null;
      $('convert-form').reset();
      updateConvertForm();
      $('convert-status').textContent = 'Choose a channel list.';
    });
    $('convert-form').addEventListener('submit', (event) => {
      event.preventDefault();
      convert().catch(showCrash('convert-status'));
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
    for (const link of document.querySelectorAll('a.button')) {
      link.addEventListener('click', (event) => {
        if (link.getAttribute('aria-disabled') === 'true') event.preventDefault();
      });
    }
    updateConvertForm();
    updateDecodeForm();
    document.body.dataset.ready = 'true';
  }

  function showCrash(statusId) {
    return (error) => {
      $(statusId).textContent = `The program failed inside the page: ${error.message}`;
      console.error(error);
    };
  }

  start();
})();
