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
