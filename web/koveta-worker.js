// The page's worker: runs one program of the page over its files, off the
// page's own thread, and reports how far it is. The page builds it from a
// Blob of wasi-shim.js, koveta-list.js and this file (koveta-programs.js carries the text),
// because a page opened from file:// may not start a worker from a file.
//
//   in:  {id, module: WebAssembly.Module, args, files: [[name, Uint8Array or Blob]], summary?: {head, tail}}
//   out: {id, progress: {stdout, files}} now and then, then
//        {id, result: {status, stdout, stderr, files, summary}} or {id, error}
//
// With summary (a conversion), the listing is never held whole: a listing
// of a million lines is over 100 MB. It goes into a Blob piece by piece as
// it is written (for its download), its records and lines are counted as
// the pieces go by, and stdout holds only the start and the end the page
// shows.
const listingPiece = 2 << 20;

self.onmessage = async (event) => {
  const { id, module, args, files } = event.data;
  try {
    const map = new Map(files);
    const progress = (p) => self.postMessage({ id, progress: p });
    const options = { args, env: {}, files: map, progress };
    let listing = null;
    if (event.data.summary) {
      const { head, tail } = event.data.summary;
      listing = { reader: KovetaList.listingSummary(head, tail), parts: [] };
      options.chunkSize = listingPiece;
      options.stdoutChunk = (piece) => {
        listing.reader.push(piece);
        listing.parts.push(new Blob([piece]));
      };
    }
    const result = await KovetaWasi.run(module, options);
    const out = [...map];
    let stdout = result.stdout;
    let summary = null;
    if (listing) {
      const read = listing.reader.finish();
      summary = { listed: read.listed, lines: read.lines, blob: new Blob(listing.parts), length: read.length };
      stdout = read.bytes;
    }
    // Files given as a Blob go back as they came.
    const transfer = new Set([stdout.buffer, result.stderr.buffer, ...out.filter(([, bytes]) => bytes.buffer).map(([, bytes]) => bytes.buffer)]);
    self.postMessage({ id, result: { status: result.status, stdout, stderr: result.stderr, files: out, summary } }, [...transfer]);
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};
