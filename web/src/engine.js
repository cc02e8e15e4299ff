// The bridge to talvo-uci in its Web Worker: UCI lines by message, a search
// at a time. A new search first stops the one running and waits for its
// "bestmove", so that a late answer can never be taken for the new one.

// Reads an "info" line into {depth, score: {cp} | {mate}, bound, nodes, nps, pv}.
export function parseInfo(line) {
  const words = line.split(/\s+/);
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'depth' || w === 'nodes' || w === 'nps' || w === 'time') info[w] = Number(words[++i]);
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
  const rest = m[3];
  for (const key of ['default', 'min', 'max']) {
    const v = new RegExp(`\\b${key} (\\S+)`).exec(rest);
    if (v) option[key] = m[2] === 'spin' ? Number(v[1]) : v[1];
  }
  return [m[1], option];
}

export class Engine {
  constructor(workerUrl) {
    this.worker = new Worker(workerUrl);
    this.waiters = [];
    this.options = new Map();
    this.search = null; // {resolve, onInfo, book}
    this.queue = Promise.resolve();
    this.latest = null;
    this.worker.onmessage = (event) => this.receive(String(event.data));
  }

  send(command) {
    this.worker.postMessage(command);
  }

  // The next line that matches `pattern`.
  expect(pattern) {
    return new Promise((resolve) => this.waiters.push({ pattern, resolve }));
  }

  receive(line) {
    if (line.startsWith('option name ')) {
      const option = parseOption(line);
      if (option) this.options.set(option[0], option[1]);
    }
    const s = this.search;
    if (s) {
      if (line.startsWith('info string book move')) s.book = true;
      else if (line.startsWith('info ') && / pv /.test(line)) s.onInfo(parseInfo(line));
      else if (line.startsWith('bestmove')) {
        this.search = null;
        s.resolve({ move: line.split(/\s+/)[1], book: s.book });
      }
    }
    this.waiters = this.waiters.filter((w) => {
      if (!w.pattern.test(line)) return true;
      w.resolve(line);
      return false;
    });
  }

  async start() {
    const ok = this.expect(/^uciok/);
    this.send('uci');
    await ok;
    await this.ready();
  }

  ready() {
    const ok = this.expect(/^readyok/);
    this.send('isready');
    return ok;
  }

  setOption(name, value) {
    this.send(`setoption name ${name} value ${value}`);
  }

  // Searches `position` ("position ..." line) with `go` ("go ..." line);
  // resolves to {move, book} when talvo answers, or to {move: null} when a
  // later search or a stop came first. Requests take turns: each stops the
  // search before it, so only the newest of a burst (keys held down on the
  // move list) is searched at all.
  go(position, go, onInfo) {
    const request = {};
    this.latest = request;
    const turn = this.queue.then(async () => {
      if (this.latest !== request) return null;
      await this.stopSearch();
      if (this.latest !== request) return null;
      const answer = new Promise((resolve) => {
        this.search = { resolve, onInfo, book: false };
        this.send(position);
        this.send(go);
      });
      return { answer };
    });
    this.queue = turn.then(() => undefined);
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

  stopSearch() {
    if (!this.search) return Promise.resolve();
    const answered = this.expect(/^bestmove/);
    this.send('stop');
    return answered;
  }
}
