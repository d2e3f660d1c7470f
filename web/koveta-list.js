// What the page knows about channel lists and images, without the page:
// the editor's cells to the converter's fixed columns and back, what a
// chosen file is, the check's findings read for the page, the chip sizes,
// FF padding, Intel HEX and the verification of a read-back dump.
// A classic script (globalThis.KovetaList, or module.exports under Node).
(function (root) {
  'use strict';

  // ---- Exact decimals ---------------------------------------------------
  // Frequencies stay decimal text all the way to the list, so that
  // 145.6125 MHz is written as 145612.5 and never as a binary fraction.

  const decimalPattern = /^(\d*)(?:\.(\d*))?$/;

  // A non-negative decimal as {digits: BigInt, scale}: the value digits / 10^scale.
  function parseDecimal(text) {
    const match = decimalPattern.exec(text);
    if (!match || (match[1] === '' && (match[2] === undefined || match[2] === ''))) return null;
    const whole = match[1] || '0';
    const fraction = match[2] || '';
    return { digits: BigInt(whole + fraction), scale: fraction.length };
  }

  function decimalText({ digits, scale }) {
    const negative = digits < 0n;
    let text = (negative ? -digits : digits).toString().padStart(scale + 1, '0');
    if (scale > 0) {
      text = `${text.slice(0, text.length - scale)}.${text.slice(text.length - scale)}`;
      text = text.replace(/0+$/, '').replace(/\.$/, '');
    }
    return (negative ? '-' : '') + text;
  }

  function rescale(value, scale) {
    return value.digits * 10n ** BigInt(scale - value.scale);
  }

  function addDecimals(a, b, sign) {
    const scale = Math.max(a.scale, b.scale);
    return { digits: rescale(a, scale) + BigInt(sign) * rescale(b, scale), scale };
  }

  // The value times 10^places (places may be negative).
  function shift(value, places) {
    if (places >= 0) return { digits: value.digits * 10n ** BigInt(places), scale: value.scale };
    return { digits: value.digits, scale: value.scale - places };
  }

  // ---- Cells to kHz -----------------------------------------------------

  const unitPattern = /^(\d*\.?\d*)\s*(khz|k|mhz|m)?$/i;
  const shiftPattern = /^([+-])\s*(\d*\.?\d*)\s*(khz|k|mhz|m)?$/i;

  function unitPlaces(unit) {
    return unit && unit[0].toLowerCase() === 'k' ? 0 : 3;
  }

  // A receive cell: MHz ("145.5"), or with a unit ("145500 kHz").
  // Anything else is written into the field as typed (an &H number, say).
  function frequencyCell(text) {
    const trimmed = text.trim();
    if (trimmed === '') return { kind: 'empty' };
    const match = unitPattern.exec(trimmed);
    const value = match && parseDecimal(match[1]);
    if (!value) return { kind: 'verbatim', text: trimmed };
    return { kind: 'khz', khz: shift(value, unitPlaces(match[2])) };
  }

  // A transmit cell: as a receive cell, or a shift from the receive
  // frequency ("-600 kHz", "+7.6 MHz"; a sign and no unit is MHz); empty is
  // the receive frequency.
  function transmitCell(text, receive) {
    const trimmed = text.trim();
    const match = shiftPattern.exec(trimmed);
    if (!match) return frequencyCell(text);
    const amount = parseDecimal(match[2]);
    if (!amount) return { kind: 'verbatim', text: trimmed };
    if (!receive || receive.kind !== 'khz') return { kind: 'error', message: 'a shift needs a receive frequency in MHz or kHz' };
    const khz = addDecimals(receive.khz, shift(amount, unitPlaces(match[3])), match[1] === '-' ? -1 : 1);
    if (khz.digits < 0n) return { kind: 'error', message: 'the shift takes the transmit frequency below 0' };
    return { kind: 'khz', khz, shifted: true };
  }

  const fieldWidth = 8;

  // One grid row as a line of the list: receive right-aligned in columns 1
  // to 8, transmit in 11 to 18, the name from column 21 (the converter reads
  // no further than column 18). Problems are named per cell.
  function rowLine(row) {
    const problems = [];
    const receive = frequencyCell(row.receive || '');
    const transmit = (row.transmit || '').trim() === '' ? receive : transmitCell(row.transmit, receive);
    const field = (cell, side) => {
      if (cell.kind === 'empty') {
        problems.push({ side, message: `no ${side} frequency` });
        return '';
      }
      if (cell.kind === 'error') {
        problems.push({ side, message: cell.message });
        return '';
      }
      const text = cell.kind === 'khz' ? decimalText(cell.khz) : cell.text;
      if (text.length > fieldWidth) problems.push({ side, message: `${text} takes ${text.length} columns, the field has ${fieldWidth}` });
      return text;
    };
    const rx = field(receive, 'receive');
    const tx = field(transmit, 'transmit');
    let line = `${rx.padStart(fieldWidth)}  ${tx.padStart(fieldWidth)}`;
    const name = (row.name || '').replace(/[\x00-\x1f\x7f]/g, ' ').trim();
    if (name) line += `  ${name}`;
    return { line, problems, receiveKhz: receive.kind === 'khz' ? decimalText(receive.khz) : null,
      transmitKhz: transmit.kind === 'khz' ? decimalText(transmit.khz) : null };
  }

  const isBlankRow = (row) => !`${row.receive || ''}${row.transmit || ''}${row.name || ''}`.trim();

  // The grid as the list the converter reads: CR LF after every line, blank
  // rows left out. lines[i] is the row of list line i + 1.
  function gridList(rows) {
    const lines = [];
    const rowOfLine = [];
    const problems = [];
    rows.forEach((row, index) => {
      if (isBlankRow(row)) return;
      const written = rowLine(row);
      lines.push(written.line);
      rowOfLine.push(index);
      for (const p of written.problems) problems.push({ row: index, ...p });
    });
    return { text: lines.map((l) => `${l}\r\n`).join(''), rowOfLine, problems };
  }

  // A field of the list as a cell: plain kHz as MHz, anything else as written.
  function fieldCell(field) {
    const trimmed = field.trim();
    const value = /^\d+(\.\d+)?$/.test(trimmed) ? parseDecimal(trimmed) : null;
    return value ? decimalText(shift(value, -3)) : trimmed;
  }

  // The list text back as grid rows, a row per line (any line end).
  function listRows(text) {
    const lines = text.split(/\r\n|\n|\r/);
    if (lines[lines.length - 1] === '') lines.pop();
    return lines.map((line) => {
      const receive = fieldCell(line.slice(0, 8));
      const transmitText = fieldCell(line.slice(10, 18));
      return { receive, transmit: transmitText === receive ? '' : transmitText, name: line.slice(18).trim() };
    });
  }

  // ---- Files --------------------------------------------------------------

  const signatures = [
    [[0x89, 0x50, 0x4e, 0x47], 'a PNG picture'],
    [[0xff, 0xd8, 0xff], 'a JPEG picture'],
    [[0x47, 0x49, 0x46, 0x38], 'a GIF picture'],
    [[0x25, 0x50, 0x44, 0x46], 'a PDF document'],
    [[0x50, 0x4b, 0x03, 0x04], 'a ZIP archive (or an office document)'],
    [[0x1f, 0x8b], 'a gzip archive'],
    [[0x7f, 0x45, 0x4c, 0x46], 'a program (ELF)'],
    [[0x4d, 0x5a], 'a Windows program'],
    [[0xff, 0xfe], 'a text saved as UTF-16'],
    [[0xfe, 0xff], 'a text saved as UTF-16'],
  ];

  // What a file chosen as the channel list is, when it is plainly none:
  // null for anything that may be a list.
  function notAList(bytes) {
    if (bytes.length === 0) return 'an empty file';
    for (const [magic, what] of signatures) {
      if (magic.every((b, i) => bytes[i] === b)) return what;
    }
    const sample = bytes.subarray(0, 4096);
    let odd = 0;
    for (const b of sample) {
      if (b === 0) return 'binary data (it holds NUL bytes)';
      if (b < 0x20 && b !== 0x09 && b !== 0x0a && b !== 0x0d && b !== 0x1a) odd++;
    }
    if (odd * 20 > sample.length) return 'binary data, not text';
    return null;
  }

  // ---- The check's findings -------------------------------------------------
  // Everything here reads the object `koveta-check --json` prints.

  function readCheck(report) {
    const findings = (report && report.findings) || [];
    return {
      failed: Boolean(report && report.failed),
      channels: report ? report.channels : null,
      partial: report ? report.partial || 0 : 0,
      errors: findings.filter((f) => f.severity === 'error'),
      warnings: findings.filter((f) => f.severity === 'warning'),
      notes: findings.filter((f) => f.severity === 'note'),
      lfOnly: findings.some((f) => f.kind === 'lf-line-ends'),
      findings,
    };
  }

  // What a finding says: its message as printed, or its kind in words when a
  // report carries none; the page decides nothing by this text.
  function findingText(f) {
    return typeof f.message === 'string' ? f.message : String(f.kind || 'finding').replace(/-/g, ' ');
  }

  // Where a finding is, in words: "Line 3, column 11".
  function findingPlace(f) {
    if (!f.line) return f.file || '';
    return f.column ? `Line ${f.line}, column ${f.column}` : `Line ${f.line}`;
  }

  // A list saved with LF line ends: an LF and no CR LF anywhere in bytes.
  function lfOnly(bytes) {
    if (!bytes || bytes.indexOf(0x0a) < 0) return false;
    for (let i = 1; i < bytes.length; i++) if (bytes[i] === 0x0a && bytes[i - 1] === 0x0d) return false;
    return true;
  }

  // LF alone to CR LF; CR LF and lone CR stay as they are.
  function withCrLf(bytes) {
    const out = [];
    for (let i = 0; i < bytes.length; i++) {
      if (bytes[i] === 0x0a && (i === 0 || bytes[i - 1] !== 0x0d)) out.push(0x0d);
      out.push(bytes[i]);
    }
    return Uint8Array.from(out);
  }

  // ---- The listing ------------------------------------------------------
  // Read as bytes, perhaps a hundred megabytes of them (the worker does it
  // for a conversion, off the page's thread).

  // The white space of a listing line, as JavaScript's \s has it in Latin-1.
  const isSpace = (b) => b === 0x20 || (b >= 0x09 && b <= 0x0d) || b === 0xa0;

  // Complete lines of eight values ending in a space: the records written to
  // each image, the receive image's lines first in each pair.
  function recordsListed(listing) {
    const counts = [0, 0];
    let side = 0;
    let values = 0;
    let inValue = false;
    let last = -1;
    for (let i = 0; i < listing.length; i++) {
      const b = listing[i];
      if (b === 0x0d && listing[i + 1] === 0x0a) {
        if (values === 8 && last === 0x20) {
          counts[side] += 1;
          side = 1 - side;
        }
        values = 0;
        inValue = false;
        last = -1;
        i++;
        continue;
      }
      if (isSpace(b)) inValue = false;
      else if (!inValue) {
        inValue = true;
        values++;
      }
      last = b;
    }
    return counts;
  }

  // The lines of a listing between CR LF: their count, the first
  // listingHead and the last listingTail as [index, start, end].
  function listingLines(bytes, listingHead, listingTail) {
    const head = [];
    const tail = [];
    let count = 0;
    let start = 0;
    const take = (end) => {
      const line = [count, start, end];
      if (count < listingHead) head.push(line);
      tail.push(line);
      if (tail.length > listingTail) tail.shift();
      count++;
    };
    for (let i = 0; i + 1 < bytes.length; i++) {
      if (bytes[i] === 0x0d && bytes[i + 1] === 0x0a) {
        take(i);
        start = i + 2;
        i++;
      }
    }
    if (start < bytes.length) take(bytes.length);
    return { count, head, tail };
  }

  // What recordsListed and listingLines give, read piece by piece as the
  // listing is written, so that it is never held whole: push(piece) for
  // each piece in order (the bytes it shows are copied: the piece may be
  // reused), then finish() gives {listed, lines, bytes, length}: bytes is the
  // listing when it has at most listingHead + listingTail lines, else its
  // first listingHead lines and its last listingTail lines joined, with the
  // tail lines' start and end counted in bytes.
  function listingSummary(listingHead, listingTail) {
    const counts = [0, 0];
    let side = 0;
    let values = 0;
    let inValue = false;
    let last = -1;
    const head = [];
    const tail = [];
    let count = 0;
    let start = 0;
    let offset = 0;
    // The piece ended in a CR: a line end if the next piece starts with LF.
    let pendingCr = false;
    let headEnd = Infinity;
    let kept = [];

    const byte = (b) => {
      if (isSpace(b)) inValue = false;
      else if (!inValue) {
        inValue = true;
        values++;
      }
      last = b;
    };
    const take = (end) => {
      const line = [count, start, end];
      if (count < listingHead) head.push(line);
      if (count === listingHead - 1) headEnd = end + 2;
      tail.push(line);
      if (tail.length > listingTail) tail.shift();
      count++;
    };
    // A CR LF at position at: the line before it ends.
    const lineEnd = (at) => {
      if (values === 8 && last === 0x20) {
        counts[side] += 1;
        side = 1 - side;
      }
      values = 0;
      inValue = false;
      last = -1;
      take(at);
      start = at + 2;
    };

    function push(piece) {
      const n = piece.length;
      if (n === 0) return;
      let i = 0;
      if (pendingCr) {
        pendingCr = false;
        if (piece[0] === 0x0a) {
          lineEnd(offset - 1);
          i = 1;
        } else {
          byte(0x0d);
        }
      }
      for (; i < n; i++) {
        const b = piece[i];
        if (b === 0x0d) {
          if (i + 1 === n) {
            pendingCr = true;
            break;
          }
          if (piece[i + 1] === 0x0a) {
            lineEnd(offset + i);
            i++;
            continue;
          }
        }
        byte(b);
      }
      // Only the bytes of the head and those that may be in the tail stay.
      const tailFrom = tail.length === listingTail && tail.length > 0 ? tail[0][1] : 0;
      kept = kept.filter(([at, p]) => at < headEnd || at + p.length > tailFrom);
      if (offset < headEnd) kept.push([offset, piece.slice(0, Math.min(n, headEnd - offset))]);
      const from = Math.max(offset, tailFrom, Math.min(headEnd, offset + n));
      if (from < offset + n) kept.push([from, piece.slice(from - offset)]);
      offset += n;
    }

    // The bytes from..to of the listing, from the pieces kept.
    function copy(from, to, out, into) {
      for (const [at, p] of kept) {
        const a = Math.max(from, at);
        const b = Math.min(to, at + p.length);
        if (a < b) out.set(p.subarray(a - at, b - at), into + a - from);
      }
    }

    function finish() {
      // A CR at the very end is in the last line, which counts no record.
      if (start < offset) take(offset);
      const length = offset;
      const lines = { count, head, tail };
      let bytes;
      if (count > listingHead + listingTail) {
        const end = Math.min(length, head[head.length - 1][2] + 2);
        const tailStart = tail[0][1];
        bytes = new Uint8Array(end + length - tailStart);
        copy(0, end, bytes, 0);
        copy(tailStart, length, bytes, end);
        lines.tail = tail.map(([index, a, b]) => [index, a - tailStart + end, b - tailStart + end]);
      } else {
        bytes = new Uint8Array(length);
        copy(0, length, bytes, 0);
      }
      kept = [];
      return { listed: counts, lines, bytes, length };
    }

    return { push, finish };
  }

  function countLines(bytes) {
    let n = 0;
    for (let i = 0; i + 1 < bytes.length; i++) if (bytes[i] === 0x0d && bytes[i + 1] === 0x0a) n++;
    return n;
  }

  // The CR LF count of a list read in pieces: a CR ending one piece and an
  // LF starting the next are one line end.
  function lineCounter() {
    let count = 0;
    let last = -1;
    return {
      push(piece) {
        if (!piece.length) return;
        count += countLines(piece) + (last === 0x0d && piece[0] === 0x0a ? 1 : 0);
        last = piece[piece.length - 1];
      },
      get count() { return count; },
    };
  }

  // ---- Chips, padding, Intel HEX, verification ----------------------------

  const chips = [
    ['2716', 2048], ['2732', 4096], ['2764', 8192], ['27128', 16384], ['27256', 32768], ['27512', 65536],
  ];

  function padded(bytes, size) {
    if (bytes.length > size) return null;
    const out = new Uint8Array(size).fill(0xff);
    out.set(bytes);
    return out;
  }

  const hexByte = (b) => b.toString(16).toUpperCase().padStart(2, '0');

  // Intel HEX: data records of 16 bytes, 16-bit addresses (a 27512 is
  // 64 KiB, the most they reach), the end record; CR LF line ends.
  function intelHex(bytes) {
    if (bytes.length > 65536) throw new Error('Intel HEX with 16-bit addresses holds at most 64 KiB');
    const record = (address, type, data) => {
      const all = [data.length, address >> 8, address & 0xff, type, ...data];
      const sum = all.reduce((s, b) => s + b, 0);
      return `:${all.map(hexByte).join('')}${hexByte((256 - (sum & 0xff)) & 0xff)}\r\n`;
    };
    let text = '';
    for (let at = 0; at < bytes.length; at += 16) text += record(at, 0, bytes.subarray(at, at + 16));
    return text + record(0, 1, []);
  }

  // A dump read back from a chip against the image: the same bytes, then
  // only FF up to the chip's size or any power of two at least the image's.
  function verifyDump(image, dump) {
    const common = Math.min(image.length, dump.length);
    for (let i = 0; i < common; i++) {
      if (image[i] !== dump[i]) return { result: 'differs', offset: i, record: Math.floor(i / 8) + 1 };
    }
    if (dump.length < image.length) return { result: 'short', offset: dump.length, record: Math.floor(dump.length / 8) + 1 };
    const chipSized = chips.some(([, size]) => size === dump.length) ||
      (dump.length & (dump.length - 1)) === 0;
    for (let i = image.length; i < dump.length; i++) {
      if (dump[i] !== 0xff) return { result: 'differs', offset: i, record: Math.floor(i / 8) + 1 };
    }
    if (dump.length === image.length) return { result: 'verified', padding: 0 };
    if (!chipSized) return { result: 'odd-size', offset: image.length, record: null };
    return { result: 'verified', padding: dump.length - image.length };
  }

  const api = {
    parseDecimal, decimalText, frequencyCell, transmitCell, rowLine, gridList, listRows, fieldCell,
    notAList, readCheck, findingText, findingPlace, lfOnly, withCrLf, chips, padded, intelHex, verifyDump, isBlankRow,
    recordsListed, listingLines, listingSummary, countLines, lineCounter,
  };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.KovetaList = api;
})(typeof globalThis === 'object' ? globalThis : this);
