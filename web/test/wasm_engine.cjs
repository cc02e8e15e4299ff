// Runs the WebAssembly talvo-uci under node, fed the way the page's worker
// feeds it: one command line per talvoInput call, every printed line
// collected. Node must run with --no-experimental-fetch, or the module tries
// to fetch its .wasm by URL.
'use strict';
const path = require('path');

async function startWasmEngine(moduleFile) {
  const createTalvo = require(path.resolve(moduleFile));
  const lines = [];
  let waiter = null;
  const engine = await createTalvo({
    // Under node the module would take this script's own command line as
    // talvo-uci's, which it refuses; the page's worker gives it none.
    arguments: [],
    print: (line) => {
      lines.push(line);
      if (waiter && waiter.test(line)) {
        const w = waiter;
        waiter = null;
        w.resolve(line);
      }
    },
    printErr: (line) => lines.push(`stderr: ${line}`),
  });
  return {
    lines,
    send(line) {
      engine.talvoInput(line);
    },
    // The first line from now on that matches `pattern`.
    next(pattern, timeoutMs = 120000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no line matching ${pattern}`)), timeoutMs);
        waiter = {
          test: (l) => pattern.test(l),
          resolve: (l) => {
            clearTimeout(timer);
            resolve(l);
          },
        };
      });
    },
  };
}

module.exports = { startWasmEngine };
