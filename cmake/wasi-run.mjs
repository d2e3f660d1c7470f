// Runs a wasm32-wasi program under Node's WASI, as a native program would
// run: the arguments after it, the environment, the standard streams, and
// the current directory as the root directory "/" of the program. The exit
// status is the program's.
//
//   node wasi-run.mjs [--dir=HOST_PATH]... PROGRAM.wasm [ARGUMENT...]
//
// --dir makes a host directory visible at its own absolute path as well (a
// test that reads a file of the source tree).
//
// For the test programs and the page's tools of a build without C++
// exceptions it also provides the module "koveta_unwind"
// (src/platform/host_unwind.h): call(fn, context) calls the program's
// function fn with context and gives 0 when it returns, 1 when unwind() cut
// it short, and 256 + status when it asked to end the process with that
// status. The unwinding is a JavaScript exception through the WebAssembly
// frames, which call() catches; it then puts the stack pointer back.
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { WASI } from 'node:wasi';

const options = process.argv.slice(2);
const preopens = { '/': process.cwd() };
while (options.length > 0 && options[0].startsWith('--dir=')) {
  const dir = options.shift().slice('--dir='.length);
  preopens[dir] = dir;
}
if (options.length === 0) {
  process.stderr.write('usage: node wasi-run.mjs [--dir=PATH]... PROGRAM.wasm [ARGUMENT...]\n');
  process.exit(2);
}
const [program, ...args] = options;

class Unwind {
  constructor(exitStatus) {
    this.exitStatus = exitStatus;
  }
}

const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: process.env,
  preopens,
  returnOnExit: true,
});
const imports = wasi.getImportObject();
const wasiExit = imports.wasi_snapshot_preview1.proc_exit;
let instance;
let depth = 0;

imports.wasi_snapshot_preview1.proc_exit = (status) => {
  if (depth > 0) throw new Unwind(status);
  return wasiExit(status);
};
imports.koveta_unwind = {
  call(fn, context) {
    const stackPointer = instance.exports.__stack_pointer;
    const saved = stackPointer.value;
    depth += 1;
    try {
      instance.exports.__indirect_function_table.get(fn)(context);
      return 0;
    } catch (caught) {
      if (!(caught instanceof Unwind)) throw caught;
      stackPointer.value = saved;
      return caught.exitStatus === undefined ? 1 : 256 + caught.exitStatus;
    } finally {
      depth -= 1;
    }
  },
  unwind() {
    throw new Unwind(undefined);
  },
};

const module = await WebAssembly.compile(await readFile(program));
instance = await WebAssembly.instantiate(module, imports);
try {
  process.exitCode = wasi.start(instance);
} catch (error) {
  // A trap (abort, unreachable): the end of a crashed process.
  process.stderr.write(`${program}: ${error.stack ?? error}\n`);
  process.exitCode = 134;
}
