// The page in a real headless chromium, used the way a person uses it: by
// mouse and touch on the board, by keyboard, through its buttons. One table
// of cases, run in turn on one page; each case sets up the game it needs.
//
//   node page_test.cjs SITE-DIR NODE-MODULES-DIR [SCREENSHOT.png]
//
// Chromium is found on PATH (chromium, chromium-browser) or named by
// TALVO_CHROMIUM. PAGE_CASES, a regular expression, runs only the cases
// whose names it matches (and the first, which opens the page).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { checks, launchChromium, serveSite, squareCenter, dragMove } = require('./browser.cjs');

const [siteDir, modulesDir, screenshotFile] = process.argv.slice(2).map((p) => p && path.resolve(p));

// A middlegame out of talvo's book, white to move.
const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the page says to talvo and what talvo answers, and the notes its
// sound makes, recorded in the page before its own scripts run.
function recordPage() {
  window.talvoLines = [];
  const Native = window.Worker;
  window.Worker = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (e) => window.talvoLines.push({ from: 'engine', line: String(e.data) }));
    }

    postMessage(message, ...rest) {
      window.talvoLines.push({ from: 'page', line: String(message) });
      return super.postMessage(message, ...rest);
    }
  };
  window.notesPlayed = 0;
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.notesPlayed++;
    return start.apply(this, args);
  };
}

// ------------------------------------------------------------------ page helpers

// The pieces on the main board, {square: "white pawn"}, as chessground holds them.
const boardPieces = (page) =>
  page.evaluate(() => {
    const pieces = {};
    for (const p of document.querySelectorAll('#board cg-board piece')) {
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
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const status = (page) => text(page, '#status');

const waitFor = (page, fn, arg, timeout = 20000) => page.waitForFunction(fn, { timeout, polling: 20 }, arg);
const waitForPlies = (page, n, timeout = 10000) =>
  waitFor(page, (k) => document.querySelectorAll('#moves .main > .move').length === k, n, timeout).catch(async () => {
    throw new Error(`the game has ${(await moveList(page)).join(' ') || 'no move'}, not ${n} plies`);
  });
const waitForStatus = (page, pattern, timeout = 10000) =>
  waitFor(page, (p) => new RegExp(p).test(document.querySelector('#status').textContent), pattern.source, timeout).catch(async () => {
    throw new Error(`status "${await status(page)}", not ${pattern}`);
  });

async function click(page, square) {
  const a = await squareCenter(page, square);
  await page.mouse.click(a.x, a.y);
}

async function loadText(page, value) {
  await page.$eval('#import', (t, v) => (t.value = v), value);
  await page.click('#load');
}

async function typeMove(page, move) {
  await page.click('#move-input', { count: 3 });
  await page.type('#move-input', move);
  await page.keyboard.press('Enter');
}

// A game against talvo (or none) from `fen`, with a level and a clock.
async function setUp(page, { side = 'white', level = 'time:0.1', control = 'none', fen } = {}) {
  if ((await page.$eval('#back-to-game', (b) => !b.disabled))) await page.click('#back-to-game');
  await page.select('#side', side);
  await page.select('#level', level);
  if ((await page.$eval('#control', (s) => s.value)) !== control) await page.select('#control', control);
  if (fen) await loadText(page, fen);
  else await page.click('#new');
  await waitFor(page, () => !/thinking/.test(document.querySelector('#status').textContent) || document.querySelector('#side').value !== 'white');
}

// The commands the page has sent talvo since `from` (an index into its record).
const sent = (page, from = 0) =>
  page.evaluate((i) => window.talvoLines.slice(i).filter((l) => l.from === 'page').map((l) => l.line), from);
const mark = (page) => page.evaluate(() => window.talvoLines.length);

async function openPage(browser, url, viewport = { width: 1100, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(recordPage);
  await page.goto(url);
  await waitFor(page, () => document.body.dataset.ready === 'true');
  return page;
}

// ------------------------------------------------------------------ the cases

async function main() {
  const chess = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/chess.js')));
  const fen = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/fen.js')));
  const san = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/san.js')));
  const pgn = await import(pathToFileURL(path.join(modulesDir, 'chessops/dist/esm/pgn.js')));
  const positionOf = (f) => chess.Chess.fromSetup(fen.parseFen(f).unwrap()).unwrap();
  const after = (start, moves) => {
    const pos = positionOf(start);
    for (const m of moves) pos.play(san.parseSan(pos, m));
    return pos;
  };

  const site = await serveSite(siteDir);
  const origin = site.origin;
  const { browser, close } = await launchChromium(modulesDir, 300000);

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

  const { check, expect, failed } = checks();
  let page;

  const cases = [
    ['the page loads with no console error and no request outside its origin', async () => {
      page = await openPage(browser, `${origin}/`);
      await sleep(300);
      expect(problems.length === 0, problems.join('; '));
      expect(foreign.length === 0, `requests: ${foreign.join(' ')}`);
      expect(Object.keys(await boardPieces(page)).length === 32, 'the board does not show 32 men');
    }],

    ['isready and stop are answered within 100 ms while talvo searches', async () => {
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
          const sentAt = performance.now();
          worker.postMessage(command);
          result.push((await answered) - sentAt);
        }
        worker.terminate();
        return result;
      });
      const shown = times.map((t) => t.toFixed(1)).join(', ');
      expect(times.every((t) => t < 100), `answers took ${shown} ms`);
      console.log(`     isready, isready, stop answered in ${shown} ms`);
    }],

    ["the levels offer talvo-uci's strengths exactly when it advertises them; at a strength the panel shows the move played", async () => {
      const advertised = await page.evaluate(() =>
        ['UCI_LimitStrength', 'UCI_Elo'].every((name) => window.talvoLines.some((l) => l.from === 'engine' && l.line.startsWith(`option name ${name} `))),
      );
      const levels = await page.$$eval('#level option', (o) => o.map((x) => x.value));
      const strengths = levels.filter((v) => v.startsWith('elo:'));
      expect(levels.includes('time:0.1') && levels.includes('time:10') && levels.some((v) => v.startsWith('depth:')), `levels ${levels}`);
      expect(advertised === strengths.length > 0, `advertised ${advertised}, offered ${strengths.length} strengths`);
      if (!strengths.length) return;
      // Out of the book, where talvo weighs several lines at a strength.
      await setUp(page, { level: strengths[0], fen: MIDDLEGAME });
      await typeMove(page, 'a3');
      await waitForPlies(page, 2, 10000);
      const reply = (await moveList(page))[1];
      const lines = await page.$$eval('#lines li .line-pv', (l) => l.map((x) => x.textContent));
      expect(lines.length === 1 && lines[0].startsWith(`8… ${reply}`), `talvo played ${reply}; the panel shows ${JSON.stringify(lines)}`);
    }],

    ['e2e4 by mouse is answered by a legal move of talvo in time, on the board and in the list', async () => {
      await setUp(page);
      const before = Date.now();
      await dragMove(page, 'e2', 'e4');
      await waitForPlies(page, 2, 5000);
      const took = Date.now() - before;
      const moves = await moveList(page);
      expect(moves[0] === 'e4', `the list starts ${moves[0]}`);
      const pos = after(fen.INITIAL_FEN, ['e4']);
      const reply = san.parseSan(pos, moves[1]);
      expect(reply && pos.isLegal(reply), `talvo's ${moves[1]} is not legal`);
      pos.play(reply);
      await waitForBoard(page, piecesOf(pos));
      // 0.1 s to think, and the page's round trip on a busy machine.
      expect(took < 2000, `the answer took ${took} ms`);
      console.log(`     1. e4 ${moves[1]} on the board ${took} ms after the drop`);
      expect((await page.$$eval('#board square.last-move', (s) => s.length)) === 2, 'the last move is not highlighted');
    }],

    ['take back restores the position', async () => {
      await page.click('#takeback');
      await waitForPlies(page, 0);
      await waitForBoard(page, piecesOf(positionOf(fen.INITIAL_FEN)));
    }],

    ['Stop is enabled while talvo thinks in a game and makes it move at once', async () => {
      await setUp(page, { level: 'time:10', fen: MIDDLEGAME });
      await typeMove(page, 'a3');
      await waitFor(page, () => !document.querySelector('#stop').disabled, null, 2000);
      await sleep(300);
      const moved = await page.evaluate(async () => {
        const start = performance.now();
        document.querySelector('#stop').click();
        while (document.querySelectorAll('#moves .main > .move').length < 2) await new Promise((r) => setTimeout(r, 1));
        return performance.now() - start;
      });
      expect(moved < 100, `talvo moved ${moved.toFixed(0)} ms after Stop`);
      console.log(`     Stop to talvo's move on the page: ${moved.toFixed(1)} ms`);
      expect(await page.$eval('#stop', (b) => b.disabled), 'Stop is still enabled after the move');
    }],

    ['a rejected FEN or PGN says why and keeps the game and the saved game', async () => {
      await setUp(page, { side: 'none' });
      await typeMove(page, 'e4');
      await waitForPlies(page, 1);
      const saved = await page.evaluate(() => localStorage.getItem('talvo-web-game'));
      const bad = [
        ['k7/8/2Q5/8/8/8/8/7K w - - 0 1', /not to move is in check/],
        ['8/8/8/8/8/8/8/8 w - - 0 1', /empty/],
        ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move/],
        ['hello world', /"hello" is not a move/],
        ['Nf3 Nc6 what', /"what" is not a move/],
        ['1. e4 e5 2. Ke3 *', /Ke3 is not a legal move/],
      ];
      for (const [input, reason] of bad) {
        await loadText(page, input);
        const said = await text(page, '#io-message');
        expect(reason.test(said), `${input}: "${said}"`);
        expect(JSON.stringify(await moveList(page)) === '["e4"]', `${input}: the game became ${await moveList(page)}`);
        expect((await page.evaluate(() => localStorage.getItem('talvo-web-game'))) === saved, `${input}: the saved game changed`);
      }
      await waitForBoard(page, piecesOf(after(fen.INITIAL_FEN, ['e4'])));
    }],

    ['a promotion from a FEN goes through the choice of piece', async () => {
      await setUp(page, { side: 'none', fen: '8/P6k/8/8/8/8/8/K7 w - - 0 1' });
      await dragMove(page, 'a7', 'a8');
      await waitFor(page, () => !document.querySelector('#promotion').hidden);
      await page.click('#promotion [data-role="knight"]');
      await waitForPlies(page, 1);
      expect((await moveList(page))[0] === 'a8=N', `the list shows ${(await moveList(page))[0]}`);
      await waitForBoard(page, { a8: 'white knight', h7: 'black king', a1: 'white king' });
    }],

    ['a mate in two played to the end shows 1-0 by checkmate, its PGN reads back, and the panel shows no stale line', async () => {
      const start = 'kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1';
      await setUp(page, { fen: start });
      await typeMove(page, 'Ra6');
      await waitForPlies(page, 2, 5000);
      const pos = after(start, await moveList(page));
      const mate = [...pos.allDests()].flatMap(([from, tos]) => [...tos].map((to) => ({ from, to }))).find((m) => {
        const p = pos.clone();
        p.play(m);
        return p.isCheckmate();
      });
      expect(mate, `no mate after ${await moveList(page)}`);
      const sq = (s) => 'abcdefgh'[s & 7] + ((s >> 3) + 1);
      await click(page, sq(mate.from));
      await click(page, sq(mate.to));
      await waitForStatus(page, /^1-0 — checkmate$/);
      expect((await text(page, '#moves .result')) === '1-0 (checkmate)', 'the move list does not end with the result');
      // The mate is a new position: no line of talvo's from before it is left.
      const shownLine = await page.$$eval('#lines li', (l) => l.map((x) => x.textContent));
      expect(shownLine.length === 0 && (await text(page, '#depth')) === '–', `the panel shows ${shownLine}`);
      await page.click('#copy-pgn');
      const written = await page.$eval('#import', (t) => t.value);
      const game = pgn.parsePgn(written)[0];
      expect(game.headers.get('Result') === '1-0', 'Result tag');
      expect(game.headers.get('SetUp') === '1' && game.headers.get('FEN') === start, 'SetUp/FEN tags');
      for (const tag of ['Event', 'Date', 'White', 'Black']) expect(game.headers.get(tag), `no ${tag} tag`);
      const shown = await moveList(page);
      expect(JSON.stringify([...game.moves.mainline()].map((n) => n.san)) === JSON.stringify(shown), `PGN moves against ${shown}`);
      // A new position clears the panel.
      await loadText(page, '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
      expect((await page.$$('#lines li')).length === 0 && (await text(page, '#depth')) === '–', 'the panel kept the last game');
      await loadText(page, written);
      await waitForStatus(page, /^1-0 — checkmate$/);
      expect(JSON.stringify(await moveList(page)) === JSON.stringify(shown), 'the loaded PGN is another game');
    }],

    ['a Chess960 game castles on both wings by king onto rook, talvo plays on with UCI_Chess960, and its PGN reads back', async () => {
      const listed = (n) => document.querySelectorAll('#moves .main > .move').length === n;
      await setUp(page, { side: 'none' });
      await page.$eval('#chess960-number', (i) => (i.value = '3'));
      await page.click('#new-960');
      const start = 'bqnnrkrb/pppppppp/8/8/8/8/PPPPPPPP/BQNNRKRB w KQkq - 0 1';
      const pos = positionOf(start);
      await waitForBoard(page, piecesOf(pos));
      // Knights out of the way; white's king crosses its own rook's square to
      // c1, black's swaps places with the rook beside it.
      const moves = [['d1', 'e3', 'Ne3'], ['d8', 'e6', 'Ne6'], ['c1', 'd3', 'Nd3'], ['c8', 'd6', 'Nd6'], ['f1', 'e1', 'O-O-O'], ['f8', 'g8', 'O-O']];
      for (const [i, [from, to, sanText]] of moves.entries()) {
        await dragMove(page, from, to);
        await waitFor(page, listed, i + 1);
        pos.play(san.parseSan(pos, sanText));
      }
      expect(JSON.stringify(await moveList(page)) === JSON.stringify(moves.map((m) => m[2])), `the list shows ${await moveList(page)}`);
      await waitForBoard(page, piecesOf(pos));
      // talvo takes white over: told it is Chess960, given the castlings as
      // king takes rook, it answers with a legal move of this game.
      const before = await mark(page);
      await page.select('#side', 'black');
      await waitFor(page, listed, 7, 5000);
      const reply = san.parseSan(pos, (await moveList(page))[6]);
      expect(reply && pos.isLegal(reply), `talvo's ${(await moveList(page))[6]} is not legal`);
      const commands = await sent(page, before);
      expect(commands.includes('setoption name UCI_Chess960 value true'), `talvo got ${commands.join('; ')}`);
      expect(commands.includes(`position fen ${start} moves d1e3 d8e6 c1d3 c8d6 f1e1 f8g8`), `talvo got ${commands.join('; ')}`);
      await page.click('#copy-pgn');
      const written = await page.$eval('#import', (t) => t.value);
      const game = pgn.parsePgn(written)[0];
      expect(game.headers.get('Variant') === 'Chess960', `Variant tag ${game.headers.get('Variant')}`);
      expect(game.headers.get('SetUp') === '1' && game.headers.get('FEN') === start, 'SetUp/FEN tags');
      const shown = await moveList(page);
      await setUp(page, { side: 'none' });
      await loadText(page, written);
      await waitFor(page, listed, 7);
      expect(JSON.stringify(await moveList(page)) === JSON.stringify(shown), 'the loaded PGN is another game');
      // A pasted FEN whose castling needs the Chess960 rules starts a Chess960 game.
      await loadText(page, '1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1');
      await waitFor(page, () => document.querySelector('#io-message').textContent === 'Chess960 position loaded.');
      await dragMove(page, 'g1', 'h1');
      await waitFor(page, listed, 1);
      expect((await moveList(page))[0] === 'O-O', `the list shows ${await moveList(page)}`);
    }],

    ['every other game end shows its result and reason', async () => {
      // [side, FEN or PGN, button to press or null, status]
      const ends = [
        ['none', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', null, '1/2-1/2 — stalemate'],
        ['none', '8/8/8/4k3/8/8/8/2B1K3 w - - 0 1', null, '1/2-1/2 — insufficient material'],
        // Fifty moves and threefold repetition allow a claim; they end nothing by themselves.
        ['none', '8/8/8/4k3/8/8/8/4K2R w K - 100 80', '#claim-draw', '1/2-1/2 — fifty moves'],
        ['none', '1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 *', '#claim-draw', '1/2-1/2 — threefold repetition'],
        ['none', '1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 8. Ng1 Ng8 *', null, '1/2-1/2 — fivefold repetition'],
        ['white', null, '#resign', '0-1 — White resigns'],
        ['white', null, '#abort', '* — game aborted'],
        // talvo, a queen and a rook down with black to move, gives up.
        ['white', '4k3/8/8/8/8/8/8/QR2K3 b - - 0 1', null, '1-0 — Black resigns'],
      ];
      for (const [side, input, button, wanted] of ends) {
        await setUp(page, { side, fen: input });
        if (button) {
          await waitFor(page, (b) => !document.querySelector(b).disabled, button, 5000);
          await page.click(button);
        }
        await waitForStatus(page, new RegExp(`^${wanted.replace(/[*]/g, '\\$&')}$`));
      }
      // No claim before the position has come three times, no abort once both sides have moved.
      await setUp(page);
      await typeMove(page, 'Nf3');
      await waitForPlies(page, 2);
      expect(await page.$eval('#abort', (b) => b.disabled), 'abort is offered after move 1');
      expect(await page.$eval('#claim-draw', (b) => b.disabled), 'a draw claim is offered at move 2');
    }],

    ['talvo takes a draw offer when it is worse and turns it down when it is not', async () => {
      // [FEN, the player's move, accepted]
      const offers = [
        ['4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - 0 1', 'Nc3', true],
        [fen.INITIAL_FEN, 'e4', false],
      ];
      for (const [start, move, accepted] of offers) {
        await setUp(page, { fen: start, level: 'depth:4' });
        await typeMove(page, move);
        await waitForPlies(page, 2);
        await page.click('#offer-draw');
        if (accepted) await waitForStatus(page, /^1\/2-1\/2 — draw by agreement$/, 2000);
        else await waitForStatus(page, /talvo declines the draw/, 2000);
      }
    }],

    ['browsing the moves while talvo thinks leaves its search alone, and its move lands on the game', async () => {
      // Out of the book, so that talvo thinks.
      await setUp(page, { level: 'time:2', fen: MIDDLEGAME });
      await typeMove(page, 'a3');
      await waitFor(page, () => !document.querySelector('#stop').disabled, null, 2000);
      const from = await mark(page);
      for (const key of ['Home', 'ArrowRight', 'End', 'ArrowLeft']) {
        await page.click('#moves');
        await page.keyboard.press(key);
        await sleep(50);
      }
      await waitForPlies(page, 2, 5000);
      const commands = await sent(page, from);
      expect(!commands.some((c) => c === 'stop' || c.startsWith('go ')), `browsing sent ${commands.join(' | ')}`);
      expect((await moveList(page))[0] === 'a3', `the game is ${await moveList(page)}`);
      // talvo's reply went on the game; the board still shows the position browsed to.
      await waitForBoard(page, piecesOf(positionOf(MIDDLEGAME)));
    }],

    ['in a game an earlier position takes no move; in analysis a move there makes a variation', async () => {
      await setUp(page, { side: 'none', fen: '1. e4 e5 2. Nf3 Nc6 *' });
      await page.click('#prev');
      await page.click('#prev');
      await typeMove(page, 'Nc3');
      await waitForStatus(page, /earlier position/);
      expect((await moveList(page)).join(' ') === 'e4 e5 Nf3 Nc6', 'the game changed');
      await page.click('#analyse');
      await typeMove(page, 'Nc3');
      await typeMove(page, 'Nf6');
      expect((await moveList(page)).join(' ') === 'e4 e5 Nf3 Nc6', 'the main line changed');
      const variation = await page.$$eval('#moves .variation .move', (m) => m.map((x) => x.textContent));
      expect(variation.join(' ') === '2.Nc3 Nf6', `the variation shows ${variation.join(' ')}`);
      // The keys on the move list: ↑ from the variation's first move is the main line's.
      await page.click('#moves .variation .move');
      await page.keyboard.press('ArrowUp');
      expect((await text(page, '#moves .move.current')) === '2.Nf3', `↑ went to ${await text(page, '#moves .move.current')}`);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowRight');
      expect((await text(page, '#moves .move.current')) === 'Nf6', `↓ → went to ${await text(page, '#moves .move.current')}`);
      // Promote makes it the main line; delete removes it.
      await page.click('#promote');
      expect((await moveList(page)).join(' ') === 'e4 e5 Nc3 Nf6', `promoted: ${await moveList(page)}`);
      await page.click('#moves .variation .move');
      await page.click('#delete');
      expect((await page.$$('#moves .variation')).length === 0, 'the variation is still there');
      await page.click('#stop');
    }],

    ['a PGN with variations, comments and clock times goes out and back in as it was', async () => {
      const game = '[Event "x"]\n[TimeControl "300+3"]\n\n1. e4 { [%clk 0:05:02] } e5 { a classical answer [%clk 0:04:58] } 2. Nf3 ( 2. f4 exf4 { the gambit } ) 2... Nc6 *';
      await setUp(page, { side: 'none', fen: game });
      expect((await moveList(page)).join(' ') === 'e4 e5 Nf3 Nc6', `loaded ${await moveList(page)}`);
      await page.click('#copy-pgn');
      const written = await page.$eval('#import', (t) => t.value);
      for (const part of ['[%clk 0:05:02]', 'a classical answer', '( 2. f4 exf4 { the gambit } )']) {
        expect(written.includes(part), `the PGN lacks ${part}:\n${written}`);
      }
      await loadText(page, written);
      await page.click('#copy-pgn');
      expect((await page.$eval('#import', (t) => t.value)) === written, 'the PGN read back writes another game');
    }],

    ['analysis shows three live lines with arrows and the bar, follows navigation and stops within 200 ms', async () => {
      await setUp(page);
      await typeMove(page, 'd4');
      await waitForPlies(page, 2, 5000);
      await page.select('#multipv', '3');
      await page.click('#analyse');
      await waitFor(page, () => Number(document.querySelector('#depth').textContent) >= 5 && document.querySelectorAll('#lines li').length === 3);
      const lines = await page.$$eval('#lines li', (l) => l.map((x) => x.textContent));
      expect(lines.every((l) => /^[+-]?\d+\.\d\d|^#/.test(l) && /\d\.(\.\.|…)? ?\S/.test(l)), `lines ${JSON.stringify(lines)}`);
      const arrows = await page.evaluate(() => document.querySelectorAll('#board svg.cg-shapes g, #board .cg-shapes g').length);
      expect(arrows >= 3, `${arrows} arrows on the board`);
      expect(await page.$eval('#eval-bar', (b) => !b.hidden && b.getAttribute('aria-valuetext') !== 'no score'), 'no evaluation bar');
      expect(Number((await text(page, '#nodes')).replace(/,/g, '')) > 0, 'no node count');
      // A man dragged while the lines keep coming: the move goes in, and the analysis follows it.
      const before = await page.$$eval('#moves .move', (m) => m.length);
      await dragMove(page, 'g1', 'f3');
      await waitFor(page, (n) => document.querySelectorAll('#moves .move').length === n + 1, before, 2000).catch(() => {
        throw new Error('the move dragged during analysis did not go in');
      });
      await page.click('#prev');
      await page.keyboard.press('Home');
      await waitFor(page, () => /^1\. /.test(document.querySelector('#lines li .line-pv')?.textContent ?? '') && Number(document.querySelector('#depth').textContent) >= 3);
      const stoppedIn = await page.evaluate(async () => {
        const start = performance.now();
        document.querySelector('#stop').click();
        while (!document.querySelector('#stop').disabled) await new Promise((r) => setTimeout(r, 2));
        return performance.now() - start;
      });
      expect(stoppedIn < 200, `stopped after ${stoppedIn.toFixed(0)} ms`);
      console.log(`     analysis stopped ${stoppedIn.toFixed(1)} ms after the button`);
      const nodes = await text(page, '#nodes');
      await sleep(400);
      expect((await text(page, '#nodes')) === nodes, 'the panel still changes');
      await page.select('#multipv', '1');
      await page.click('#back-to-game');
    }],

    ["the player's own arrows: right-drag draws one", async () => {
      await setUp(page, { side: 'none' });
      const shapes = () => page.evaluate(() => document.querySelectorAll('#board svg.cg-shapes g').length);
      const before = await shapes();
      const a = await squareCenter(page, 'g1');
      const b = await squareCenter(page, 'f3');
      await page.mouse.move(a.x, a.y);
      await page.mouse.down({ button: 'right' });
      await page.mouse.move(b.x, b.y, { steps: 5 });
      await page.mouse.up({ button: 'right' });
      await waitFor(page, (n) => document.querySelectorAll('#board svg.cg-shapes g').length > n, before, 2000);
    }],

    ['a timed game: talvo plays on the clocks, the times go into the PGN, and a flag falls', async () => {
      // [FEN, the player's move, the end when white's three seconds run out]
      const games = [
        [fen.INITIAL_FEN, 'e4', /^0-1 — White out of time$/],
        // Out of time against a bare king is a draw.
        ['4k3/8/8/8/8/8/8/R3K3 w Q - 0 1', 'Ra7', /^1\/2-1\/2 — White out of time, but black cannot mate$/],
      ];
      // The custom clock's fields stay open while talvo's lines redraw the page.
      await setUp(page, { level: 'time:2', fen: MIDDLEGAME });
      await typeMove(page, 'a3');
      await page.select('#control', 'custom');
      await sleep(400);
      expect(await page.$eval('#custom-control', (f) => !f.hidden && document.querySelector('#control').value === 'custom'), 'the custom clock closed by itself');
      for (const [start, move, end] of games) {
        await page.select('#side', 'white');
        await page.select('#control', 'custom');
        await page.$eval('#custom-minutes', (i) => (i.value = '0.05'));
        await page.$eval('#custom-increment', (i) => (i.value = '0'));
        await page.click('#custom-control button');
        await loadText(page, start);
        await waitFor(page, () => !document.querySelector('#clocks').hidden, null, 2000);
        const from = await mark(page);
        await typeMove(page, move);
        await waitForPlies(page, 2, 5000);
        const go = (await sent(page, from)).find((c) => c.startsWith('go '));
        expect(/^go wtime \d+ btime \d+ winc 0 binc 0$/.test(go), `talvo was sent ${go}`);
        await page.click('#copy-pgn');
        expect(/\[%clk 0:00:0\d\]/.test(await page.$eval('#import', (t) => t.value)), 'no clock times in the PGN');
        await waitForStatus(page, end, 6000);
        expect((await text(page, '#clock-bottom .clock-time')) === '0.0', 'the fallen clock does not show 0.0');
      }
      // A take-back stops both clocks until the next move.
      await setUp(page, { control: '1+0' });
      await typeMove(page, 'e4');
      await waitForPlies(page, 2, 5000);
      await page.click('#takeback');
      await waitForPlies(page, 0);
      const shown = await text(page, '#clocks');
      await sleep(1200);
      expect((await page.$$('#clocks .running')).length === 0 && (await text(page, '#clocks')) === shown, `the clocks ran on: ${shown} then ${await text(page, '#clocks')}`);
      await page.select('#control', 'none');
    }],

    ['a premove queued while talvo thinks is played at its reply; a click cancels one', async () => {
      for (const cancel of [false, true]) {
        await setUp(page, { level: 'time:1', fen: MIDDLEGAME });
        await typeMove(page, 'a3');
        await waitFor(page, () => /thinking/.test(document.querySelector('#status').textContent), null, 2000);
        await dragMove(page, 'h2', 'h3');
        if (cancel) await click(page, 'a5');
        await waitForPlies(page, cancel ? 2 : 3, 5000);
        if (!cancel) expect((await moveList(page))[2] === 'h3', `the premove became ${(await moveList(page))[2]}`);
        await sleep(cancel ? 300 : 0);
        await waitForPlies(page, cancel ? 2 : 4, 5000);
      }
    }],

    ["the board editor: a FEN typed, the side to move set, a position refused with chessops' reason, then played", async () => {
      await page.select('#side', 'none');
      await page.click('#open-editor');
      await waitFor(page, () => !document.querySelector('#editor').hidden);
      await page.$eval('#editor-fen', (i) => (i.value = ''));
      await page.type('#editor-fen', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
      await waitFor(page, () => document.querySelectorAll('#editor-board cg-board piece:not(.ghost)').length === 3, null, 2000);
      await page.select('#editor-turn', 'b');
      expect((await page.$eval('#editor-fen', (i) => i.value)) === '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1', 'the FEN does not follow the side to move');
      // White O-O with no rook on h1: the right is dropped, and the editor says so.
      await page.click('#castle-K');
      expect(/allow: -/.test(await text(page, '#editor-message')), `castling without a rook: ${await text(page, '#editor-message')}`);
      await page.click('#castle-K');
      await page.$eval('#editor-fen', (i) => (i.value = ''));
      await page.type('#editor-fen', '4k3/8/8/8/8/8/4P3/4K2K w - - 0 1');
      expect(/exactly one king/.test(await text(page, '#editor-message')), `the editor says ${await text(page, '#editor-message')}`);
      expect(await page.$eval('#editor-play', (b) => b.disabled), 'a position with two white kings can be played');
      // A man dragged from the palette onto the board.
      await page.$eval('#editor-fen', (i) => (i.value = ''));
      await page.type('#editor-fen', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
      const piece = await (await page.$('#palette-white [data-piece="white queen"]')).boundingBox();
      const board = await (await page.$('#editor-board cg-board')).boundingBox();
      await page.mouse.move(piece.x + piece.width / 2, piece.y + piece.height / 2);
      await page.mouse.down();
      await page.mouse.move(board.x + board.width / 16, board.y + (board.height * 15) / 16, { steps: 5 });
      await page.mouse.up();
      await waitFor(page, () => document.querySelector('#editor-fen').value.startsWith('4k3/8/8/8/8/8/4P3/Q3K3 '), null, 2000);
      await page.click('#editor-play');
      await waitForBoard(page, { a1: 'white queen', e8: 'black king', e2: 'white pawn', e1: 'white king' });
      expect((await moveList(page)).length === 0, 'the game from the editor has moves');
    }],

    ['the sound switch silences the moves and is remembered over a reload', async () => {
      await setUp(page, { side: 'none' });
      if ((await page.$eval('#mute', (b) => b.getAttribute('aria-pressed'))) === 'true') await page.click('#mute');
      const notes = () => page.evaluate(() => window.notesPlayed);
      const n = await notes();
      await typeMove(page, 'e4');
      expect((await notes()) > n, 'a move made no sound');
      await page.click('#mute');
      const m = await notes();
      await typeMove(page, 'e5');
      expect((await notes()) === m, 'a move sounded with the sound off');
      await page.reload();
      await waitFor(page, () => document.body.dataset.ready === 'true');
      expect((await page.$eval('#mute', (b) => b.getAttribute('aria-pressed'))) === 'true', 'the sound came back on');
      await page.click('#mute');
    }],

    ['typed moves: lowercase SAN is read, a move after the end is answered, arrows work from a select', async () => {
      await setUp(page, { side: 'none' });
      await typeMove(page, 'nf3');
      await typeMove(page, 'd5');
      expect((await moveList(page)).join(' ') === 'Nf3 d5', `the game is ${await moveList(page)}`);
      await page.focus('#level');
      await page.keyboard.press('ArrowLeft');
      await waitFor(page, () => document.querySelector('#moves .move.current')?.textContent === '1.Nf3', null, 2000);
      await setUp(page);
      await page.click('#resign');
      await typeMove(page, 'e4');
      await waitForStatus(page, /game is over/, 2000);
    }],

    ['keyboard only: Tab reaches the board and the move list, and a move is played on the board by keys', async () => {
      await setUp(page);
      await page.focus('#first');
      const reached = [];
      for (let i = 0; i < 40 && reached.length < 2; i++) {
        await page.keyboard.press('Tab');
        const id = await page.evaluate(() => document.activeElement.id);
        if (id === 'board' || id === 'moves') reached.push(id);
        if (id === 'board') {
          // The cursor starts on e2: up twice, Enter, and the pawn goes.
          await page.keyboard.press('Enter');
          await page.keyboard.press('ArrowUp');
          await page.keyboard.press('ArrowUp');
          await page.keyboard.press('Enter');
          await waitForPlies(page, 2, 5000);
          expect((await moveList(page))[0] === 'e4', `the keys played ${(await moveList(page))[0]}`);
        }
      }
      expect(reached.includes('board') && reached.includes('moves'), `Tab reached ${reached.join(', ')}`);
    }],

    ['a reload keeps the game', async () => {
      await setUp(page, { side: 'none' });
      await typeMove(page, 'd4');
      const before = await moveList(page);
      await page.reload();
      await waitFor(page, () => document.body.dataset.ready === 'true');
      expect(JSON.stringify(await moveList(page)) === JSON.stringify(before), 'the move list changed');
      expect((await boardPieces(page)).d4 === 'white pawn', 'the board changed');
      // A game kept by the page before it had variations: one line of moves.
      await page.evaluate(() =>
        localStorage.setItem('talvo-web-game', JSON.stringify({
          game: { startFen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', moves: [{ uci: 'e2e4', san: 'e4' }, { uci: 'c7c5', san: 'c5' }], ply: 1 },
          settings: { side: 'none', level: 'time:1', hash: 16, orientation: 'white' },
        })),
      );
      await page.reload();
      await waitFor(page, () => document.body.dataset.ready === 'true');
      expect((await moveList(page)).join(' ') === 'e4 c5', `the old record became ${await moveList(page)}`);
      expect((await text(page, '#moves .move.current')) === '1.e4', 'the shown move was not kept');
    }],

    ['at 360x640 and 1280x800 the whole board stays on screen through 10 plies, and only the panels scroll', async () => {
      for (const [width, height, touch] of [[360, 640, true], [1280, 800, false]]) {
        const screen = await openPage(browser, `${origin}/`, { width, height, isMobile: touch, hasTouch: touch });
        await setUp(screen);
        const layout = () =>
          screen.evaluate(() => {
            const board = document.querySelector('#board cg-board').getBoundingClientRect();
            const wide = [...document.querySelectorAll('button, select, input, textarea, #moves')].filter(
              (e) => e.offsetParent && e.getBoundingClientRect().right > window.innerWidth + 0.5,
            );
            return { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight, scrolled: window.scrollY, top: board.top, bottom: board.bottom, size: board.width, left: board.left, wide: wide.map((e) => e.id || e.tagName) };
          });
        const first = await layout();
        const where = `at ${width}x${height}`;
        expect(first.width <= width && first.height <= height, `${where} the page is ${first.width}x${first.height} px`);
        expect(first.size >= Math.min(330, height - 300) && first.left >= 0, `${where} the board is ${first.size} px at ${first.left}`);
        expect(first.wide.length === 0, `${where} past the edge: ${first.wide.join(' ')}`);
        // Taps (or clicks): the man, then its square.
        const mine = ['g1', 'f3', 'b1', 'c3', 'e2', 'e3', 'd2', 'd3', 'f1', 'e2'];
        for (let i = 0; i < mine.length; i += 2) {
          for (const square of mine.slice(i, i + 2)) {
            const c = await squareCenter(screen, square);
            if (touch) await screen.touchscreen.tap(c.x, c.y);
            else await screen.mouse.click(c.x, c.y);
          }
          await waitForPlies(screen, i + 2, 5000);
          const l = await layout();
          expect(l.top >= 0 && l.bottom <= height && l.scrolled === 0, `${where} after ${i + 2} plies the board is at ${l.top}..${l.bottom}, the page scrolled ${l.scrolled}`);
        }
        await screen.close();
      }
    }],

    ...(screenshotFile
      ? [['a screenshot of a game in progress', async () => {
          await setUp(page, { fen: '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Na5 10. Bc2 c5 *' });
          await typeMove(page, 'd4');
          await waitForPlies(page, 22);
          await page.click('#analyse');
          await waitFor(page, () => Number(document.querySelector('#depth').textContent) >= 7);
          await page.screenshot({ path: screenshotFile });
          await page.click('#stop');
        }]]
      : []),

    ['a talvo that cannot load is reported on the page, not waited for', async () => {
      // The site without its WebAssembly module, on an origin of its own.
      const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'talvo-site-'));
      fs.cpSync(siteDir, copy, { recursive: true });
      fs.rmSync(path.join(copy, 'talvo-uci.wasm'));
      const broken = await serveSite(copy);
      const before = problems.length;
      try {
        const tab = await browser.newPage();
        await tab.goto(`${broken.origin}/`);
        await waitFor(tab, () => document.body.dataset.ready === 'error', null, 10000);
        expect(/talvo is not available/.test(await status(tab)), `status "${await status(tab)}"`);
        await tab.close();
      } finally {
        await broken.close();
        fs.rmSync(copy, { recursive: true, force: true });
        // The missing file's errors are this case's own doing.
        problems.splice(before);
        foreign.splice(0, foreign.length, ...foreign.filter((u) => !u.startsWith(broken.origin)));
      }
    }],

    ['no console error and no foreign request during the run', async () => {
      expect(problems.length === 0, problems.join('; '));
      expect(foreign.length === 0, `requests: ${foreign.join(' ')}`);
    }],
  ];

  try {
    const only = process.env.PAGE_CASES && new RegExp(process.env.PAGE_CASES);
    for (const [i, [name, run]] of cases.entries()) if (!only || i === 0 || only.test(name)) await check(name, run);
  } finally {
    await close();
    await site.close();
  }
  process.exit(failed() ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
