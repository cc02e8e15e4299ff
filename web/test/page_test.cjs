// The page in a real headless chromium, used the way a person uses it: by
// mouse on the board, by keyboard, through its buttons.
//
//   node page_test.cjs SITE-DIR NODE-MODULES-DIR [SCREENSHOT.png]
//
// Chromium is found on PATH (chromium, chromium-browser) or named by
// TALVO_CHROMIUM. The site is served on 127.0.0.1 by a small server here.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { pathToFileURL } = require('url');

const [siteDir, modulesDir, screenshotFile] = process.argv.slice(2).map((p) => p && path.resolve(p));
const puppeteer = require(path.join(modulesDir, 'puppeteer-core'));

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

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

function serve(dir) {
  const server = http.createServer((req, res) => {
    let file = path.join(dir, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(dir)) file = dir;
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ------------------------------------------------------------------ page helpers

// The pieces on the board, {square: "white pawn"}, as chessground holds them.
const boardPieces = (page) =>
  page.evaluate(() => {
    const pieces = {};
    for (const p of document.querySelectorAll('cg-board piece')) {
      if (!p.classList.contains('ghost') && !p.classList.contains('fading')) pieces[p.cgKey] = p.className.replace(/ ?anim/, '');
    }
    return pieces;
  });

// Waits until the board shows `wanted` ({square: "white pawn"}, every man),
// past chessground's animation; throws with the difference otherwise.
async function waitForBoard(page, wanted, timeout = 3000) {
  const key = (pieces) => JSON.stringify(Object.entries(pieces).sort());
  const end = Date.now() + timeout;
  let shown;
  while (Date.now() < end) {
    shown = await boardPieces(page);
    if (key(shown) === key(wanted)) return;
    await sleep(30);
  }
  throw new Error(`the board shows ${key(shown)}, not ${key(wanted)}`);
}

const piecesOf = (pos) => {
  const pieces = {};
  for (const sq of pos.board.occupied) {
    const p = pos.board.get(sq);
    pieces['abcdefgh'[sq & 7] + ((sq >> 3) + 1)] = `${p.color} ${p.role}`;
  }
  return pieces;
};

// The game's main line as the move list shows it, in SAN.
const moveList = (page) => page.$$eval('#moves .main > .move .san', (spans) => spans.map((s) => s.textContent));
const plies = (page, n) => `document.querySelectorAll('#moves .main > .move').length === ${n}`;

async function squareCenter(page, square) {
  const box = await (await page.$('cg-board')).boundingBox();
  const orientation = await page.$eval('.cg-wrap', (w) => (w.classList.contains('orientation-black') ? 'black' : 'white'));
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const col = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 7 - rank : rank;
  return { x: box.x + ((col + 0.5) * box.width) / 8, y: box.y + ((row + 0.5) * box.height) / 8 };
}

async function drag(page, from, to) {
  const a = await squareCenter(page, from);
  const b = await squareCenter(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

async function click(page, square) {
  const a = await squareCenter(page, square);
  await page.mouse.click(a.x, a.y);
}

async function select(page, id, value) {
  await page.select(`#${id}`, value);
}

async function loadText(page, text) {
  await page.$eval('#import', (t, v) => (t.value = v), text);
  await page.click('#load');
}

async function typeMove(page, text) {
  await page.click('#move-input');
  await page.type('#move-input', text);
  await page.keyboard.press('Enter');
}

const waitFor = (page, fn, arg, timeout = 20000) => page.waitForFunction(fn, { timeout, polling: 20 }, arg);

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 800 });
  await page.goto(url);
  await waitFor(page, () => document.body.dataset.ready === 'true');
  return page;
}

// ------------------------------------------------------------------ the checks

async function main() {
  const chess = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/chess.js')));
  const fen = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/fen.js')));
  const san = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/san.js')));
  const pgn = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/pgn.js')));
  const positionOf = (f) => chess.Chess.fromSetup(fen.parseFen(f).unwrap()).unwrap();

  const server = await serve(siteDir);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'talvo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, ignoreDefaultArgs: ['--headless=new'] });
  // A hung page must not leave chromium behind: past this, end it and fail.
  const watchdog = setTimeout(() => {
    console.log('FAIL the run took over four minutes');
    browser.process()?.kill('SIGKILL');
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(1);
  }, 240000);

  const problems = [];
  const foreign = [];
  browser.on('targetcreated', async (target) => {
    const page = await target.page();
    if (!page) return;
    page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('request', (r) => {
      const u = r.url();
      if (!u.startsWith(origin) && !u.startsWith('data:') && !u.startsWith('blob:')) foreign.push(u);
    });
  });

  let failed = 0;
  const check = async (name, fn) => {
    const start = Date.now();
    try {
      await fn();
      console.log(`ok   ${name} (${Date.now() - start} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.message}`);
    }
  };
  const expect = (cond, text) => {
    if (!cond) throw new Error(text);
  };

  let page;
  try {
    await check('the page loads with no console error and no request outside its origin', async () => {
      page = await openPage(browser, `${origin}/`);
      await sleep(300);
      expect(problems.length === 0, problems.join('; '));
      expect(foreign.length === 0, `requests: ${foreign.join(' ')}`);
      expect(Object.keys(await boardPieces(page)).length === 32, 'the board does not show 32 men');
    });

    await check('isready and stop are answered within 100 ms while talvo searches', async () => {
      const times = await page.evaluate(async () => {
        const worker = new Worker('worker.js');
        const next = (pattern) =>
          new Promise((resolve) => {
            const listener = (e) => {
              if (pattern.test(e.data)) {
                worker.removeEventListener('message', listener);
                resolve(performance.now());
              }
            };
            worker.addEventListener('message', listener);
          });
        const ready = next(/^uciok/);
        worker.postMessage('uci');
        await ready;
        worker.postMessage('position startpos');
        const searching = next(/^info depth 6/);
        worker.postMessage('go infinite');
        await searching;
        const result = [];
        for (const [command, answer] of [['isready', /^readyok/], ['isready', /^readyok/], ['stop', /^bestmove/]]) {
          await new Promise((r) => setTimeout(r, 150));
          const answered = next(answer);
          const sent = performance.now();
          worker.postMessage(command);
          result.push((await answered) - sent);
        }
        worker.terminate();
        return result;
      });
      const shown = times.map((t) => t.toFixed(1)).join(', ');
      expect(times.every((t) => t < 100), `answers took ${shown} ms`);
      console.log(`     isready, isready, stop answered in ${shown} ms`);
    });

    await check('the levels offer talvo-uci\'s strengths exactly when it advertises them', async () => {
      const advertised = await page.evaluate(async () => {
        const worker = new Worker('worker.js');
        const lines = [];
        await new Promise((resolve) => {
          worker.onmessage = (e) => {
            lines.push(e.data);
            if (e.data === 'uciok') resolve();
          };
          worker.postMessage('uci');
        });
        worker.terminate();
        return ['UCI_LimitStrength', 'UCI_Elo'].every((name) => lines.some((l) => l.startsWith(`option name ${name} `)));
      });
      const levels = await page.$$eval('#level option', (o) => o.map((x) => x.value));
      const strengths = levels.filter((v) => v.startsWith('elo:'));
      expect(levels.includes('time:0.1') && levels.includes('time:10') && levels.some((v) => v.startsWith('depth:')), `levels ${levels}`);
      expect(advertised === strengths.length > 0, `advertised ${advertised}, offered ${strengths.length} strengths`);
      if (!strengths.length) return;
      await select(page, 'side', 'white');
      await select(page, 'level', strengths[0]);
      await page.click('#new');
      await drag(page, 'd2', 'd4');
      await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 2, null, 10000);
    });

    await check('e2e4 by mouse is answered by a legal move of talvo in time, on the board and in the list', async () => {
      await select(page, 'side', 'white');
      await select(page, 'level', 'time:0.1');
      await page.click('#new');
      const before = Date.now();
      await drag(page, 'e2', 'e4');
      await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 2, null, 5000);
      const took = Date.now() - before;
      const moves = await moveList(page);
      expect(moves[0] === 'e4', `the list starts ${moves[0]}`);
      const pos = positionOf(fen.INITIAL_FEN);
      pos.play(san.parseSan(pos, 'e4'));
      const reply = san.parseSan(pos, moves[1]);
      expect(reply && pos.isLegal(reply), `talvo's ${moves[1]} is not legal`);
      pos.play(reply);
      await waitForBoard(page, piecesOf(pos));
      // 0.1 s to think, and the page's round trip on a busy machine.
      expect(took < 2000, `the answer took ${took} ms`);
      console.log(`     1. e4 ${moves[1]} on the board ${took} ms after the drop`);
      const lastMove = await page.$$eval('cg-board square.last-move', (s) => s.length);
      expect(lastMove === 2, 'the last move is not highlighted');
    });

    await check('take back restores the position', async () => {
      await page.click('#takeback');
      await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 0);
      await waitForBoard(page, piecesOf(positionOf(fen.INITIAL_FEN)));
    });

    await check('a promotion from a FEN goes through the choice of piece', async () => {
      await select(page, 'side', 'none');
      await loadText(page, '8/P6k/8/8/8/8/8/K7 w - - 0 1');
      await waitFor(page, () => !document.querySelector('#status').textContent.includes('thinking'));
      await drag(page, 'a7', 'a8');
      await waitFor(page, () => !document.querySelector('#promotion').hidden);
      await page.click('#promotion [data-role="knight"]');
      await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 1);
      const moves = await moveList(page);
      expect(moves[0] === 'a8=N', `the list shows ${moves[0]}`);
      await waitForBoard(page, { a8: 'white knight', h7: 'black king', a1: 'white king' });
    });

    await check('a mate in two played to the end shows 1-0 by checkmate, and its PGN reads back', async () => {
      await select(page, 'side', 'white');
      await select(page, 'level', 'time:0.1');
      const start = 'kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1';
      await loadText(page, start);
      await waitFor(page, () => document.querySelector('#status').textContent.includes('White to move'));
      await typeMove(page, 'Ra6');
      await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 2, null, 5000);
      const pos = positionOf(start);
      const played = await moveList(page);
      for (const m of played) pos.play(san.parseSan(pos, m));
      const mate = [...pos.allDests()].flatMap(([from, tos]) => [...tos].map((to) => ({ from, to }))).find((m) => {
        const p = pos.clone();
        p.play(m);
        return p.isCheckmate();
      });
      expect(mate, `no mate after ${played.join(' ')}`);
      await click(page, 'abcdefgh'[mate.from & 7] + ((mate.from >> 3) + 1));
      await click(page, 'abcdefgh'[mate.to & 7] + ((mate.to >> 3) + 1));
      await waitFor(page, () => document.querySelector('#status').textContent.includes('1-0'));
      const status = await page.$eval('#status', (s) => s.textContent);
      expect(/checkmate/.test(status), `status: ${status}`);
      const list = await page.$eval('#moves .result', (r) => r.textContent);
      expect(list === '1-0 (checkmate)', `the move list ends ${list}`);
      await page.click('#copy-pgn');
      const text = await page.$eval('#import', (t) => t.value);
      const game = pgn.parsePgn(text)[0];
      expect(game.headers.get('Result') === '1-0', 'Result tag');
      expect(game.headers.get('SetUp') === '1' && game.headers.get('FEN') === start, 'SetUp/FEN tags');
      for (const tag of ['Event', 'Date', 'White', 'Black']) expect(game.headers.get(tag), `no ${tag} tag`);
      const back = [...game.moves.mainline()].map((n) => n.san);
      const shown = await moveList(page);
      expect(JSON.stringify(back) === JSON.stringify(shown), `PGN moves ${back} against ${shown}`);
      // And the page reads it back to the same game.
      await page.click('#new');
      await loadText(page, text);
      await waitFor(page, () => document.querySelector('#status').textContent.includes('1-0'));
      expect(JSON.stringify(await moveList(page)) === JSON.stringify(shown), 'the loaded PGN is another game');
    });

    await check('every other game end shows its result and reason', async () => {
      // [side, FEN or PGN, button to press or null, status]
      const ends = [
        ['none', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', null, '1/2-1/2 — stalemate'],
        ['none', '8/8/8/4k3/8/8/8/2B1K3 w - - 0 1', null, '1/2-1/2 — insufficient material'],
        // Fifty moves and threefold repetition allow a claim; they end nothing by themselves.
        ['none', '8/8/8/4k3/8/8/8/4K2R w K - 100 80', '#claim-draw', '1/2-1/2 — fifty moves'],
        ['none', '1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 *', '#claim-draw', '1/2-1/2 — threefold repetition'],
        ['none', '1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 8. Ng1 Ng8 *', null, '1/2-1/2 — fivefold repetition'],
        // talvo, a queen and a rook down with black to move, gives up.
        ['white', '4k3/8/8/8/8/8/8/QR2K3 b - - 0 1', null, '1-0 — Black resigns'],
      ];
      for (const [side, text, button, status] of ends) {
        await select(page, 'side', side);
        await loadText(page, text);
        if (button) {
          await waitFor(page, (b) => !document.querySelector(b).disabled, button, 5000);
          await page.click(button);
        }
        await waitFor(page, (s) => document.querySelector('#status').textContent === s, status, 10000).catch(async () => {
          throw new Error(`${text}: status "${await page.$eval('#status', (e) => e.textContent)}"`);
        });
      }
    });

    await check('analysis starts, updates the panel, follows navigation and stops within 200 ms', async () => {
      await select(page, 'side', 'white');
      await page.click('#new');
      await typeMove(page, 'd4');
      await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 2, null, 5000);
      await page.click('#analyse');
      await waitFor(page, () => Number(document.querySelector('#depth').textContent) >= 4);
      expect(/\S/.test(await page.$eval('#lines li .line-pv', (p) => p.textContent)), 'no principal variation');
      expect(Number((await page.$eval('#nodes', (n) => n.textContent)).replace(/,/g, '')) > 0, 'no node count');
      await page.keyboard.press('Home');
      await waitFor(page, () => /^1\. /.test((document.querySelector('#lines li .line-pv')?.textContent ?? '')) && Number(document.querySelector('#depth').textContent) >= 3);
      const stoppedIn = await page.evaluate(async () => {
        const start = performance.now();
        document.querySelector('#stop').click();
        while (!document.querySelector('#stop').disabled) await new Promise((r) => setTimeout(r, 2));
        return performance.now() - start;
      });
      expect(stoppedIn < 200, `stopped after ${stoppedIn.toFixed(0)} ms`);
      console.log(`     analysis stopped ${stoppedIn.toFixed(1)} ms after the button`);
      const nodes = await page.$eval('#nodes', (n) => n.textContent);
      await sleep(400);
      expect((await page.$eval('#nodes', (n) => n.textContent)) === nodes, 'the panel still changes');
    });

    await check('a reload keeps the game', async () => {
      await page.keyboard.press('End');
      const before = await moveList(page);
      await page.reload();
      await waitFor(page, () => document.body.dataset.ready === 'true');
      expect(JSON.stringify(await moveList(page)) === JSON.stringify(before), 'the move list changed');
      expect((await boardPieces(page)).d4 === 'white pawn', 'the board changed');
    });

    await check('the layout works at 360x640', async () => {
      const phone = await browser.newPage();
      await phone.setViewport({ width: 360, height: 640, isMobile: true, hasTouch: true });
      await phone.goto(`${origin}/`);
      await waitFor(phone, () => document.body.dataset.ready === 'true');
      await select(phone, 'side', 'white');
      await phone.click('#new');
      const layout = await phone.evaluate(() => {
        const board = document.querySelector('cg-board').getBoundingClientRect();
        const wide = [...document.querySelectorAll('button, select, input, textarea, #moves')].filter(
          (e) => e.getBoundingClientRect().right > window.innerWidth + 0.5,
        );
        return { scroll: document.documentElement.scrollWidth, board: board.width, left: board.left, wide: wide.map((e) => e.id || e.tagName) };
      });
      expect(layout.scroll <= 360, `the page is ${layout.scroll} px wide`);
      expect(layout.board >= 300 && layout.left >= 0, `the board is ${layout.board} px at ${layout.left}`);
      expect(layout.wide.length === 0, `past the edge: ${layout.wide.join(' ')}`);
      // A move by touch: tap the man, tap its destination.
      const n = (await moveList(phone)).length;
      for (const square of ['g1', 'f3']) {
        const c = await squareCenter(phone, square);
        await phone.touchscreen.tap(c.x, c.y);
      }
      await waitFor(phone, (k) => document.querySelectorAll('#moves .main > .move').length === k, n + 2, 5000);
      await phone.close();
    });

    if (screenshotFile) {
      await check('a screenshot of a game in progress', async () => {
        await select(page, 'side', 'white');
        await loadText(page, '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Na5 10. Bc2 c5 *');
        await typeMove(page, 'd4');
        await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 22, null, 10000);
        await page.click('#analyse');
        await waitFor(page, () => Number(document.querySelector('#depth').textContent) >= 7);
        await page.screenshot({ path: screenshotFile });
        await page.click('#stop');
      });
    }

    await check('no console error and no foreign request during the run', async () => {
      expect(problems.length === 0, problems.join('; '));
      expect(foreign.length === 0, `requests: ${foreign.join(' ')}`);
    });
  } finally {
    clearTimeout(watchdog);
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
