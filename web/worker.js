// The engine's Web Worker: talvo-uci in WebAssembly, one UCI command per
// message in, one line of its output per message out. Commands that arrive
// before the module is ready wait in order.
/* global createTalvo */
importScripts('talvo-uci.js');

const early = [];
let engine = null;

onmessage = (event) => {
  if (engine) engine.talvoInput(String(event.data));
  else early.push(String(event.data));
};

createTalvo({
  print: (line) => postMessage(line),
  printErr: (line) => postMessage(`info string stderr ${line}`),
}).then(
  (module) => {
    engine = module;
    for (const line of early.splice(0)) engine.talvoInput(line);
  },
  // A module that cannot load (its .wasm missing or refused) fails the
  // worker, so that the page hears of it through the worker's error event.
  (error) => {
    setTimeout(() => {
      throw error instanceof Error ? error : new Error(String(error));
    });
  },
);
