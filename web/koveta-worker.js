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
    // The whole listing goes back as a Blob (for its download) and, as
    // bytes, only the start and the end the page shows: a listing of a
    // million lines is over 100 MB.
    let stdout = result.stdout;
    let summary = null;
    if (event.data.summary) {
      const { head, tail } = event.data.summary;
      const lines = KovetaList.listingLines(stdout, head, tail);
      summary = { listed: KovetaList.recordsListed(stdout), lines, blob: new Blob([stdout]), length: stdout.length };
      if (lines.count > head + tail) {
        const headEnd = Math.min(stdout.length, lines.head[lines.head.length - 1][2] + 2);
        const tailStart = lines.tail[0][1];
        const part = new Uint8Array(headEnd + stdout.length - tailStart);
        part.set(stdout.subarray(0, headEnd));
        part.set(stdout.subarray(tailStart), headEnd);
        lines.tail = lines.tail.map(([index, start, end]) => [index, start - tailStart + headEnd, end - tailStart + headEnd]);
        stdout = part;
      }
    }
    const transfer = new Set([stdout.buffer, result.stderr.buffer, ...out.map(([, bytes]) => bytes.buffer)]);
    self.postMessage({ id, result: { status: result.status, stdout, stderr: result.stderr, files: out, summary } }, [...transfer]);
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};
