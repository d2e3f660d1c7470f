// The page in a real browser: Debian's Chromium driven by playwright-core.
// Each state is also saved as a screenshot in KOVETA_SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const env = process.env;
const pageDir = env.KOVETA_PAGE_DIR;
const goldenDir = env.KOVETA_GOLDEN_DIR;
const shots = env.KOVETA_SCREENSHOT_DIR;
const pageUrl = pathToFileURL(join(pageDir, 'index.html')).href;
const pageBase = pathToFileURL(pageDir).href + '/';

if (!env.KOVETA_CHROMIUM || !existsSync(env.KOVETA_CHROMIUM)) {
  console.log('SKIP: no chromium found (Debian: apt-get install chromium)');
  process.exit(77);
}
const { chromium } = require('playwright-core');

// No background traffic of the browser's own: this machine has no network.
const chromiumFlags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

let browser;
before(async () => {
  mkdirSync(shots, { recursive: true });
  browser = await chromium.launch({ executablePath: env.KOVETA_CHROMIUM, args: chromiumFlags });
});
after(async () => {
  await browser?.close();
});

// A page with every request it makes recorded, and page errors failing the test.
async function openPage({ url = pageUrl, viewport = { width: 1200, height: 900 }, colorScheme = 'light', bypassCSP = false, init = null } = {}) {
  const context = await browser.newContext({ viewport, acceptDownloads: true, colorScheme, bypassCSP });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  // Blob URLs (the page's worker and its downloads) are the page's own memory, no request.
  context.on('request', (request) => { if (!request.url().startsWith('blob:')) requests.push(request.url()); });
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return { context, page, requests, errors };
}

async function shot(page, name) {
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

async function convertFiles(page, { list, rx, tx }) {
  await page.setInputFiles('#list-file', list);
  if (rx) await page.setInputFiles('#rx-file', rx);
  if (tx) await page.setInputFiles('#tx-file', tx);
  await page.click('#convert-button');
  await page.waitForSelector('body[data-converted]');
}

// The bytes of a download started by the link.
async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return readFileSync(await file.path());
}

// The listing as the page shows it, back in the console's bytes.
async function listingShown(page) {
  const lines = await page.$$eval('#listing .line', (spans) => spans.map((s) => {
    const copy = s.cloneNode(true);
    for (const note of copy.querySelectorAll('.warning')) note.remove();
    return copy.textContent.replace(/\u200b/g, '');
  }));
  return Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'latin1');
}

function reportIn(listing) {
  const lines = listing.toString('latin1').split('\r\n');
  return lines[lines.length - 2];
}

describe('convert', () => {
  test('the page loads from file:// and asks for nothing but its own files', async () => {
    const { context, page, requests, errors } = await openPage();
    await shot(page, '01-loaded');
    assert.deepEqual(errors, []);
    for (const url of requests) assert.ok(url.startsWith(pageBase), `request outside the page: ${url}`);
    assert.equal(await page.isDisabled('#convert-button'), true);
    await context.close();
  });

  // Golden cases: the channel list, existing images, and the expected
  // images, listing and status, checked in with the test suite.
  // What the hex view marks in the receive image: records, the trailer's
  // row, rows kept from the image before.
  const hexMarks = {
    band_list: { records: 10, trailer: '0050', kept: 0 },
    longer_existing_image: { records: 2, trailer: '0010', kept: 2 },
    overflow_mid_list: { records: 3, trailer: '0018', kept: 0 },
  };
  const goldenCases = ['band_list', 'overflow_mid_list', 'longer_existing_image', 'type_mismatch_first_line'];
  for (const name of goldenCases) {
    test(`golden case ${name}: the downloads are the expected images`, async () => {
      const dir = join(goldenDir, name);
      const { context, page, requests, errors } = await openPage();
      const before = join(dir, 'before');
      await convertFiles(page, {
        list: join(dir, 'koveta.chn'),
        rx: existsSync(before) ? join(before, 'KOVETARX.BIN') : null,
        tx: existsSync(before) ? join(before, 'KOVETATX.BIN') : null,
      });
      const expected = (file) => readFileSync(join(dir, 'expected', file));
      const status = Number(expected('status').toString().trim());
      await shot(page, `02-golden-${name}`);
      assert.equal((await page.textContent('#run-end .exit-status')).trim(), `Exit status ${status}`);
      assert.deepEqual(await listingShown(page), expected('listing'));
      if (status !== 0) {
        assert.equal((await page.textContent('#run-end pre.report')).trim(), reportIn(expected('listing')));
      }
      const marks = hexMarks[name];
      if (marks) {
        assert.equal(await page.locator('#hex-rx tr.record').count(), marks.records);
        assert.equal(await page.textContent('#hex-rx tr.trailer td.offset'), marks.trailer);
        assert.equal(await page.locator('#hex-rx tr.tail').count(), marks.kept);
      }
      assert.deepEqual(await download(page, '#download-rx'), expected('KOVETARX.BIN'));
      assert.deepEqual(await download(page, '#download-tx'), expected('KOVETATX.BIN'));
      assert.deepEqual(errors, []);
      for (const url of requests) assert.ok(url.startsWith(pageBase), `request outside the page: ${url}`);
      await context.close();
    });
  }

  test('the bundled example gives the images of the converter under Node\'s WASI', async () => {
    const work = mkdtempSync(join(tmpdir(), 'koveta-example-'));
    copyFileSync(env.KOVETA_EXAMPLE, join(work, 'koveta.chn'));
    const native = spawnSync(process.execPath, ['--disable-warning=ExperimentalWarning', env.KOVETA_WASI_RUN, env.KOVETA_CONVERTER],
      { cwd: work, stdio: ['ignore', 'pipe', 'pipe'] });
    assert.equal(native.status, 0, native.stderr.toString());
    const { context, page } = await openPage();
    await convertFiles(page, { list: env.KOVETA_EXAMPLE });
    await shot(page, '03-example');
    // The picture for the README: the section after the conversion.
    const results = await page.locator('#convert-status').boundingBox();
    const chart = await page.locator('#convert-channels').boundingBox();
    const bottom = Math.min(chart.y + Math.min(chart.height, 420), results.y + 1500);
    await page.screenshot({ path: join(shots, 'readme.png'), fullPage: true,
      clip: { x: 0, y: results.y - 12, width: 1200, height: bottom - results.y + 12 } });
    assert.equal((await page.textContent('#run-end .exit-status')).trim(), 'Exit status 0');
    assert.deepEqual(await listingShown(page), native.stdout);
    assert.deepEqual(await download(page, '#download-rx'), readFileSync(join(work, 'KOVETARX.BIN')));
    assert.deepEqual(await download(page, '#download-tx'), readFileSync(join(work, 'KOVETATX.BIN')));
    await context.close();
    rmSync(work, { recursive: true });
  });

  // 3,000 lines: a listing of one piece of the worker's; 140,000: of nine,
  // over 16 MiB, after which the page lets its worker go.
  for (const count of [3000, 140000]) {
    const title = count === 3000 ? 'a long list' : `a list of ${count.toLocaleString('en')} lines`;
    test(`${title}: the listing shown cut, its download and the images whole`, async () => {
      const work = mkdtempSync(join(tmpdir(), 'koveta-long-'));
      const lines = [];
      for (let i = 0; i < count; i++) {
        const rx = 144000 + 12.5 * ((i * 37) % 320);
        lines.push(`${String(rx).padStart(8)}  ${String(rx - 600).padStart(8)}`);
      }
      writeFileSync(join(work, 'koveta.chn'), `${lines.join('\r\n')}\r\n`);
      const native = spawnSync(process.execPath, ['--disable-warning=ExperimentalWarning', env.KOVETA_WASI_RUN, env.KOVETA_CONVERTER],
        { cwd: work, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 26 });
      assert.equal(native.status, 0, native.stderr.toString());
      const { context, page, errors } = await openPage();
      await convertFiles(page, { list: join(work, 'koveta.chn') });
      assert.equal(await page.locator('#listing .elided').count(), 1);
      // The first 4,000 lines and the last 40 shown, the number left out said.
      const listingLines = native.stdout.toString('latin1').split('\r\n').slice(0, -1);
      const shown = Buffer.from([...listingLines.slice(0, 4000), ...listingLines.slice(-40)].map((l) => `${l}\r\n`).join(''), 'latin1');
      assert.deepEqual(await listingShown(page), shown);
      assert.match(await page.textContent('#listing .elided'), new RegExp(`${listingLines.length - 4040} lines more`));
      assert.match(await page.textContent('#run-end'), new RegExp(`Records written: ${count} to the receive image, ${count} to the transmit image`));
      assert.ok((await download(page, '#download-listing')).equals(native.stdout), 'the listing downloaded');
      assert.deepEqual(await download(page, '#download-rx'), readFileSync(join(work, 'KOVETARX.BIN')));
      assert.deepEqual(await download(page, '#download-tx'), readFileSync(join(work, 'KOVETATX.BIN')));
      assert.deepEqual(errors, []);
      await context.close();
      rmSync(work, { recursive: true });
    });
  }

  test('the example list and the conversion work from the keyboard alone', async () => {
    const { context, page } = await openPage();
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement.id === 'example-button')) break;
    }
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'convert-button');
    await page.keyboard.press('Enter');
    await page.waitForSelector('body[data-converted="0"]');
    await shot(page, '04-keyboard');
    assert.match(await page.textContent('#convert-status'), /exit status 0/);
    await context.close();
  });

  test('files dropped on the form go where their names say', async () => {
    const { context, page } = await openPage();
    const list = readFileSync(env.KOVETA_EXAMPLE).toString('latin1');
    const image = readFileSync(join(goldenDir, 'longer_existing_image', 'before', 'KOVETARX.BIN')).toString('latin1');
    const drop = await page.evaluateHandle(([listText, imageText]) => {
      const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes(listText)], 'koveta.chn'));
      data.items.add(new File([bytes(imageText)], 'kovetarx.bin'));
      return data;
    }, [list, image]);
    await page.dispatchEvent('#convert-form', 'drop', { dataTransfer: drop });
    await page.waitForFunction(() => !document.getElementById('convert-button').disabled);
    assert.equal(await page.textContent('#list-note'), `koveta.chn, ${list.length} bytes`);
    assert.equal(await page.textContent('#rx-note'), `kovetarx.bin, ${image.length} bytes`);
    assert.equal(await page.textContent('#tx-note'), 'None: a new image');
    await context.close();
  });

  test('choosing files moves nothing on the page', async () => {
    const { context, page } = await openPage();
    // The file fields and what follows them up to the editor, which then shows the list.
    const box = async () => {
      const first = await page.locator('#convert-form .field').first().boundingBox();
      const editor = await page.locator('#editor-title').boundingBox();
      return { ...first, editorTop: editor.y };
    };
    const empty = await box();
    const long = join(mkdtempSync(join(tmpdir(), 'koveta-name-')), `${'a-very-long-channel-list-name-'.repeat(6)}.chn`);
    copyFileSync(env.KOVETA_EXAMPLE, long);
    await page.setInputFiles('#list-file', long);
    await page.waitForFunction(() => !document.getElementById('convert-button').disabled);
    assert.deepEqual(await box(), empty);
    await context.close();
  });

  for (const [name, viewport] of [['phone', { width: 360, height: 740 }], ['zoom-200', { width: 640, height: 450 }]]) {
    test(`at ${name} width the converted page needs no sideways scrolling`, async () => {
      const { context, page } = await openPage({ viewport });
      await convertFiles(page, { list: join(goldenDir, 'overflow_mid_list', 'koveta.chn') });
      await shot(page, `05-${name}`);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.equal(overflow, 0);
      await context.close();
    });
  }

  test('served by a static host, the page asks only that host for its own files', async () => {
    const { server, origin } = await staticServer();
    try {
      const { context, page, requests, errors } = await openPage({ url: origin });
      // The service worker fetches the page's files once, to keep them.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => Boolean(navigator.serviceWorker.controller));
      const loaded = requests.length;
      await convertFiles(page, { list: env.KOVETA_EXAMPLE });
      assert.equal((await page.textContent('#run-end .exit-status')).trim(), 'Exit status 0');
      assert.deepEqual(errors, []);
      for (const url of requests) assert.ok(url.startsWith(origin) || url.startsWith('blob:'), `request elsewhere: ${url}`);
      assert.equal(requests.length, loaded, 'requests after the page loaded');
      await context.close();
    } finally {
      server.close();
    }
  });
});

// The page's folder on a local server, 127.0.0.1 only.
async function staticServer() {
  const types = { '.svg': 'image/svg+xml', '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json' };
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
    if (!readdirSync(pageDir).includes(name)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[extname(name)] || 'application/octet-stream' });
    response.end(readFileSync(join(pageDir, name)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}/` };
}

describe('installable', () => {
  test('served over http, the page keeps itself and converts with no network after a reload', async () => {
    const { server, origin } = await staticServer();
    const { context, page, errors } = await openPage({ url: origin });
    try {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => Boolean(navigator.serviceWorker.controller));
      assert.equal(await page.getAttribute('link[rel="manifest"]', 'href'), 'manifest.webmanifest');
      const manifest = JSON.parse(await (await fetch(`${origin}manifest.webmanifest`)).text());
      assert.equal(manifest.short_name, 'koveta');
      assert.equal(manifest.display, 'standalone');
      await new Promise((resolve) => server.close(resolve));
      server.closeAllConnections?.();
      await context.setOffline(true);
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      await page.click('#example-button');
      await convertAndWaitFor(page);
      assert.equal(await page.getAttribute('body', 'data-state'), 'clean');
      assert.deepEqual(await download(page, '#download-rx'), readFileSync(join(goldenDir, 'bundled_example', 'expected', 'KOVETARX.BIN')));
      assert.deepEqual(errors, []);
    } finally {
      server.close();
      await context.close();
    }
  });

  test('opened from file://, the page registers no service worker', async () => {
    const { context, page } = await openPage();
    assert.equal(await page.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
    assert.equal(await page.evaluate(() => location.protocol), 'file:');
    await context.close();
  });
});

async function convertAndWaitFor(page) {
  await page.click('#convert-button');
  await page.waitForSelector('body[data-converted]');
}

// The records of an image read back by the layout alone: per record the
// fine count from bytes 1 and 2, the coarse count from bytes 3 to 5.
function recordsOf(image) {
  const records = [];
  for (let at = 0; at + 8 <= image.length; at += 8) {
    if (image[at] === 0x00 && image[at + 1] === 0xff && image[at + 2] === 0xff) break;
    records.push({ fine: image[at] + 16 * image[at + 1], coarse: image[at + 2] + 16 * image[at + 3] + 256 * image[at + 4] });
  }
  return records;
}

async function tableRows(page, selector) {
  return page.$$eval(`${selector} tbody tr`, (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent)));
}

async function hasTools(page) {
  return page.evaluate(() => Boolean(globalThis.KovetaPrograms.modules['koveta-tools']));
}

describe('check and decode', () => {
  test('a list with LF line ends shows the check\'s warning beside its channel', async (t) => {
    const { context, page } = await openPage();
    if (!(await hasTools(page))) {
      t.skip('the page carries no tools');
      await context.close();
      return;
    }
    const list = join(mkdtempSync(join(tmpdir(), 'koveta-lf-')), 'koveta.chn');
    writeFileSync(list, '  145500    145500\n  145600    145000\n');
    await convertFiles(page, { list });
    await shot(page, '06-lf-only');
    const rows = await tableRows(page, '#convert-channels');
    assert.equal(rows.length, 1, 'the LF-only list reads as one line');
    assert.match(rows[0][rows[0].length - 1], /LF/);
    assert.match(await page.textContent('#listing .line:nth-of-type(2) .warning'), /line 1, column \d+: .*LF/);
    await context.close();
  });

  test('converting the golden band list marks its off-raster channels in the band chart', async (t) => {
    const { context, page } = await openPage();
    if (!(await hasTools(page))) {
      t.skip('the page carries no tools');
      await context.close();
      return;
    }
    await convertFiles(page, { list: join(goldenDir, 'band_list', 'koveta.chn') });
    await shot(page, '07-band-chart');
    const marked = await page.$$eval('#convert-channels .off-mark', (marks) => marks.length);
    assert.ok(marked >= 2, `off-raster marks: ${marked}`);
    const rows = await tableRows(page, '#convert-channels');
    assert.equal(rows.length, 10);
    assert.match(rows[8].join(' '), /raster/);
    await context.close();
  });

  test('decoding the golden images gives their channel table and a list that converts back to them', async (t) => {
    const { context, page, requests } = await openPage();
    if (!(await hasTools(page))) {
      t.skip('the page carries no tools');
      await context.close();
      return;
    }
    const dir = join(goldenDir, 'band_list', 'expected');
    const rx = readFileSync(join(dir, 'KOVETARX.BIN'));
    const tx = readFileSync(join(dir, 'KOVETATX.BIN'));
    await page.setInputFiles('#decode-rx', join(dir, 'KOVETARX.BIN'));
    await page.setInputFiles('#decode-tx', join(dir, 'KOVETATX.BIN'));
    const loaded = requests.length;
    await page.click('#decode-button');
    await page.waitForSelector('body[data-decoded]');
    await shot(page, '08-decoded');
    const rows = await tableRows(page, '#decode-channels');
    const expected = recordsOf(rx).map((r, i) => {
      const t2 = recordsOf(tx)[i];
      return [String(i + 1), String(800 * r.coarse + 12.5 * r.fine + 21600), String(r.coarse), String(r.fine),
        String(800 * t2.coarse + 12.5 * t2.fine), String(t2.coarse), String(t2.fine)];
    });
    assert.deepEqual(rows.map((row) => row.slice(0, 7)), expected);
    const list = await download(page, '#download-chn');
    assert.equal(requests.length, loaded, 'requests after the page loaded');

    // The list the decoder wrote converts to the same images.
    const work = mkdtempSync(join(tmpdir(), 'koveta-round-'));
    writeFileSync(join(work, 'koveta.chn'), list);
    await convertFiles(page, { list: join(work, 'koveta.chn') });
    assert.deepEqual(await download(page, '#download-rx'), rx);
    assert.deepEqual(await download(page, '#download-tx'), tx);
    await context.close();
  });
});

// ---- The workbench: editor, honest results, chip downloads, accessibility --

const viewports = [['laptop', { width: 1280, height: 800 }], ['phone', { width: 390, height: 844 }]];
const fixtures = join(import.meta.dirname, 'fixtures');
const golden = (name, file) => readFileSync(join(goldenDir, name, ...file.split('/')));
const scratch = (name, bytes) => {
  const path = join(mkdtempSync(join(tmpdir(), 'koveta-page-')), name);
  writeFileSync(path, bytes);
  return path;
};

// After a run: focus on the result's heading, and the heading inside the viewport.
async function assertResultInView(page) {
  assert.equal(await page.evaluate(() => document.activeElement.id), 'result-title');
  const box = await page.locator('#result-title').boundingBox();
  const { height } = page.viewportSize();
  assert.ok(box.y >= 0 && box.y + box.height <= height, `result heading at ${box.y}..${box.y + box.height} of ${height}`);
}

async function convertAndWait(page) {
  await page.click('#convert-button');
  await page.waitForSelector('body[data-converted]');
}

// The blob downloads the convert section offers.
async function liveDownloads(page) {
  return page.$$eval('#convert a[href^="blob:"]', (links) => links.map((l) => l.textContent));
}

// Tabs until the element has focus.
async function tabTo(page, id) {
  for (let i = 0; i < 80; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((want) => document.activeElement.id === want, id)) return;
  }
  assert.fail(`no focus on #${id} by Tab`);
}

// A cell as a radio amateur would type it: MHz, a shift from receive, or
// nothing when transmit is the receive frequency.
function typedCells(line, index) {
  const rx = Number(line.slice(0, 8));
  const tx = Number(line.slice(10, 18));
  const receive = String(rx / 1000);
  if (tx === rx) return [receive, ''];
  if (index % 2 === 0 && Number.isInteger(rx - tx)) {
    const shiftKhz = tx - rx;
    return [receive, Math.abs(shiftKhz) >= 1000 ? `${shiftKhz < 0 ? '-' : '+'}${Math.abs(shiftKhz) / 1000} MHz` : `${shiftKhz < 0 ? '-' : '+'}${Math.abs(shiftKhz)} kHz`];
  }
  return [receive, String(tx / 1000)];
}

describe('workbench', () => {
  for (const [name, viewport] of viewports) {
    test(`${name}: the example typed with the keyboard alone gives the golden list and images`, async () => {
      const { context, page, errors } = await openPage({ viewport });
      const list = golden('bundled_example', 'koveta.chn');
      const lines = list.toString('latin1').split('\r\n').slice(0, -1);
      await page.focus('#grid-body input');
      for (const [i, line] of lines.entries()) {
        const [receive, transmit] = typedCells(line, i);
        await page.keyboard.type(receive);
        await page.keyboard.press('Tab');
        if (transmit) await page.keyboard.type(transmit);
        await page.keyboard.press('Enter');
      }
      assert.equal(await page.inputValue('#list-text'), list.toString('latin1').replace(/\r\n/g, '\n'));
      await tabTo(page, 'convert-button');
      await page.keyboard.press('Enter');
      await page.waitForSelector('body[data-converted]');
      await assertResultInView(page);
      await shot(page, `10-typed-${name}`);
      assert.equal(await page.getAttribute('body', 'data-state'), 'clean');
      assert.deepEqual(await download(page, '#download-list'), list);
      assert.deepEqual(await download(page, '#download-rx'), golden('bundled_example', 'expected/KOVETARX.BIN'));
      assert.deepEqual(await download(page, '#download-tx'), golden('bundled_example', 'expected/KOVETATX.BIN'));
      assert.deepEqual(errors, []);
      await context.close();
    });

    test(`${name}: an LF-only list is amber, and the fix gives the 44-channel golden images`, async () => {
      const { context, page } = await openPage({ viewport });
      const list = golden('bundled_example', 'koveta.chn');
      await page.setInputFiles('#list-file', scratch('koveta.chn', list.toString('latin1').replace(/\r\n/g, '\n')));
      await convertAndWait(page);
      await assertResultInView(page);
      await shot(page, `11-lf-${name}`);
      assert.equal(await page.getAttribute('body', 'data-state'), 'warned');
      assert.match(await page.textContent('#result-title'), /LF line ends.*one channel/);
      // Plain Convert is the console's run: one record on each side.
      assert.match(await page.textContent('#run-end'), /Records written: 1 to the receive image, 1 to the transmit image/);
      await page.click('#fix-line-ends');
      await page.waitForSelector('body[data-state="clean"]');
      await assertResultInView(page);
      await shot(page, `12-lf-fixed-${name}`);
      assert.match(await page.textContent('#result-title'), /44 channels/);
      assert.equal((await page.textContent('#download-list')).trim(), 'Download the fixed koveta.chn');
      assert.deepEqual(await download(page, '#download-list'), list);
      assert.deepEqual(await download(page, '#download-rx'), golden('bundled_example', 'expected/KOVETARX.BIN'));
      assert.deepEqual(await download(page, '#download-tx'), golden('bundled_example', 'expected/KOVETATX.BIN'));
      await context.close();
    });

    test(`${name}: an LF-only list too long for one line stops, and the fix converts every channel`, async () => {
      const { context, page } = await openPage({ viewport });
      // 2,000 channels of 19 bytes with LF: one line of 38,000 characters to the converter.
      const lines = [];
      for (let i = 0; i < 2000; i++) {
        const rx = 145000 + 12.5 * (i % 160);
        lines.push(`${String(rx).padStart(8)}  ${String(rx - 600).padStart(8)}`);
      }
      await page.setInputFiles('#list-file', scratch('koveta.chn', lines.join('\n') + '\n'));
      await convertAndWait(page);
      assert.equal(await page.getAttribute('body', 'data-state'), 'stopped');
      assert.match(await page.textContent('#run-end'), /LF line ends/);
      await page.click('#fix-line-ends');
      await page.waitForSelector('body[data-state="clean"]');
      await assertResultInView(page);
      assert.match(await page.textContent('#run-end'), /Records written: 2000 to the receive image, 2000 to the transmit image/);
      assert.deepEqual(await download(page, '#download-list'), Buffer.from(lines.join('\r\n') + '\r\n', 'latin1'));
      await context.close();
    });

    test(`${name}: a stopped run leads with the plain cause, the console report below`, async () => {
      const { context, page } = await openPage({ viewport });
      await page.setInputFiles('#list-file', join(goldenDir, 'overflow_mid_list', 'koveta.chn'));
      await convertAndWait(page);
      await assertResultInView(page);
      await shot(page, `13-stopped-${name}`);
      assert.equal(await page.getAttribute('body', 'data-state'), 'stopped');
      const first = await page.evaluate(() => document.getElementById('run-end').innerText.trim().split('\n')[0]);
      assert.match(first, /^Stopped at line 3, column 11: .*the counts are too large/);
      const title = await page.locator('#result-title').boundingBox();
      const report = await page.locator('#run-end pre.report').boundingBox();
      assert.ok(title.y + title.height <= report.y, 'the cause above the console report');
      assert.equal((await page.textContent('#run-end pre.report')).trim(), reportIn(golden('overflow_mid_list', 'expected/listing')));
      for (const id of ['#download-rx', '#download-tx']) {
        assert.match(await page.textContent(id), /stopped run: partly written/);
        assert.equal(await page.locator(`${id}.caution`).count(), 1);
      }
      await context.close();
    });
  }

  test('Clear and a new list remove every download of the run before', async () => {
    const { context, page } = await openPage();
    await page.click('#example-button');
    await convertAndWait(page);
    assert.ok((await liveDownloads(page)).length >= 3);
    await page.click('#clear-button');
    assert.deepEqual(await liveDownloads(page), []);
    assert.equal(await page.isHidden('#convert-results'), true);
    assert.equal(await page.inputValue('#list-text'), '');
    // A new file after a run: the same.
    await page.click('#example-button');
    await convertAndWait(page);
    assert.ok((await liveDownloads(page)).length >= 3);
    await page.setInputFiles('#list-file', join(goldenDir, 'band_list', 'koveta.chn'));
    await page.waitForSelector('#convert-results', { state: 'hidden' });
    assert.deepEqual(await liveDownloads(page), []);
    assert.equal(await page.isHidden('#convert-results'), true);
    // And typing in the editor.
    await convertAndWait(page);
    await page.focus('#grid-body input');
    await page.keyboard.type('1');
    await page.waitForSelector('#convert-results', { state: 'hidden' });
    assert.deepEqual(await liveDownloads(page), []);
    await context.close();
  });

  for (const [label, bytes, what] of [
    ['a picture', readFileSync(join(goldenDir, '..', '..', '..', 'docs', 'koveta-page.png')), /is a PNG picture, not a channel list/],
    ['binary bytes', Buffer.from(Array.from({ length: 512 }, (_, i) => (i * 97 + 13) % 256)), /is binary data/],
    ['an empty file', Buffer.alloc(0), /is an empty file, not a channel list/],
  ]) {
    test(`${label} is named as no channel list before converting, its images marked`, async () => {
      const { context, page } = await openPage();
      await page.setInputFiles('#list-file', scratch('koveta.chn', bytes));
      await page.waitForFunction(() => document.getElementById('list-note').textContent !== 'No file chosen');
      assert.match(await page.textContent('#convert-status'), what);
      assert.equal((await page.textContent('#convert-button')).trim(), 'Convert anyway');
      await convertAndWait(page);
      assert.equal(await page.getAttribute('body', 'data-state'), 'warned');
      assert.match(await page.textContent('#result-title'), what);
      for (const id of ['#download-rx', '#download-tx']) {
        assert.match(await page.textContent(id), /not made from a channel list/);
      }
      await context.close();
    });
  }

  test('the check runs as one types and marks the cell it is about', async (t) => {
    const { context, page } = await openPage();
    if (!(await hasTools(page))) {
      t.skip('the page carries no tools');
      await context.close();
      return;
    }
    await page.focus('#grid-body input');
    for (const [receive, transmit] of [['145.5', ''], ['145.6', '-600 kHz'], ['145.237', '']]) {
      await page.keyboard.type(receive);
      await page.keyboard.press('Tab');
      await page.keyboard.type(transmit);
      await page.keyboard.press('Enter');
    }
    const flagged = page.locator('#grid-body input.flag-warning[aria-invalid="true"]');
    await flagged.first().waitFor();
    const cells = await flagged.evaluateAll((inputs) => inputs.map((i) => `${i.dataset.row}:${i.dataset.column}`));
    assert.deepEqual(cells.sort(), ['2:receive', '2:transmit']);
    assert.match(await page.textContent('#check-live'), /Line 3, column 1: 145237 kHz is off the 12\.5 kHz raster/);
    await shot(page, '14-live-check');
    // Mended, the marks go.
    await page.fill('#grid-body input[data-row="2"][data-column="receive"]', '145.2375');
    await page.waitForSelector('#check-live .check-clean');
    assert.equal(await flagged.count(), 0);
    await context.close();
  });

  test('the text view and the grid write each other; a value too wide for its field is named', async () => {
    const { context, page } = await openPage();
    await page.fill('#list-text', '  145500    145500  Home\n145612.5  145012.5\n');
    assert.deepEqual(await page.$$eval('#grid-body tr', (rows) => rows.map((r) => [...r.querySelectorAll('input')].map((i) => i.value))),
      [['145.5', '', 'Home'], ['145.6125', '145.0125', '']]);
    await page.fill('#grid-body input[data-row="1"][data-column="transmit"]', '430.00625');
    assert.equal(await page.inputValue('#list-text'), '  145500    145500  Home\n145612.5  430006.25\n');
    assert.match(await page.textContent('#check-live'), /430006\.25 takes 9 columns, the field has 8/);
    await context.close();
  });

  test('the grid by the keyboard: arrows, Alt with an arrow moves a line, Ctrl+Delete deletes it, a pasted list fills it', async () => {
    const { context, page } = await openPage();
    await page.focus('#grid-body input');
    for (const receive of ['145.5', '145.6', '145.7']) {
      await page.keyboard.type(receive);
      await page.keyboard.press('Enter');
    }
    const text = () => page.inputValue('#list-text');
    assert.equal(await text(), '  145500    145500\n  145600    145600\n  145700    145700\n');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Alt+ArrowUp');
    assert.equal(await text(), '  145500    145500\n  145700    145700\n  145600    145600\n');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.row), '1');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Control+Delete');
    assert.equal(await text(), '  145700    145700\n  145600    145600\n');
    // A whole list pasted into a cell goes into the text view and fills the grid.
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '  438650    431050  R70\r\n  433500    433500\r\n');
      document.querySelector('#grid-body input').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    assert.equal(await text(), '  438650    431050  R70\n  433500    433500\n');
    assert.deepEqual(await page.$$eval('#grid-body tr', (rows) => rows.map((r) => [...r.querySelectorAll('input')].map((i) => i.value))),
      [['438.65', '431.05', 'R70'], ['433.5', '', '']]);
    await context.close();
  });

  test('with a chip chosen, each image padded with FF and as Intel HEX', async () => {
    const { context, page } = await openPage();
    await page.click('#example-button');
    await page.selectOption('#chip', { label: '2716 (2 KiB)' });
    await convertAndWait(page);
    for (const name of ['KOVETARX', 'KOVETATX']) {
      const image = golden('bundled_example', `expected/${name}.BIN`);
      const padded = Buffer.alloc(2048, 0xff);
      image.copy(padded);
      const bin = await download(page, `#chip-downloads a[download="${name}-2716.BIN"]`);
      assert.deepEqual(bin, padded);
      const hex = scratch(`${name}.HEX`, await download(page, `#chip-downloads a[download="${name}-2716.HEX"]`));
      const back = spawnSync('srec_cat', [hex, '-Intel', '-o', `${hex}.bin`, '-Binary']);
      if (back.error) continue;
      assert.equal(back.status, 0, back.stderr.toString());
      assert.deepEqual(readFileSync(`${hex}.bin`), padded);
    }
    await context.close();
  });

  test('a CHIRP CSV export opened as the list gives its channels', async (t) => {
    const { context, page } = await openPage();
    if (!(await hasTools(page))) {
      t.skip('the page carries no tools');
      await context.close();
      return;
    }
    await page.setInputFiles('#list-file', join(fixtures, 'chirp_channels.csv'));
    await page.waitForFunction(() => /Imported|could not be imported/.test(document.getElementById('convert-status').textContent));
    assert.match(await page.textContent('#convert-status'), /^Imported chirp_channels\.csv/);
    const lines = (await page.inputValue('#list-text')).split('\n');
    assert.equal(lines[0].slice(0, 18), '  145500    145500');
    assert.equal(lines[1].slice(0, 18), '  145600    145000');
    assert.match(lines[0].slice(20), /Home, 2 m/);
    await convertAndWait(page);
    assert.deepEqual(await download(page, '#download-list'), readFileSync(join(fixtures, 'chirp_channels.chn')));
    await context.close();
  });

  // The check's JSON, as the page parses it, with every message renamed (the
  // marks and warnings come from kinds, lines and sides alone), or no JSON at all.
  const renameMessages = () => {
    const parse = JSON.parse;
    JSON.parse = (text, reviver) => {
      const value = parse(text, reviver);
      for (const f of (value && Array.isArray(value.findings) && value.findings) || []) {
        f.renamed = f.message;
        delete f.message;
      }
      return value;
    };
  };
  const breakJson = () => {
    const parse = JSON.parse;
    JSON.parse = (text, reviver) => {
      if (/"findings"/.test(text)) throw new SyntaxError('no JSON here');
      return parse(text, reviver);
    };
  };

  test('the page reads the check\'s kinds, not its message text; a report that is no JSON is a failed check', async (t) => {
    let { context, page } = await openPage({ init: renameMessages });
    if (!(await hasTools(page))) {
      t.skip('the page carries no tools');
      await context.close();
      return;
    }
    await convertFiles(page, { list: join(goldenDir, 'band_list', 'koveta.chn') });
    const marked = await page.$$eval('#convert-channels .off-mark', (marks) => marks.length);
    assert.ok(marked >= 2, `off-raster marks: ${marked}`);
    assert.match(await page.textContent('#convert-results .run-warnings'), /off raster/);
    assert.doesNotMatch(await page.textContent('#convert-results'), /undefined/);
    await context.close();

    ({ context, page } = await openPage({ init: renameMessages }));
    await page.focus('#grid-body input');
    await page.keyboard.type('145.237');
    await page.keyboard.press('Enter');
    const flagged = page.locator('#grid-body input.flag-warning[aria-invalid="true"]');
    await flagged.first().waitFor();
    const cells = await flagged.evaluateAll((inputs) => inputs.map((i) => `${i.dataset.row}:${i.dataset.column}`));
    assert.deepEqual(cells.sort(), ['0:receive', '0:transmit']);
    assert.match(await page.textContent('#check-live'), /Line 1, column 1: off raster/);
    await context.close();

    ({ context, page } = await openPage({ init: breakJson }));
    await page.focus('#grid-body input');
    await page.keyboard.type('145.237');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#check-live .check-failed');
    assert.match(await page.textContent('#check-live'), /The check failed/);
    assert.equal(await page.locator('#grid-body input.flag-warning').count(), 0);
    assert.equal(await page.locator('#check-live .check-clean').count(), 0);
    await context.close();
  });

  test('the dumps read back from the chips: verified, or the first channel that differs', async () => {
    const { context, page } = await openPage();
    await page.click('#example-button');
    await convertAndWait(page);
    const rx = golden('bundled_example', 'expected/KOVETARX.BIN');
    const tx = golden('bundled_example', 'expected/KOVETATX.BIN');
    const dump = (image, size) => {
      const out = Buffer.alloc(size, 0xff);
      image.copy(out);
      return out;
    };
    const cases = [
      // [receive dump, transmit dump, the page's verdict]
      [dump(rx, 2048), dump(tx, 512), /^Receive chip: verified, the image and then 1693 bytes of FF\.Transmit chip: verified, the image and then 157 bytes of FF\.$/, 'yes'],
      [rx, tx, /^Receive chip: verified\.Transmit chip: verified\.$/, 'yes'],
      [dump(rx, 2048), (() => { const d = dump(tx, 2048); d[8 * 4 + 2] ^= 1; return d; })(), /Transmit chip: differs first in channel 5, at byte 34 \(0x22\)/, 'no'],
      [(() => { const d = dump(rx, 2048); d[1000] = 0; return d; })(), null, /Receive chip: the image matches, but byte 1000 \(0x3E8\) after it is 0x00, not FF/, 'no'],
      [dump(rx, 3000), null, /no chip's size/, 'no'],
    ];
    for (const [rxDump, txDump, verdict, verified] of cases) {
      await page.setInputFiles('#verify-rx', scratch('rx-dump.bin', rxDump));
      if (txDump) await page.setInputFiles('#verify-tx', scratch('tx-dump.bin', txDump));
      else await page.setInputFiles('#verify-tx', []);
      await page.waitForFunction(() => !document.body.dataset.verified);
      await page.click('#verify-button');
      await page.waitForSelector('body[data-verified]');
      assert.match(await page.textContent('#verify-result'), verdict);
      assert.equal(await page.getAttribute('body', 'data-verified'), verified);
    }
    await shot(page, '15-verify');
    await context.close();
  });

  test('look and reach: ticks every MHz, the legend in forced colours, dark mode, stacked rows, no script', async () => {
    const { context, page } = await openPage({ viewport: { width: 390, height: 844 } });
    await page.setInputFiles('#list-file', join(goldenDir, 'band_list', 'koveta.chn'));
    await page.waitForFunction(() => !document.getElementById('convert-button').disabled);
    await convertAndWait(page);
    const ticks = await page.$$eval('#convert-channels .chart text.tick', (texts) => texts.map((t) => t.textContent));
    for (const mhz of ['430', '432', '434', '436', '438', '440']) assert.ok(ticks.includes(mhz), `tick ${mhz} in ${ticks}`);
    // The channel table in stacked rows: nothing to scroll sideways.
    const table = await page.$eval('#convert-channels .table-scroll', (e) => [e.scrollWidth, e.clientWidth]);
    assert.ok(table[0] <= table[1], `table ${table[0]} wide in ${table[1]}`);
    await page.emulateMedia({ forcedColors: 'active' });
    const swatches = await page.$$eval('.legend .swatch', (all) => all.map((e) => {
      const style = getComputedStyle(e);
      return style.borderTopStyle !== 'none' || style.backgroundColor !== 'rgba(0, 0, 0, 0)';
    }));
    assert.deepEqual(swatches, [true, true, true]);
    await shot(page, '16-forced-colours');
    await page.emulateMedia({ forcedColors: 'none', colorScheme: 'dark' });
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(20, 24, 28)');
    await context.close();
    const noScript = await browser.newContext({ javaScriptEnabled: false });
    const bare = await noScript.newPage();
    await bare.goto(pageUrl);
    assert.match(await bare.innerText('body'), /This page needs JavaScript/);
    await noScript.close();
  });

  test('a large list: asked first, then run in the background with progress, one run at a time, cancelled', async () => {
    const { context, page, errors } = await openPage();
    const line = '  145500    145000\r\n';
    const big = scratch('koveta.chn', line.repeat(Math.ceil((8.5 * 1024 * 1024) / line.length)));
    await page.setInputFiles('#list-file', big);
    await page.waitForFunction(() => !document.getElementById('convert-button').disabled);
    assert.match(await page.textContent('#list-text-note'), /converted as it is, not shown here/);
    await page.click('#convert-button');
    assert.match(await page.textContent('#size-question'), /8\.5 MB, 445,645 lines/);
    await page.click('#size-no');
    assert.equal(await page.isHidden('#size-confirm'), true);
    assert.equal(await page.getAttribute('body', 'data-converted'), null);
    await page.click('#convert-button');
    await page.click('#size-yes');
    // The page answers while the worker converts: the bar moves, a second run cannot start.
    await page.waitForFunction(() => document.getElementById('convert-progress').value > 0);
    assert.equal(await page.isDisabled('#convert-button'), true);
    await page.click('#cancel-button');
    await page.waitForFunction(() => /Cancelled/.test(document.getElementById('convert-status').textContent));
    assert.equal(await page.isHidden('#cancel-button'), true);
    assert.equal(await page.isDisabled('#convert-button'), false);
    assert.deepEqual(await liveDownloads(page), []);
    // And after the cancel, a small list converts as before.
    await page.click('#example-button');
    await convertAndWait(page);
    assert.equal(await page.getAttribute('body', 'data-state'), 'clean');
    assert.deepEqual(errors, []);
    await context.close();
  });

  // A list above the editor's limit is not kept in the page: the worker
  // reads the chosen file again. Changed since it was chosen, it cannot be
  // read: the page says so and offers nothing; chosen again, it converts.
  test('a large list changed after it was chosen is to be chosen again', async () => {
    const { context, page, errors } = await openPage();
    const line = '  145500    145000\r\n';
    const path = scratch('koveta.chn', line.repeat(12000));
    await page.setInputFiles('#list-file', path);
    await page.waitForFunction(() => !document.getElementById('convert-button').disabled);
    assert.match(await page.textContent('#list-note'), /240000 bytes/);
    writeFileSync(path, line.repeat(12001));
    await page.click('#convert-button');
    await page.waitForFunction(() => !document.getElementById('convert-button').disabled);
    assert.match(await page.textContent('#convert-status'), /could not be read again/);
    assert.deepEqual(await liveDownloads(page), []);
    assert.equal(await page.isDisabled('#convert-button'), false);
    await page.setInputFiles('#list-file', path);
    await page.waitForFunction(() => /240020 bytes/.test(document.getElementById('list-note').textContent));
    await convertAndWait(page);
    assert.match(await page.textContent('#run-end'), /Records written: 12001 to the receive image/);
    assert.equal((await download(page, '#download-rx')).length, 12001 * 8 + 3);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // axe-core on every state of the page, in light and dark.
  const axePath = require.resolve('axe-core/axe.min.js');
  async function axeViolations(page) {
    if (!(await page.evaluate(() => Boolean(globalThis.axe)))) await page.addScriptTag({ path: axePath });
    const result = await page.evaluate(() => globalThis.axe.run(document, { resultTypes: ['violations'] }));
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`);
  }
  const states = {
    loaded: async () => {},
    typed: async (page) => {
      await page.focus('#grid-body input');
      await page.keyboard.type('145.237');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#grid-body input.flag-warning');
    },
    clean: async (page) => { await page.click('#example-button'); await convertAndWait(page); },
    warned: async (page) => {
      await page.setInputFiles('#list-file', scratch('koveta.chn', '  145500    145500\n  145600    145000\n'));
      await convertAndWait(page);
    },
    stopped: async (page) => {
      await page.setInputFiles('#list-file', join(goldenDir, 'overflow_mid_list', 'koveta.chn'));
      await convertAndWait(page);
    },
    decoded: async (page) => {
      await page.setInputFiles('#decode-rx', join(goldenDir, 'band_list', 'expected', 'KOVETARX.BIN'));
      await page.click('#decode-button');
      await page.waitForSelector('body[data-decoded]');
    },
  };
  for (const colorScheme of ['light', 'dark']) {
    for (const [name, viewport] of viewports) {
      test(`axe-core finds no violation in any state, ${colorScheme}, ${name}`, async () => {
        // One page through all states, Clear between them.
        const { context, page } = await openPage({ viewport, colorScheme, bypassCSP: true });
        for (const [state, reach] of Object.entries(states)) {
          await page.click('#clear-button');
          await reach(page);
          if (name === 'phone') await shot(page, `20-${state}-${colorScheme}-${name}`);
          assert.deepEqual(await axeViolations(page), [], `state ${state}`);
        }
        await context.close();
      });
    }
  }
});
