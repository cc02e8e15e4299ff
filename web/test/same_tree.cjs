// The WebAssembly talvo-uci searches the same tree as the native one: equal
// node counts at fixed depth on a few positions, one game continued move by
// move (the tables aged between moves), one with the largest hash the page
// offers, and an infinite search that runs out of moves to look at before
// "stop" and still answers it.
//
//   node --no-experimental-fetch same_tree.cjs WASM-TALVO-UCI.js NATIVE-TALVO-UCI
'use strict';
const { spawn } = require('child_process');
const { startWasmEngine } = require('./wasm_engine.cjs');

const [wasmModule, nativeProgram] = process.argv.slice(2);

// Each session is a list of [command, pattern of the line that ends its
// answer]; the node counts of its "info" lines are compared. The book is
// off: its choice among the book moves is random.
const SESSIONS = [
  [
    ['position startpos', null],
    ['go depth 7', /^bestmove/],
  ],
  [
    ['position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', null],
    ['go depth 6', /^bestmove/],
  ],
  [
    ['position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', null],
    ['go depth 10', /^bestmove/],
  ],
  [
    ['position startpos moves e2e4', null],
    ['go depth 6', /^bestmove/],
    ['position startpos moves e2e4 e7e5 g1f3', null],
    ['go depth 6', /^bestmove/],
  ],
  // The page's largest table: the module's memory must grow to hold it.
  [
    ['setoption name Hash value 256', /^info string hash/],
    ['position startpos moves d2d4 d7d5', null],
    ['go depth 7', /^bestmove/],
  ],
  // A long session: thousands of lines that arrive while talvo waits for
  // input must not wear anything out.
  [
    ...Array.from({ length: 3000 }, () => [`position startpos moves ${'g1f3 g8f6 f3g1 f6g8 '.repeat(40).trim()}`, null]),
    ['isready', /^readyok/],
    ['go depth 5', /^bestmove/],
  ],
  // Chess960: castling by the loader's tables, both sides' kings next to
  // their rooks, one castling already played.
  [
    ['setoption name UCI_Chess960 value true', null],
    ['position fen 1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1 moves e2e4 g8h8', null],
    ['go depth 6', /^bestmove/],
  ],
  [
    ['position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', null],
    ['go infinite', /^info .*score mate 1 nodes/],
    ['isready', /^readyok/],
    ['stop', /^bestmove/],
  ],
];

const withoutBook = (commands) => [['setoption name OwnBook value false', null], ...commands];

// The native program, driven through its standard input like a GUI drives
// it, with the same interface as the WebAssembly one.
function startNativeEngine() {
  const child = spawn(nativeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  let waiter = null;
  let partial = '';
  child.stdout.on('data', (data) => {
    const parts = (partial + data).split('\n');
    partial = parts.pop();
    for (const line of parts) {
      lines.push(line);
      if (waiter && waiter.pattern.test(line)) {
        const w = waiter;
        waiter = null;
        w.resolve(line);
      }
    }
  });
  return {
    lines,
    send: (line) => child.stdin.write(line + '\n'),
    next: (pattern) => new Promise((resolve) => (waiter = { pattern, resolve })),
    end: () => new Promise((resolve) => {
      child.on('close', resolve);
      child.stdin.end('quit\n');
    }),
  };
}

async function runSession(engine, commands) {
  for (const [command, answer] of commands) {
    const reply = answer && engine.next(answer);
    engine.send(command);
    if (reply) await reply;
  }
  if (engine.end) await engine.end();
  return engine.lines;
}

// What must agree: every search report without its time and speed, and the
// moves chosen.
const signature = (lines) =>
  lines
    .filter((l) => /^(info depth|info string hash|bestmove|readyok)/.test(l))
    .map((l) => l.replace(/ nps \d+/, '').replace(/ time \d+/, ''));

(async () => {
  let failed = 0;
  for (const commands of SESSIONS) {
    const native = signature(await runSession(startNativeEngine(), withoutBook(commands)));
    const wasm = signature(await runSession(await startWasmEngine(wasmModule), withoutBook(commands)));
    const title = commands.length > 6 ? `${commands.length} commands, from ${commands[0][0].slice(0, 40)}…` : commands.map(([c]) => c).join(' / ');
    if (native.length === 0 || JSON.stringify(native) !== JSON.stringify(wasm)) {
      failed++;
      console.log(`DIFFERENT: ${title}\n native:\n  ${native.join('\n  ')}\n wasm:\n  ${wasm.join('\n  ')}`);
    } else {
      console.log(`same: ${title} (${native.filter((l) => l.startsWith('info')).length} reports)`);
    }
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
