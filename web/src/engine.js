// The bridge to talvo-uci in its Web Worker: UCI lines by message, one
// search at a time. A new search first stops the one running and waits for
// its "bestmove", so that a late answer is never taken for the new one. Each
// search keeps its lines by "multipv" rank; an "info" line without one is
// rank 1. A worker that fails rejects every waiter with the error.

// Reads an "info" line into {depth, multipv, score: {cp} | {mate}, bound,
// nodes, nps, time, pv}.
function parseInfo(line) {
  const words = line.split(/\s+/);
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'depth' || w === 'nodes' || w === 'nps' || w === 'time' || w === 'multipv') info[w] = Number(words[++i]);
    else if (w === 'score') {
      const kind = words[++i];
      info.score = { [kind]: Number(words[++i]) };
    } else if (w === 'lowerbound' || w === 'upperbound') info.bound = w;
    else if (w === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (w === 'string') {
      info.string = words.slice(i + 1).join(' ');
      break;
    }
  }
  return info;
}

// "option name NAME type T default D min A max B" into [NAME, {type, default, min, max}].
function parseOption(line) {
  const m = /^option name (.+?) type (\S+)(.*)$/.exec(line);
  if (!m) return null;
  const option = { type: m[2] };
  for (const key of ['default', 'min', 'max']) {
    const v = new RegExp(`\\b${key} (\\S+)`).exec(m[3]);
    if (v) option[key] = m[2] === 'spin' ? Number(v[1]) : v[1];
  }
  return [m[1], option];
}

export class Engine {
  // `onChange()` is called whenever a search starts or ends.
  constructor(workerUrl, onChange = () => {}) {
    this.onChange = onChange;
    this.waiters = [];
    this.options = new Map();
    this.search = null; // {resolve, reject, onInfo, lines, book}
    this.queue = Promise.resolve();
    this.latest = null;
    this.error = null;
    try {
      this.worker = new Worker(workerUrl);
    } catch (e) {
      this.fail(e);
      return;
    }
    this.worker.onmessage = (event) => this.receive(String(event.data));
    this.worker.onerror = (event) => {
      event.preventDefault?.();
      this.fail(new Error(`talvo stopped: ${event.message || 'its worker failed to load'}`));
    };
  }

  // Ends the bridge: every waiter and the running search are rejected.
  fail(error) {
    if (this.error) return;
    this.error = error;
    const s = this.search;
    this.search = null;
    s?.reject(error);
    for (const w of this.waiters.splice(0)) w.reject(error);
    this.worker?.terminate();
    this.onChange();
  }

  send(command) {
    if (!this.error) this.worker.postMessage(command);
  }

  // The next line that matches `pattern`.
  expect(pattern) {
    if (this.error) return Promise.reject(this.error);
    return new Promise((resolve, reject) => this.waiters.push({ pattern, resolve, reject }));
  }

  receive(line) {
    if (line.startsWith('option name ')) {
      const option = parseOption(line);
      if (option) this.options.set(option[0], option[1]);
    }
    const s = this.search;
    if (s) {
      if (line.startsWith('info string book move')) s.book = true;
      else if (line.startsWith('info ') && / pv /.test(line)) {
        const info = parseInfo(line);
        s.lines[info.multipv - 1] = info;
        s.onInfo(info, s.lines);
      } else if (line.startsWith('bestmove')) {
        this.search = null;
        s.resolve({ move: line.split(/\s+/)[1], book: s.book, lines: s.lines });
        this.onChange();
      }
    }
    this.waiters = this.waiters.filter((w) => {
      if (!w.pattern.test(line)) return true;
      w.resolve(line);
      return false;
    });
  }

  // Resolves once talvo has answered "uci" and "isready"; rejects if it
  // fails, or says nothing within `timeoutMs`.
  async start(timeoutMs = 20000) {
    const timer = setTimeout(() => this.fail(new Error(`talvo did not start within ${timeoutMs / 1000} s`)), timeoutMs);
    try {
      const ok = this.expect(/^uciok/);
      this.send('uci');
      await ok;
      await this.ready();
    } finally {
      clearTimeout(timer);
    }
  }

  ready() {
    const ok = this.expect(/^readyok/);
    this.send('isready');
    return ok;
  }

  setOption(name, value) {
    this.send(`setoption name ${name} value ${value}`);
  }

  // Searches after `setup` (the "setoption" and "position" lines) with `go`;
  // `onInfo(info, lines)` gets every line with a pv, and `lines` (by rank)
  // so far. Resolves to {move, book, lines} when talvo answers, or to
  // {move: null} when a later search or a stop came first. Requests take
  // turns: each stops the search before it, so only the newest of a burst
  // (keys held down on the move list) is searched at all.
  go(setup, go, onInfo) {
    const request = {};
    this.latest = request;
    const turn = this.queue.then(async () => {
      if (this.latest !== request) return null;
      await this.stopSearch();
      if (this.latest !== request || this.error) return null;
      const answer = new Promise((resolve, reject) => {
        this.search = { resolve, reject, onInfo, lines: [], book: false };
        for (const line of setup) this.send(line);
        this.send(go);
      });
      this.onChange();
      return { answer };
    });
    this.queue = turn.then(
      () => undefined,
      () => undefined,
    );
    return turn.then((t) => (t ? t.answer : { move: null }));
  }

  get searching() {
    return this.search !== null;
  }

  // Ends the running search and drops any waiting to start; resolves once
  // the running one's answer is in.
  stop() {
    this.latest = null;
    return this.stopSearch();
  }

  // Asks the running search for its move now; the answer goes to whoever
  // started it.
  moveNow() {
    if (this.search) this.send('stop');
  }

  stopSearch() {
    if (!this.search) return Promise.resolve();
    const answered = this.expect(/^bestmove/);
    this.send('stop');
    return answered;
  }
}
