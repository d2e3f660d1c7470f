// The page's worker: runs one program of the page over its files, off the
// page's own thread, and reports how far it is. The page builds it from a
// Blob of wasi-shim.js, koveta-list.js and this file (koveta-programs.js carries the text),
// because a page opened from file:// may not start a worker from a file.
//
//   in:  {id, module: WebAssembly.Module, args, files: [[name, Uint8Array]], summary?: {head, tail}}
//   out: {id, progress: {stdout, files}} now and then, then
//        {id, result: {status, stdout, stderr, files, summary}} or {id, error}
self.onmessage = async (event) => {
  const { id, module, args, files } = event.data;
  try {
    const map = new Map(files);
    const progress = (p) => self.postMessage({ id, progress: p });
    const result = await KovetaWasi.run(module, { args, env: {}, files: map, progress });
    const out = [...map];
    // For a conversion, the listing's records and lines, read here rather than on the page's thread.
    const summary = event.data.summary ? {
      listed: KovetaList.recordsListed(result.stdout),
      lines: KovetaList.listingLines(result.stdout, event.data.summary.head, event.data.summary.tail),
    } : null;
    const transfer = new Set([result.stdout.buffer, result.stderr.buffer, ...out.map(([, bytes]) => bytes.buffer)]);
    self.postMessage({ id, result: { status: result.status, stdout: result.stdout, stderr: result.stderr, files: out, summary } }, [...transfer]);
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};
