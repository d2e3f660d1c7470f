// The listing of a conversion in pieces, as the page's worker takes it: the
// WASI host's standard output handed over in full pieces, the summary read
// piece by piece (KovetaList.listingSummary) against the functions that read
// the whole listing, and the worker's Blob against the whole standard output.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';
import vm from 'node:vm';

const require = createRequire(import.meta.url);
const pageDir = process.env.KOVETA_PAGE_DIR;
const goldenDir = process.env.KOVETA_GOLDEN_DIR;
const { run } = require(join(pageDir, 'wasi-shim.js'));
const list = require(join(pageDir, 'koveta-list.js'));
require(join(pageDir, 'koveta-programs.js'));
const { KovetaPrograms } = globalThis;
const converter = WebAssembly.compile(Buffer.from(KovetaPrograms.modules.koveta, 'base64'));

const bytes = (text) => Uint8Array.from(Buffer.from(text, 'latin1'));
const plain = (value) => JSON.parse(JSON.stringify(value));

// What the page is given for a whole listing: the records listed, the
// lines, and the bytes it shows (the head and the tail joined when the
// listing has more lines than both).
function wholeSummary(listing, head, tail) {
  const lines = list.listingLines(listing, head, tail);
  let shown = listing;
  if (lines.count > head + tail) {
    const headEnd = Math.min(listing.length, lines.head[lines.head.length - 1][2] + 2);
    const tailStart = lines.tail[0][1];
    shown = Buffer.concat([listing.subarray(0, headEnd), listing.subarray(tailStart)]);
    lines.tail = lines.tail.map(([index, start, end]) => [index, start - tailStart + headEnd, end - tailStart + headEnd]);
  }
  return { listed: list.recordsListed(listing), lines, bytes: Buffer.from(shown), length: listing.length };
}

// The summary of the listing given in pieces cut at the positions, each
// piece a view of one buffer that is overwritten after it is read (as the
// host hands them over).
function pieceSummary(listing, cuts, head, tail) {
  const reader = list.listingSummary(head, tail);
  const buffer = new Uint8Array(listing.length + 1);
  let from = 0;
  for (const to of [...cuts, listing.length]) {
    const piece = buffer.subarray(0, to - from);
    piece.set(listing.subarray(from, to));
    reader.push(piece);
    piece.fill(0x2a);
    from = to;
  }
  const read = reader.finish();
  return { ...read, bytes: Buffer.from(read.bytes) };
}

const goldenListings = readdirSync(goldenDir).sort()
  .map((name) => [name, join(goldenDir, name, 'expected', 'listing')])
  .filter(([, path]) => existsSync(path))
  .map(([name, path]) => [name, new Uint8Array(readFileSync(path))]);

// Line ends where pieces may cut them: a CR as a piece's last byte, CR CR LF,
// a lone CR or LF, a CR at the very end, no line end at the end, records of
// eight values with and without the closing space.
const crafted = [
  ['CR LF lines', 'a\r\nbb\r\n\r\nccc\r\n'],
  ['CR CR LF and a lone LF', 'a\r\r\nb\nc\r\n\r\r\n'],
  ['a CR at the end', 'a\r\nb\r'],
  ['no line end at the end', 'a\r\nlast'],
  ['only line ends', '\r\n\r\n\r\n'],
  ['records', '\r\n1 2 3 4 5 6 7 8 \r\n1 2 3 4 5 6 7 8\r\n9 9 9 9 9 9 9 9 \r\n\xa01\t2\r3 4 5 6 7 8 \r\n 8 \r\n'],
];

test('the summary read in pieces is the whole listing\'s, wherever the pieces are cut', () => {
  const fixtures = [...crafted.map(([name, text]) => [name, bytes(text)]), ...goldenListings];
  for (const [name, listing] of fixtures) {
    for (const [head, tail] of [[2, 1], [3, 2], [4000, 40]]) {
      const expected = plain(wholeSummary(listing, head, tail));
      const small = listing.length <= 400;
      // Two pieces cut at every position (every position of the small ones,
      // of the golden listings those around each CR and LF).
      const positions = [];
      for (let p = 0; p <= listing.length; p++) {
        if (small || listing[p] === 0x0d || listing[p] === 0x0a || listing[p - 1] === 0x0d) positions.push(p);
      }
      for (const p of positions) {
        assert.deepEqual(plain(pieceSummary(listing, [p], head, tail)), expected, `${name}, head ${head}, cut at ${p}`);
      }
      // Pieces of every size up to 64 bytes, and one byte each.
      for (let size = 1; size <= Math.min(64, listing.length); size++) {
        const cuts = [];
        for (let p = size; p < listing.length; p += size) cuts.push(p);
        assert.deepEqual(plain(pieceSummary(listing, cuts, head, tail)), expected, `${name}, head ${head}, pieces of ${size}`);
      }
    }
  }
  assert.deepEqual(plain(pieceSummary(new Uint8Array(0), [], 3, 2)), plain(wholeSummary(new Uint8Array(0), 3, 2)));
});

test('the host hands standard output over in full pieces that make the whole output', async () => {
  for (const name of ['bundled_example', 'overflow_mid_list', 'line_ends']) {
    const dir = join(goldenDir, name);
    const listFile = () => new Map([['koveta.chn', new Uint8Array(readFileSync(join(dir, 'koveta.chn')))]]);
    const whole = await run(await converter, { args: ['koveta'], env: {}, files: listFile() });
    for (const chunkSize of [1, 7, 64, 4096, undefined]) {
      const pieces = [];
      const files = listFile();
      const result = await run(await converter, {
        args: ['koveta'], env: {}, files, chunkSize, stdoutChunk: (piece) => pieces.push(piece.slice()),
      });
      const size = chunkSize || 1 << 20;
      assert.equal(result.status, whole.status, name);
      assert.equal(result.stdout.length, 0, name);
      assert.equal(result.stdoutLength, whole.stdout.length, name);
      pieces.slice(0, -1).forEach((piece) => assert.equal(piece.length, size, `${name}, pieces of ${size}`));
      assert.ok(pieces.at(-1).length > 0 && pieces.at(-1).length <= size);
      assert.deepEqual(Buffer.concat(pieces), Buffer.from(whole.stdout), `${name}, pieces of ${size}`);
      assert.deepEqual(Buffer.concat(pieces), readFileSync(join(dir, 'expected', 'listing')), name);
      assert.deepEqual(Buffer.from(files.get('KOVETARX.BIN')), readFileSync(join(dir, 'expected', 'KOVETARX.BIN')), name);
    }
  }
});

test('a file the program only reads is not copied; one it writes is, the caller\'s bytes kept', async () => {
  const dir = join(goldenDir, 'longer_existing_image');
  const chn = new Uint8Array(readFileSync(join(dir, 'koveta.chn')));
  const before = readdirSync(join(dir, 'before')).map((image) => [image.toLowerCase(), new Uint8Array(readFileSync(join(dir, 'before', image)))]);
  const files = new Map([['koveta.chn', chn], ...before]);
  await run(await converter, { args: ['koveta'], env: {}, files });
  assert.equal(files.get('koveta.chn'), chn, 'the list is the caller\'s own bytes');
  for (const [image, original] of before) {
    assert.notEqual(files.get(image), original, image);
    assert.deepEqual(Buffer.from(original), readFileSync(join(dir, 'before', image.toUpperCase())), `${image} before the run`);
    assert.deepEqual(Buffer.from(files.get(image)), readFileSync(join(dir, 'expected', image.toUpperCase())), `${image} after it`);
  }
});

// The page's worker itself (the script the page builds it from), in a
// context of its own with a postMessage that keeps what it is given.
function workerContext() {
  const messages = [];
  const context = { Blob, TextDecoder, TextEncoder, WebAssembly, Date, crypto, console };
  context.self = context;
  context.postMessage = (message) => messages.push(message);
  vm.createContext(context);
  vm.runInContext(KovetaPrograms.workerSource, context);
  return { context, messages };
}

test('the worker\'s Blob is the whole listing byte for byte, its summary the whole listing\'s', async () => {
  // 25,000 lines: a listing of over 3 MB, more than one of the worker's pieces.
  const lines = [];
  for (let i = 0; i < 25000; i++) {
    const rx = 144000 + 12.5 * ((i * 37) % 320);
    lines.push(`${String(rx).padStart(8)}  ${String(rx - 600).padStart(8)}\r\n`);
  }
  const cases = [['25,000 lines', bytes(lines.join(''))],
    ['a stopped run', new Uint8Array(readFileSync(join(goldenDir, 'overflow_mid_list', 'koveta.chn')))]];
  for (const [name, chn] of cases) {
    const wholeFiles = new Map([['koveta.chn', chn.slice()]]);
    const whole = await run(await converter, { args: ['koveta'], env: {}, files: wholeFiles });
    const { context, messages } = workerContext();
    await context.onmessage({ data: { id: 1, module: await converter, args: ['koveta'], files: [['koveta.chn', chn.slice()]], summary: { head: 4000, tail: 40 } } });
    const { result } = messages.at(-1);
    assert.ok(result, name);
    assert.equal(result.status, whole.status, name);
    const blob = Buffer.from(await result.summary.blob.arrayBuffer());
    assert.ok(blob.equals(Buffer.from(whole.stdout)), `${name}: the Blob is the whole listing`);
    const expected = wholeSummary(whole.stdout, 4000, 40);
    assert.deepEqual(plain(result.summary.listed), expected.listed, name);
    assert.deepEqual(plain(result.summary.lines), plain(expected.lines), name);
    assert.equal(result.summary.length, whole.stdout.length, name);
    assert.ok(Buffer.from(result.stdout).equals(expected.bytes), `${name}: the bytes shown`);
    for (const [file, bytes] of result.files) assert.ok(Buffer.from(bytes).equals(Buffer.from(wholeFiles.get(file))), `${name}: ${file}`);
    assert.equal(result.files.length, wholeFiles.size, name);
  }
});
