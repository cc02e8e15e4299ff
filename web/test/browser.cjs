// What a browser test and a measuring tool need around the page: the site
// served on 127.0.0.1 the way a static web host serves it, and Debian's
// chromium started headless on a profile of its own that goes with it.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.deb': 'application/vnd.debian.binary-package',
  '.zip': 'application/zip',
};

// A static host for `dir` on a free port of 127.0.0.1: a folder's URL
// ending in a slash serves its index.html; anything else missing is a 404.
// `down()` takes the host off the network (refused connections, as with no
// network at all) and `up(dir)` brings it back on the same origin, which is
// how a new build gets published over the old one.
async function serveSite(dir) {
  let root = dir;
  let port = 0;
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    let file = path.join(root, name);
    if (name.endsWith('/')) file = path.join(file, 'index.html');
    const inside = path.relative(root, file);
    if (inside.startsWith('..') || path.isAbsolute(inside)) file = root; // a folder: not found
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const listen = () => new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  await listen();
  port = server.address().port;
  const down = () =>
    new Promise((resolve) => {
      server.close(() => resolve());
      for (const s of sockets) s.destroy();
    });
  return {
    origin: `http://127.0.0.1:${port}`,
    down,
    async up(newRoot = root) {
      root = newRoot;
      await listen();
    },
    close: () => (server.listening ? down() : Promise.resolve()),
  };
}

function findChromium() {
  if (process.env.TALVO_CHROMIUM) return process.env.TALVO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH; set TALVO_CHROMIUM');
}

// Chromium headless on a fresh profile, through puppeteer-core from
// `modulesDir`. `close()` ends chromium and removes the profile; so does
// the watchdog, which also fails the run, when a hung page outlives
// `limitMs`.
async function launchChromium(modulesDir, limitMs) {
  const puppeteer = require(path.join(modulesDir, 'puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'talvo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
    ignoreDefaultArgs: ['--headless=new'] });
  const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  const watchdog = setTimeout(() => {
    console.log(`FAIL the run took over ${limitMs / 1000} s`);
    browser.process()?.kill('SIGKILL');
    removeProfile();
    process.exit(1);
  }, limitMs);
  return {
    browser,
    async close() {
      clearTimeout(watchdog);
      await browser.close();
      removeProfile();
    },
  };
}

// Named checks that run in turn and report each "ok" or "FAIL" with its
// time; a failed one does not stop the next. `failed()` counts the failures.
function checks() {
  let failures = 0;
  return {
    async check(name, fn) {
      const start = Date.now();
      try {
        await fn();
        console.log(`ok   ${name} (${Date.now() - start} ms)`);
      } catch (e) {
        failures++;
        console.log(`FAIL ${name}: ${e.message}`);
      }
    },
    expect(cond, text) {
      if (!cond) throw new Error(text);
    },
    failed: () => failures,
  };
}

// The centre of `square` on the page's chessground board, as the board is
// turned.
async function squareCenter(page, square) {
  const box = await (await page.$('cg-board')).boundingBox();
  const black = await page.$eval('.cg-wrap', (w) => w.classList.contains('orientation-black'));
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const col = black ? 7 - file : file;
  const row = black ? rank : 7 - rank;
  return { x: box.x + ((col + 0.5) * box.width) / 8, y: box.y + ((row + 0.5) * box.height) / 8 };
}

// A man dragged by mouse from one square to another.
async function dragMove(page, from, to) {
  const a = await squareCenter(page, from);
  const b = await squareCenter(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

module.exports = { serveSite, findChromium, launchChromium, checks, squareCenter, dragMove };
