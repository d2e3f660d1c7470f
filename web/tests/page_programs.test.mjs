// The page's WASI host (wasi-shim.js) and the converter it carries
// (koveta-programs.js) under Node, on every golden case: the same exit
// status, listing and images as the checked-in expectations.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

const require = createRequire(import.meta.url);
const pageDir = process.env.KOVETA_PAGE_DIR;
const goldenDir = process.env.KOVETA_GOLDEN_DIR;
const { run } = require(join(pageDir, 'wasi-shim.js'));
require(join(pageDir, 'koveta-programs.js'));
const { KovetaPrograms } = globalThis;

const converter = WebAssembly.compile(Buffer.from(KovetaPrograms.modules.koveta, 'base64'));

function fileIn(files, name) {
  for (const [key, bytes] of files) if (key.toLowerCase() === name.toLowerCase()) return Buffer.from(bytes);
  return null;
}

for (const name of readdirSync(goldenDir).sort()) {
  test(`golden case ${name}`, async () => {
    const dir = join(goldenDir, name);
    const files = new Map();
    if (existsSync(join(dir, 'koveta.chn'))) files.set('koveta.chn', new Uint8Array(readFileSync(join(dir, 'koveta.chn'))));
    if (existsSync(join(dir, 'before'))) {
      for (const image of readdirSync(join(dir, 'before'))) {
        files.set(image.toLowerCase(), new Uint8Array(readFileSync(join(dir, 'before', image))));
      }
    }
    const result = await run(await converter, { args: ['koveta'], env: {}, files });
    const expected = (file) => readFileSync(join(dir, 'expected', file));
    assert.equal(result.status, Number(expected('status').toString().trim()), 'exit status');
    assert.deepEqual(Buffer.from(result.stdout), expected('listing'), 'listing');
    assert.deepEqual(fileIn(files, 'KOVETARX.BIN'), expected('KOVETARX.BIN'), 'receive image');
    assert.deepEqual(fileIn(files, 'KOVETATX.BIN'), expected('KOVETATX.BIN'), 'transmit image');
    assert.equal(result.stderr.length, 0, 'standard error');
  });
}

test('the example list is the bundled one', () => {
  assert.ok(KovetaPrograms.example.length > 0);
  assert.equal(KovetaPrograms.exampleName, 'koveta.chn');
});

// The tools' entry, where the page carries it: the decoder on the golden
// images against the record layout, and the check cut short by an error
// stop inside (through the shim's koveta_unwind) and going on.
const tools = KovetaPrograms.modules['koveta-tools'];
const toolsModule = tools ? WebAssembly.compile(Buffer.from(tools, 'base64')) : null;

async function runTools(args, files) {
  const result = await run(await toolsModule, { args: ['koveta-tools', ...args], env: {}, files });
  return { ...result, text: Buffer.from(result.stdout).toString('latin1') };
}

test('the decoder reads every golden image pair as the record layout says', { skip: !tools }, async () => {
  for (const name of readdirSync(goldenDir).sort()) {
    const dir = join(goldenDir, name, 'expected');
    const rx = readFileSync(join(dir, 'KOVETARX.BIN'));
    const tx = readFileSync(join(dir, 'KOVETATX.BIN'));
    if (rx.length < 3 || rx.length !== tx.length) continue;
    const files = new Map([['KOVETARX.BIN', new Uint8Array(rx)], ['KOVETATX.BIN', new Uint8Array(tx)]]);
    const result = await runTools(['decode', '--json', 'KOVETARX.BIN', 'KOVETATX.BIN'], files);
    const report = JSON.parse(result.text);
    assert.equal(report.channels.length, report.receive.records, name);
    assert.equal(report.receive.records, Math.floor(rx.length / 8), name);
    report.channels.forEach((channel, i) => {
      const at = 8 * i;
      // Ordinary channels only: counts of 0 and more, every byte a nibble.
      if ([0, 1, 2, 3].some((k) => rx[at + k] > 15)) return;
      const fine = rx[at] + 16 * rx[at + 1];
      const coarse = rx[at + 2] + 16 * rx[at + 3] + 256 * rx[at + 4];
      assert.equal(channel.receive.frequencyKhz, 800 * coarse + 12.5 * fine + 21600, `${name} channel ${i + 1}`);
    });
  }
});

test('the check goes on after an error stop inside and reports every line', { skip: !tools }, async () => {
  const list = Buffer.from('  145500    1E15\r\n  14&HZZ  145500\r\n  145500    145500\n', 'latin1');
  const result = await runTools(['check', 'koveta.chn'], new Map([['koveta.chn', new Uint8Array(list)]]));
  assert.equal(result.status, 1);
  assert.match(result.text, /^koveta\.chn:1:11: error 6 "Overflow"/m);
  assert.match(result.text, /^koveta\.chn:2:\d+: /m);
  assert.match(result.text, /^koveta\.chn:3:\d+: .*LF/m);
});

test('an EPROM dump, the image padded with FF to 8 KiB, decodes to the same channels', { skip: !tools }, async () => {
  const rx = readFileSync(join(goldenDir, 'band_list', 'expected', 'KOVETARX.BIN'));
  const dump = Buffer.alloc(8192, 0xff);
  rx.copy(dump);
  const plain = await runTools(['decode', '--json', '--rx', 'image.bin'], new Map([['image.bin', new Uint8Array(rx)]]));
  const padded = await runTools(['decode', '--json', '--rx', 'dump.bin'], new Map([['dump.bin', new Uint8Array(dump)]]));
  assert.equal(padded.status, 0);
  assert.deepEqual(JSON.parse(padded.text).channels, JSON.parse(plain.text).channels);
});

// The page's list helpers (koveta-list.js): cells to the converter's fixed
// columns, exact in decimal, and Intel HEX read back by the test's own parser.
const list = require(join(pageDir, 'koveta-list.js'));

test('grid cells become the fixed columns, the kHz written exactly', () => {
  const cases = [
    // [receive, transmit, name, line]
    ['145.5', '', '', '  145500    145500'],
    ['145.6125', '-600 kHz', '', '145612.5  145012.5'],
    ['438.65', '-7.6 MHz', 'R70', '  438650    431050  R70'],
    ['145.6', '-0.6', '', '  145600    145000'],
    ['433.5', '+1.6 MHz', '', '  433500    435100'],
    ['145500 kHz', '145.000', '', '  145500    145000'],
    ['145.600000', '145.000000', '', '  145600    145000'],
    ['0.0125', '', '', '    12.5      12.5'],
    ['&H2385C', '', '', ' &H2385C   &H2385C'],
    ['430.00625', '', '', '430006.25  430006.25'],
  ];
  for (const [receive, transmit, name, line] of cases) {
    assert.equal(list.rowLine({ receive, transmit, name }).line, line, `${receive} / ${transmit}`);
  }
  assert.deepEqual(list.rowLine({ receive: '430.00625', transmit: '' }).problems.map((p) => p.side), ['receive', 'transmit']);
  assert.deepEqual(list.rowLine({ receive: '', transmit: '-600 kHz' }).problems.map((p) => p.side), ['receive', 'transmit']);
  assert.deepEqual(list.rowLine({ receive: '0.3', transmit: '-1 MHz' }).problems.map((p) => p.side), ['transmit']);
});

test('the grid writes CR LF lines, blank rows left out, and reads its text back', () => {
  const rows = [{ receive: '145.5', transmit: '' }, { receive: '', transmit: '', name: ' ' }, { receive: '145.6', transmit: '-600 kHz', name: 'R0' }];
  const written = list.gridList(rows);
  assert.equal(written.text, '  145500    145500\r\n  145600    145000  R0\r\n');
  assert.deepEqual(written.rowOfLine, [0, 2]);
  assert.deepEqual(list.listRows(written.text), [
    { receive: '145.5', transmit: '', name: '' }, { receive: '145.6', transmit: '145', name: 'R0' }]);
  assert.deepEqual(list.gridList(list.listRows(readFileSync(join(goldenDir, 'bundled_example', 'koveta.chn'), 'latin1'))).text,
    readFileSync(join(goldenDir, 'bundled_example', 'koveta.chn'), 'latin1'));
});

test('LF alone becomes CR LF; CR LF and a lone CR stay', () => {
  const bytes = (text) => Uint8Array.from(Buffer.from(text, 'latin1'));
  assert.deepEqual(list.withCrLf(bytes('a\nb\r\nc\rd\n')), bytes('a\r\nb\r\nc\rd\r\n'));
});

test('a list read in pieces counts its CR LF line ends as the whole list does, cut anywhere', () => {
  const text = '  145500    145000\r\n\r\r\n\n\r\nx\ry\r\n\r';
  const whole = text.split('\r\n').length - 1;
  const bytes = Uint8Array.from(Buffer.from(text, 'latin1'));
  for (let size = 1; size <= bytes.length; size++) {
    const counter = list.lineCounter();
    for (let at = 0; at < bytes.length; at += size) counter.push(bytes.subarray(at, at + size));
    assert.equal(counter.count, whole, `pieces of ${size} bytes`);
  }
  // Two pieces cut at every place, an empty piece between them.
  for (let cut = 0; cut <= bytes.length; cut++) {
    const counter = list.lineCounter();
    for (const piece of [bytes.subarray(0, cut), new Uint8Array(0), bytes.subarray(cut)]) counter.push(piece);
    assert.equal(counter.count, whole, `cut after ${cut} bytes`);
  }
});

test('files that are no channel list are named, lists are not', () => {
  const cases = [
    [[], 'an empty file'], [[0x89, 0x50, 0x4e, 0x47, 13, 10], 'a PNG picture'], [[0xff, 0xfe, 0x31, 0], 'a text saved as UTF-16'],
    [[0x31, 0x32, 0, 0x33], 'binary data (it holds NUL bytes)'], [[1, 2, 3, 4, 5, 0x31], 'binary data, not text'],
    [[...Buffer.from('  145500    145500\r\n')], null], [[...Buffer.from('  145500    145500\x1a')], null],
  ];
  for (const [bytes, what] of cases) assert.equal(list.notAList(Uint8Array.from(bytes)), what, JSON.stringify(bytes));
});

test('Intel HEX of an image parses back to it, every checksum right', () => {
  const image = Uint8Array.from({ length: 2048 }, (_, i) => (i * 131 + 7) & 0xff);
  const back = new Uint8Array(2048);
  const text = list.intelHex(image);
  const lines = text.split('\r\n').filter(Boolean);
  assert.equal(lines[lines.length - 1], ':00000001FF');
  for (const line of lines) {
    const bytes = Buffer.from(line.slice(1), 'hex');
    assert.equal(bytes.reduce((s, b) => s + b, 0) & 0xff, 0, line);
    if (bytes[3] === 0) back.set(bytes.subarray(4, 4 + bytes[0]), bytes.readUInt16BE(1));
  }
  assert.deepEqual(back, image);
  assert.throws(() => list.intelHex(new Uint8Array(65537)));
});

test('a dump verifies when it is the image then FF to a chip or power of two', () => {
  const image = Uint8Array.from([1, 2, 3, 4, 5, 6, 7, 8, 0, 0xff, 0xff]);
  const dump = (size, change) => {
    const d = new Uint8Array(size).fill(0xff);
    d.set(image);
    if (change !== undefined) d[change] ^= 0x10;
    return d;
  };
  assert.deepEqual(list.verifyDump(image, image), { result: 'verified', padding: 0 });
  assert.deepEqual(list.verifyDump(image, dump(16)), { result: 'verified', padding: 5 });
  assert.deepEqual(list.verifyDump(image, dump(2048)), { result: 'verified', padding: 2037 });
  assert.equal(list.verifyDump(image, dump(24)).result, 'odd-size');
  assert.deepEqual(list.verifyDump(image, dump(16, 3)), { result: 'differs', offset: 3, record: 1 });
  assert.deepEqual(list.verifyDump(image, dump(16, 12)), { result: 'differs', offset: 12, record: 2 });
  assert.equal(list.verifyDump(image, image.subarray(0, 5)).result, 'short');
});

test('the bundled example through decode --csv and import converts to the same images', { skip: !tools }, async () => {
  const dir = join(goldenDir, 'bundled_example', 'expected');
  const rx = readFileSync(join(dir, 'KOVETARX.BIN'));
  const tx = readFileSync(join(dir, 'KOVETATX.BIN'));
  const files = new Map([['KOVETARX.BIN', new Uint8Array(rx)], ['KOVETATX.BIN', new Uint8Array(tx)]]);
  const csv = await runTools(['decode', '--csv', '-o', 'plan.csv', 'KOVETARX.BIN', 'KOVETATX.BIN'], files);
  assert.equal(csv.status, 0);
  assert.match(Buffer.from(fileIn(files, 'plan.csv')).toString('latin1'), /^Location,Name,Frequency,Duplex,Offset,/);
  const back = new Map([['plan.csv', files.get('plan.csv')]]);
  const imported = await runTools(['import', 'plan.csv', '-o', 'koveta.chn'], back);
  assert.equal(imported.status, 0, Buffer.from(imported.stderr).toString('latin1'));
  const again = new Map([['koveta.chn', back.get('koveta.chn')]]);
  const result = await run(await converter, { args: ['koveta'], env: {}, files: again });
  assert.equal(result.status, 0);
  assert.deepEqual(fileIn(again, 'KOVETARX.BIN'), rx, 'receive image');
  assert.deepEqual(fileIn(again, 'KOVETATX.BIN'), tx, 'transmit image');
});

test('import names the rows it leaves out and ends with status 1', { skip: !tools }, async () => {
  const csv = 'Location,Name,Frequency,Duplex,Offset\r\n1,"Berg, Nord",145.6,-,0.6\r\n2,listen,145.5,off,0\r\n';
  const result = await runTools(['import', 'plan.csv'], new Map([['plan.csv', new Uint8Array(Buffer.from(csv, 'latin1'))]]));
  assert.equal(result.status, 1);
  assert.equal(result.text, '  145600    145000  Berg, Nord\r\n');
  assert.match(Buffer.from(result.stderr).toString('latin1'), /^plan\.csv:3: Duplex off: /);
});
