// A small WASI (preview 1) host for the page: runs one command module to its
// end over a flat in-memory directory, which the module sees as its root
// "/" and current directory. Standard input is empty; standard output and
// standard error are collected; neither is a terminal, as when the console
// program runs with both redirected. Also provides "koveta_unwind" (see
// src/platform/host_unwind.h) for modules that need to cut a call short.
//
//   const result = await KovetaWasi.run(module, {args, env, files});
//   // files: Map of name -> Uint8Array, changed in place by the run; in a
//   //   worker a file may also be a Blob (a File), read as the program reads
//   //   it, never held whole unless written
//   // progress (optional): called now and then with {stdout, files}, the
//   //   bytes written so far to standard output and to each file
//   // stdoutChunk (optional): standard output is not kept but handed to
//   //   stdoutChunk(bytes) in pieces of chunkSize bytes (1 MiB unless
//   //   given) as they fill, the last piece shorter; a piece is a view of
//   //   the host's one buffer, valid during the call only (copy what you keep)
//   // result: {status, stdout: Uint8Array, stderr: Uint8Array, stdoutLength}
//   //   (with stdoutChunk, stdout is empty and stdoutLength its length)
//
// A classic script (no ES module), so that the page also works from file://.
(function (root) {
  'use strict';

  const E = { SUCCESS: 0, ACCES: 2, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44, NOSYS: 52,
    NOTDIR: 54, SPIPE: 70 };
  const FILETYPE = { UNKNOWN: 0, DIRECTORY: 3, REGULAR_FILE: 4 };
  const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
  const FDFLAGS_APPEND = 1;
  const RIGHTS_ALL = 0x1fffffffn;
  const ROOT_FD = 3;

  class ProcessExit {
    constructor(status) { this.status = status; }
  }
  class Unwind {
    constructor(exitStatus) { this.exitStatus = exitStatus; }
  }

  function concat(chunks) {
    const total = chunks.reduce((n, c) => n + c.length, 0);
    const out = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) { out.set(c, at); at += c.length; }
    return out;
  }

  // A growing buffer: a resizable ArrayBuffer where the engine has them
  // (it grows in place, memory taken as it fills), else one that doubles.
  const sinkLimit = 2 ** 31 - 1;
  function sink(size) {
    try {
      const buffer = new ArrayBuffer(size, { maxByteLength: sinkLimit });
      if (buffer.resizable) return { buffer, bytes: new Uint8Array(buffer), length: 0 };
    } catch (ignored) { /* no resizable buffers here */ }
    return { buffer: null, bytes: new Uint8Array(size), length: 0 };
  }

  // A sink that keeps nothing: one buffer, handed on each time it is full.
  function chunkSink(size, take) {
    return { bytes: new Uint8Array(size), fill: 0, length: 0, take };
  }

  // The names the module may use for a file of the directory: relative to
  // the root, no subdirectories.
  function fileName(path) {
    const name = path.replace(/^\/+/, '');
    if (name === '' || name === '.') return '.';
    return name.includes('/') ? null : name;
  }

  class Host {
    constructor({ args = ['program'], env = {}, files = new Map(), progress, stdoutChunk, chunkSize = 1 << 20 }) {
      this.args = args;
      this.env = Object.entries(env).map(([k, v]) => `${k}=${v}`);
      this.files = files;
      // The files' bytes with room to grow: name -> {bytes, length, shared}.
      // A file is copied only when first written: the caller's bytes stay as
      // they are, and a large list read only is not held twice.
      this.data = new Map([...files].map(([name, bytes]) => [name, typeof Blob === 'function' && bytes instanceof Blob
        ? { blob: bytes, bytes: new Uint8Array(0), length: bytes.size, shared: false, window: null }
        : { bytes, length: bytes.length, shared: true }]));
      // Standard output and error each in one buffer that doubles as it
      // fills (a long listing is millions of small writes), or standard
      // output in pieces handed on as they fill.
      this.stdout = stdoutChunk ? chunkSink(chunkSize, stdoutChunk) : sink(4096);
      this.stderr = sink(256);
      this.progress = progress || null;
      this.lastProgress = 0;
      this.fds = new Map([[0, { kind: 'stdin' }], [1, { kind: 'stdout' }], [2, { kind: 'stderr' }],
        [ROOT_FD, { kind: 'dir', preopen: true }]]);
      this.nextFd = ROOT_FD + 1;
      this.instance = null;
      this.depth = 0;
    }

    // Views of the module's memory, made again when the memory has grown.
    refresh() {
      const buffer = this.instance.exports.memory.buffer;
      if (buffer !== this.buffer) {
        this.buffer = buffer;
        this.dataView = new DataView(buffer);
        this.byteView = new Uint8Array(buffer);
      }
    }
    get view() { this.refresh(); return this.dataView; }
    get bytes() { this.refresh(); return this.byteView; }
    text(ptr, len) { return new TextDecoder().decode(this.bytes.slice(ptr, ptr + len)); }

    // The (pointer, length) pairs of an iovec array.
    iovecs(ptr, count) {
      const v = this.view;
      const list = [];
      for (let i = 0; i < count; i++) list.push([v.getUint32(ptr + 8 * i, true), v.getUint32(ptr + 8 * i + 4, true)]);
      return list;
    }

    writeStrings(strings, ptrs, buf) {
      const enc = new TextEncoder();
      for (const s of strings) {
        const b = enc.encode(s + '\0');
        this.view.setUint32(ptrs, buf, true);
        this.bytes.set(b, buf);
        ptrs += 4;
        buf += b.length;
      }
      return E.SUCCESS;
    }

    sizes(strings, countPtr, sizePtr) {
      const enc = new TextEncoder();
      this.view.setUint32(countPtr, strings.length, true);
      this.view.setUint32(sizePtr, strings.reduce((n, s) => n + enc.encode(s).length + 1, 0), true);
      return E.SUCCESS;
    }

    filestat(ptr, filetype, size) {
      const v = this.view;
      for (let i = 0; i < 64; i += 8) v.setBigUint64(ptr + i, 0n, true);
      v.setUint8(ptr + 16, filetype);
      v.setBigUint64(ptr + 24, 1n, true);
      v.setBigUint64(ptr + 32, BigInt(size), true);
    }

    // A file given as a Blob in bytes of its own (to be written or linked).
    own(file) {
      if (!file.blob) return;
      file.bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.blob));
      file.blob = null;
      file.window = null;
    }

    // Up to len bytes of the named file from position; of a Blob, from a
    // window of a mebibyte read at a time.
    readAt(name, position, len) {
      const file = this.data.get(name);
      const end = Math.min(file.length, position + len);
      if (end <= position) return new Uint8Array(0);
      if (!file.blob) return file.bytes.subarray(position, end);
      let w = file.window;
      if (!w || position < w.at || end > w.at + w.bytes.length) {
        const to = Math.min(file.length, Math.max(end, position + (1 << 20)));
        w = { at: position, bytes: new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.blob.slice(position, to))) };
        file.window = w;
      }
      return w.bytes.subarray(position - w.at, end - w.at);
    }

    // Writes data at offset into the named file, growing it with zeros.
    store(name, offset, data) {
      const file = this.data.get(name);
      this.own(file);
      const end = offset + data.length;
      if (end > file.bytes.length || file.shared) {
        // Grown in place where buffers are resizable: no copy left behind
        // at each doubling of an image of megabytes.
        const size = end > file.bytes.length ? Math.max(end, 2 * file.bytes.length, 256) : file.bytes.length;
        if (file.buffer && size <= file.buffer.maxByteLength) {
          file.buffer.resize(size);
          file.bytes = new Uint8Array(file.buffer);
        } else {
          const grown = sink(size);
          grown.bytes.set(file.bytes.subarray(0, file.length));
          file.bytes = grown.bytes;
          file.buffer = grown.buffer;
        }
        file.shared = false;
      }
      file.bytes.set(data, offset);
      file.length = Math.max(file.length, end);
    }

    // Appends the module's bytes to a growing sink, or to the pieces of a
    // chunked one: each piece filled to the last byte before it goes.
    append(out, ptr, len) {
      if (out.take) {
        const bytes = this.bytes;
        let at = ptr;
        let left = len;
        while (left > 0) {
          const n = Math.min(left, out.bytes.length - out.fill);
          out.bytes.set(bytes.subarray(at, at + n), out.fill);
          out.fill += n;
          at += n;
          left -= n;
          if (out.fill === out.bytes.length) {
            out.take(out.bytes);
            out.fill = 0;
          }
        }
        out.length += len;
        return;
      }
      const end = out.length + len;
      if (end > out.bytes.length) {
        const size = Math.max(end, 2 * out.bytes.length);
        if (out.buffer && size <= out.buffer.maxByteLength) {
          out.buffer.resize(size);
          out.bytes = new Uint8Array(out.buffer);
        } else {
          const grown = new Uint8Array(size);
          grown.set(out.bytes.subarray(0, out.length));
          out.bytes = grown;
          out.buffer = null;
        }
      }
      out.bytes.set(this.bytes.subarray(ptr, ptr + len), out.length);
      out.length = end;
    }

    // At most every 100 ms: how far the run is, for a caller that asked.
    report() {
      if (!this.progress) return;
      const now = Date.now();
      if (now - this.lastProgress < 100) return;
      this.lastProgress = now;
      const sizes = {};
      for (const [name, file] of this.data) sizes[name] = file.length;
      this.progress({ stdout: this.stdout.length, files: sizes });
    }

    has(name) { return this.data.has(name); }
    size(name) { return this.data.get(name).length; }
    create(name) { this.data.set(name, { bytes: new Uint8Array(0), length: 0, shared: false }); }

    // The directory's files back in the caller's map (a file never written
    // is the caller's own bytes again).
    writeBack() {
      for (const [name, file] of this.data) {
        if (file.blob) this.files.set(name, file.blob);
        else if (file.buffer && file.buffer.transferToFixedLength) this.files.set(name, new Uint8Array(file.buffer.transferToFixedLength(file.length)));
        else this.files.set(name, file.shared && file.length === file.bytes.length ? file.bytes : file.bytes.slice(0, file.length));
      }
    }

    imports() {
      const h = this;
      const wasi = {
        args_get: (ptrs, buf) => h.writeStrings(h.args, ptrs, buf),
        args_sizes_get: (c, s) => h.sizes(h.args, c, s),
        environ_get: (ptrs, buf) => h.writeStrings(h.env, ptrs, buf),
        environ_sizes_get: (c, s) => h.sizes(h.env, c, s),
        clock_res_get: (id, ptr) => { h.view.setBigUint64(ptr, 1000n, true); return E.SUCCESS; },
        clock_time_get: (id, precision, ptr) => {
          h.view.setBigUint64(ptr, BigInt(Date.now()) * 1000000n, true);
          return E.SUCCESS;
        },
        random_get: (ptr, len) => { crypto.getRandomValues(h.bytes.subarray(ptr, ptr + len)); return E.SUCCESS; },
        sched_yield: () => E.SUCCESS,
        proc_exit: (status) => {
          if (h.depth > 0) throw new Unwind(status);
          throw new ProcessExit(status);
        },
        fd_prestat_get: (fd, ptr) => {
          const f = h.fds.get(fd);
          if (!f || !f.preopen) return E.BADF;
          h.view.setUint8(ptr, 0);
          h.view.setUint32(ptr + 4, 1, true);
          return E.SUCCESS;
        },
        fd_prestat_dir_name: (fd, ptr, len) => {
          const f = h.fds.get(fd);
          if (!f || !f.preopen) return E.BADF;
          if (len >= 1) h.bytes[ptr] = 0x2f; // "/"
          return E.SUCCESS;
        },
        fd_fdstat_get: (fd, ptr) => {
          const f = h.fds.get(fd);
          if (!f) return E.BADF;
          const type = f.kind === 'dir' ? FILETYPE.DIRECTORY : f.kind === 'file' ? FILETYPE.REGULAR_FILE : FILETYPE.UNKNOWN;
          const v = h.view;
          v.setUint8(ptr, type);
          v.setUint16(ptr + 2, f.append ? FDFLAGS_APPEND : 0, true);
          v.setBigUint64(ptr + 8, RIGHTS_ALL, true);
          v.setBigUint64(ptr + 16, RIGHTS_ALL, true);
          return E.SUCCESS;
        },
        fd_fdstat_set_flags: () => E.SUCCESS,
        fd_filestat_get: (fd, ptr) => {
          const f = h.fds.get(fd);
          if (!f) return E.BADF;
          if (f.kind === 'dir') h.filestat(ptr, FILETYPE.DIRECTORY, 0);
          else if (f.kind === 'file') h.filestat(ptr, FILETYPE.REGULAR_FILE, h.size(f.name));
          else h.filestat(ptr, FILETYPE.UNKNOWN, 0);
          return E.SUCCESS;
        },
        path_filestat_get: (fd, flags, pathPtr, pathLen, ptr) => {
          const name = fileName(h.text(pathPtr, pathLen));
          if (name === '.') h.filestat(ptr, FILETYPE.DIRECTORY, 0);
          else if (name !== null && h.has(name)) h.filestat(ptr, FILETYPE.REGULAR_FILE, h.size(name));
          else return E.NOENT;
          return E.SUCCESS;
        },
        path_open: (fd, dirflags, pathPtr, pathLen, oflags, rightsBase, rightsInheriting, fdflags, fdPtr) => {
          const dir = h.fds.get(fd);
          if (!dir || dir.kind !== 'dir') return E.BADF;
          const name = fileName(h.text(pathPtr, pathLen));
          if (name === null) return E.NOENT;
          let entry;
          if (name === '.') {
            if (oflags & (OFLAGS.CREAT | OFLAGS.TRUNC)) return E.ISDIR;
            entry = { kind: 'dir' };
          } else {
            if (oflags & OFLAGS.DIRECTORY) return h.has(name) ? E.NOTDIR : E.NOENT;
            if (h.has(name)) {
              if ((oflags & OFLAGS.CREAT) && (oflags & OFLAGS.EXCL)) return E.EXIST;
              if (oflags & OFLAGS.TRUNC) h.create(name);
            } else {
              if (!(oflags & OFLAGS.CREAT)) return E.NOENT;
              h.create(name);
            }
            entry = { kind: 'file', name, position: 0, append: (fdflags & FDFLAGS_APPEND) !== 0 };
          }
          const newFd = h.nextFd++;
          h.fds.set(newFd, entry);
          h.view.setUint32(fdPtr, newFd, true);
          return E.SUCCESS;
        },
        fd_close: (fd) => (h.fds.delete(fd) ? E.SUCCESS : E.BADF),
        fd_sync: (fd) => (h.fds.has(fd) ? E.SUCCESS : E.BADF),
        // A second name for a file, only where no name is (the tools write a
        // new file under a temporary name and then link it into place).
        path_link: (oldFd, oldFlags, oldPtr, oldLen, newFd, newPtr, newLen) => {
          const from = fileName(h.text(oldPtr, oldLen));
          const to = fileName(h.text(newPtr, newLen));
          if (from === null || to === null || from === '.' || !h.has(from)) return E.NOENT;
          if (to === '.' || h.has(to)) return E.EXIST;
          const file = h.data.get(from);
          h.own(file);
          h.data.set(to, { bytes: file.bytes.slice(0, file.length), length: file.length, shared: false });
          return E.SUCCESS;
        },
        path_unlink_file: (fd, ptr, len) => {
          const name = fileName(h.text(ptr, len));
          if (name === null || name === '.' || !h.has(name)) return E.NOENT;
          h.data.delete(name);
          return E.SUCCESS;
        },
        fd_read: (fd, iovs, count, nreadPtr) => {
          const f = h.fds.get(fd);
          if (!f) return E.BADF;
          if (f.kind === 'dir') return E.ISDIR;
          let total = 0;
          if (f.kind === 'file') {
            for (const [ptr, len] of h.iovecs(iovs, count)) {
              const part = h.readAt(f.name, f.position, len);
              h.bytes.set(part, ptr);
              f.position += part.length;
              total += part.length;
              if (part.length < len) break;
            }
          } else if (f.kind !== 'stdin') {
            return E.BADF;
          }
          h.view.setUint32(nreadPtr, total, true);
          return E.SUCCESS;
        },
        fd_write: (fd, iovs, count, nwrittenPtr) => {
          const f = h.fds.get(fd);
          if (!f) return E.BADF;
          let total = 0;
          for (const [ptr, len] of h.iovecs(iovs, count)) {
            if (f.kind === 'stdout') h.append(h.stdout, ptr, len);
            else if (f.kind === 'stderr') h.append(h.stderr, ptr, len);
            else if (f.kind === 'file') {
              if (f.append) f.position = h.size(f.name);
              h.store(f.name, f.position, h.bytes.subarray(ptr, ptr + len));
              f.position += len;
            } else return E.BADF;
            total += len;
          }
          h.view.setUint32(nwrittenPtr, total, true);
          h.report();
          return E.SUCCESS;
        },
        fd_pwrite: (fd, iovs, count, offset, nwrittenPtr) => {
          const f = h.fds.get(fd);
          if (!f) return E.BADF;
          if (f.kind !== 'file') return f.kind === 'dir' ? E.ISDIR : E.SPIPE;
          let at = Number(offset);
          let total = 0;
          for (const [ptr, len] of h.iovecs(iovs, count)) {
            h.store(f.name, at, h.bytes.subarray(ptr, ptr + len));
            at += len;
            total += len;
          }
          h.view.setUint32(nwrittenPtr, total, true);
          return E.SUCCESS;
        },
        fd_seek: (fd, offset, whence, newPtr) => {
          const f = h.fds.get(fd);
          if (!f) return E.BADF;
          if (f.kind !== 'file') return E.SPIPE;
          const base = [0, f.position, h.size(f.name)][whence];
          if (base === undefined) return E.INVAL;
          const position = base + Number(offset);
          if (position < 0) return E.INVAL;
          f.position = position;
          h.view.setBigUint64(newPtr, BigInt(position), true);
          return E.SUCCESS;
        },
        fd_tell: (fd, ptr) => {
          const f = h.fds.get(fd);
          if (!f || f.kind !== 'file') return f ? E.SPIPE : E.BADF;
          h.view.setBigUint64(ptr, BigInt(f.position), true);
          return E.SUCCESS;
        },
        fd_readdir: (fd, buf, bufLen, cookie, usedPtr) => {
          const f = h.fds.get(fd);
          if (!f || f.kind !== 'dir') return E.BADF;
          const enc = new TextEncoder();
          const names = [...h.data.keys()].sort();
          const out = [];
          for (let i = Number(cookie); i < names.length; i++) {
            const name = enc.encode(names[i]);
            const entry = new Uint8Array(24 + name.length);
            const v = new DataView(entry.buffer);
            v.setBigUint64(0, BigInt(i + 1), true);
            v.setBigUint64(8, BigInt(i + 1), true);
            v.setUint32(16, name.length, true);
            v.setUint8(20, FILETYPE.REGULAR_FILE);
            entry.set(name, 24);
            out.push(entry);
          }
          const all = concat(out).subarray(0, bufLen);
          h.bytes.set(all, buf);
          h.view.setUint32(usedPtr, all.length, true);
          return E.SUCCESS;
        },
        // No waiting in a page: every subscription is due at once.
        poll_oneoff: (inPtr, outPtr, count, neventsPtr) => {
          const v = h.view;
          for (let i = 0; i < count; i++) {
            const sub = inPtr + 48 * i;
            const ev = outPtr + 32 * i;
            v.setBigUint64(ev, v.getBigUint64(sub, true), true);
            v.setUint16(ev + 8, E.SUCCESS, true);
            v.setUint8(ev + 10, v.getUint8(sub + 8));
            for (let j = 11; j < 32; j++) v.setUint8(ev + j, 0);
          }
          v.setUint32(neventsPtr, count, true);
          return E.SUCCESS;
        },
      };
      const unwind = {
        call(fn, context) {
          const stackPointer = h.instance.exports.__stack_pointer;
          const saved = stackPointer.value;
          h.depth += 1;
          try {
            h.instance.exports.__indirect_function_table.get(fn)(context);
            return 0;
          } catch (caught) {
            if (!(caught instanceof Unwind)) throw caught;
            stackPointer.value = saved;
            return caught.exitStatus === undefined ? 1 : 256 + caught.exitStatus;
          } finally {
            h.depth -= 1;
          }
        },
        unwind() { throw new Unwind(undefined); },
      };
      return { wasi_snapshot_preview1: wasi, koveta_unwind: unwind };
    }
  }

  // Any import the host lacks answers "not supported" instead of failing
  // the instantiation.
  function completeImports(module, provided) {
    const imports = {};
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
      if (kind !== 'function') continue;
      imports[from] = imports[from] || {};
      imports[from][name] = (provided[from] && provided[from][name]) || (() => E.NOSYS);
    }
    return imports;
  }

  async function run(module, options) {
    const host = new Host(options);
    host.instance = await WebAssembly.instantiate(module, completeImports(module, host.imports()));
    let status = 0;
    try {
      host.instance.exports._start();
    } catch (caught) {
      if (!(caught instanceof ProcessExit)) throw caught;
      status = caught.status;
    } finally {
      host.writeBack();
    }
    // The written bytes in a buffer of their own length (Blob and others
    // take no resizable buffer): moved without a copy where the engine can.
    const out = (written) => {
      if (written.buffer && written.buffer.transferToFixedLength) {
        return new Uint8Array(written.buffer.transferToFixedLength(written.length));
      }
      return written.bytes.slice(0, written.length);
    };
    // A chunked standard output: its last, partly filled piece.
    const chunked = host.stdout.take;
    if (chunked && host.stdout.fill > 0) chunked(host.stdout.bytes.subarray(0, host.stdout.fill));
    return { status, stdout: chunked ? new Uint8Array(0) : out(host.stdout), stderr: out(host.stderr), stdoutLength: host.stdout.length };
  }

  const api = { run };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.KovetaWasi = api;
})(typeof globalThis === 'object' ? globalThis : this);
