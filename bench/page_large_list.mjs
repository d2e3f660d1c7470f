// The page on a large list: a generated list of LINES lines (1,000,000 by
// default, about 20 MB) converted by the page's programs under Node (the
// page's WASI host, wasi-shim.js, on the main thread) and in Chromium (the
// page itself, its Web Worker), with the figures the page is held to: the
// time of each, the page's longest stall of its main thread during the
// run, and the peak memory of the page's renderer process (the tab's); the
// listing downloaded from the page is checked against Node's.
//
//   node bench/page_large_list.mjs PAGE_DIR [LINES]
//
// PAGE_DIR is build/wasm/page of a `cmake --workflow --preset wasm` build.
// Chromium: KOVETA_CHROMIUM (default /usr/bin/chromium); playwright-core from
// NODE_PATH (build/wasm/web-tests/node_modules).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const pageDir = resolve(process.argv[2] || 'build/wasm/page');
const lines = Number(process.argv[3] || 1000000);
const work = mkdtempSync(join(tmpdir(), 'koveta-bench-'));
const listPath = join(work, 'koveta.chn');

// On-raster channels of 2 m, each line 20 bytes with CR LF.
const parts = [];
for (let i = 0; i < lines; i++) {
  const rx = 144000 + 12.5 * ((i * 37) % 320);
  parts.push(`${String(rx).padStart(8)}  ${String(rx - 600).padStart(8)}\r\n`);
}
writeFileSync(listPath, parts.join(''));
const list = new Uint8Array(readFileSync(listPath));
console.log(`list: ${lines.toLocaleString('en')} lines, ${(list.length / 1e6).toFixed(1)} MB`);

// Under Node: the same host and module as the page.
const { run } = require(join(pageDir, 'wasi-shim.js'));
require(join(pageDir, 'koveta-programs.js'));
const module = await WebAssembly.compile(Buffer.from(globalThis.KovetaPrograms.modules.koveta, 'base64'));
const files = new Map([['koveta.chn', list]]);
const nodeStart = performance.now();
const result = await run(module, { args: ['koveta'], env: {}, files });
const nodeMs = performance.now() - nodeStart;
console.log(`node: ${(nodeMs / 1000).toFixed(1)} s, exit status ${result.status}, listing ${(result.stdout.length / 1e6).toFixed(1)} MB, ` +
  `peak RSS ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MB`);

// In Chromium: the page from file://, the list chosen, the size confirmed.
const { chromium } = require('playwright-core');
const server = await chromium.launchServer({ executablePath: process.env.KOVETA_CHROMIUM || '/usr/bin/chromium', args: ['--disable-gpu'] });
const browser = await chromium.connect(server.wsEndpoint());
const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
await page.goto(pathToFileURL(join(pageDir, 'index.html')).href);
await page.waitForSelector('body[data-ready="true"]');
await page.setInputFiles('#list-file', listPath);
await page.waitForFunction(() => !document.getElementById('convert-button').disabled);

// The tab's memory: the renderer process of this browser that runs the
// page's Web Worker (a thread named DedicatedWorker...); other renderers
// (a spare one, another browser's) are left out. Its resident memory is
// sampled while the page works, and its high-water mark read at the end.
const browserPid = server.process().pid;
const status = (pid) => {
  const fields = {};
  for (const line of readFileSync(`/proc/${pid}/status`, 'utf8').split('\n')) {
    const [key, value] = line.split(':');
    if (value) fields[key] = value.trim();
  }
  return fields;
};
const descends = (pid) => {
  for (let at = pid; at > 1; at = Number(status(at).PPid)) if (at === browserPid) return true;
  return false;
};
const hasWorker = (pid) => readdirSync(`/proc/${pid}/task`).some((task) => {
  try { return readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').startsWith('DedicatedWorker'); } catch { return false; }
});
let tabPid = null;
const findTab = () => {
  for (const line of execFileSync('ps', ['-C', 'chromium', '-o', 'pid=,args=']).toString().split('\n')) {
    const pid = Number(line.trim().split(/\s+/)[0]);
    if (line.includes('--type=renderer') && descends(pid) && hasWorker(pid)) return pid;
  }
  return null;
};
const kb = (text) => Number(text.split(/\s+/)[0]) / 1024;
let peak = 0;
let peakAnon = 0;
const sample = () => {
  tabPid = tabPid || findTab();
  if (!tabPid) return;
  const s = status(tabPid);
  peak = Math.max(peak, kb(s.VmRSS));
  peakAnon = Math.max(peakAnon, kb(s.RssAnon));
};
const sampler = setInterval(() => { try { sample(); } catch { /* a process ended */ } }, 50);

// The page's main thread: the longest gap between ticks of a 10 ms timer.
await page.evaluate(() => {
  globalThis.benchGap = 0;
  let last = performance.now();
  globalThis.benchTimer = setInterval(() => {
    const now = performance.now();
    globalThis.benchGap = Math.max(globalThis.benchGap, now - last);
    last = now;
  }, 10);
});
const pageStart = performance.now();
await page.click('#convert-button');
// Above the page's size limit (8 MiB) it asks first.
if (list.length > 8 * 1024 * 1024) await page.click('#size-yes');
const progressSeen = page.waitForFunction(() => document.getElementById('convert-progress').value > 0, null, { timeout: 0 })
  .then(() => performance.now() - pageStart);
await page.waitForSelector('body[data-converted]', { timeout: 0 });
const pageMs = performance.now() - pageStart;
clearInterval(sampler);
const gap = await page.evaluate(() => globalThis.benchGap);
const exitStatus = await page.textContent('#run-end .exit-status');
const highWater = kb(status(tabPid).VmHWM);
console.log(`chromium: ${(pageMs / 1000).toFixed(1)} s (${(pageMs / nodeMs).toFixed(2)}x node), ${exitStatus.trim()}, ` +
  `first progress after ${((await progressSeen) / 1000).toFixed(1)} s, longest main-thread stall ${gap.toFixed(0)} ms, ` +
  `tab's renderer: peak RSS ${highWater.toFixed(0)} MB (sampled ${peak.toFixed(0)} MB, of it ${peakAnon.toFixed(0)} MB anonymous)`);
// The listing the page offers for download: the converter's, byte for byte.
const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-listing')]);
await download.saveAs(join(work, 'listing.txt'));
const downloaded = readFileSync(join(work, 'listing.txt'));
const same = downloaded.equals(Buffer.from(result.stdout));
console.log(`listing download: ${(downloaded.length / 1e6).toFixed(1)} MB, ${same ? 'the same bytes as under Node' : 'DIFFERENT from the bytes under Node'}`);
await browser.close();
await server.close();
if (!same) process.exitCode = 1;
rmSync(work, { recursive: true });
