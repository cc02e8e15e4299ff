// The page's controls: the game and its move list, the board, talvo's turn,
// analysis, levels, PGN and FEN in and out, and the game kept across a reload.
import { makeSan } from 'chessops/san';
import { parseUci } from 'chessops/util';
import { normalizeMove } from 'chessops/chess';
import { Board } from './board.js';
import { Engine } from './engine.js';
import { Game, INITIAL_FEN, materialDeficit, positionFromFen, readMove } from './game.js';
import { keepOffline } from './offline.js';

const STORAGE_KEY = 'talvo-web-game';
const MOVE_TIMES = [0.1, 0.2, 0.5, 1, 2, 3, 5, 10];
const DEPTHS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12];
const HASH_SIZES = [16, 32, 64, 128, 256];
// A level given as a strength: talvo gets a second for each move.
const STRENGTH_MOVE_TIME_MS = 1000;
// talvo gives up a game it sees as lost: behind by more than this many
// centipawns in its own search, and by more than a rook in material.
const RESIGN_SCORE = -600;
const RESIGN_MATERIAL = 500;

const $ = (id) => document.getElementById(id);

let game = new Game();
const settings = { side: 'white', level: 'time:1', hash: 16, orientation: 'white' };
let analysing = false;
let lastScore = null; // talvo's score from its own side, last search
let searchToken = 0;

const engine = new Engine('worker.js');
const board = new Board($('board'), $('promotion'), (move) => userMove(move));

function save() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({ game, settings }));
  } catch {
    // Private windows may refuse storage; the game just does not survive.
  }
}

function restore() {
  try {
    const saved = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
    if (!saved) return;
    Object.assign(settings, saved.settings);
    game = Game.fromJSON(saved.game);
  } catch {
    game = new Game();
  }
}

const engineColors = () =>
  settings.side === 'both' ? ['white', 'black'] : settings.side === 'white' ? ['black'] : settings.side === 'black' ? ['white'] : [];

function enginesTurn() {
  return !analysing && game.atEnd && !game.outcome() && engineColors().includes(game.position().turn);
}

function userColor() {
  if (analysing || settings.side === 'none') return 'both';
  if (settings.side === 'both') return null;
  return enginesTurn() ? null : settings.side;
}

// ------------------------------------------------------------------ view

function scoreText(score, turn) {
  if (!score) return '–';
  const sign = turn === 'white' ? 1 : -1;
  if (score.mate !== undefined) return `#${sign * score.mate}`;
  const cp = (sign * score.cp) / 100;
  return `${cp > 0 ? '+' : ''}${cp.toFixed(2)}`;
}

// The principal variation in SAN from `pos`, as far as its moves are legal.
function pvText(pos, pv) {
  const p = pos.clone();
  const words = [];
  for (const uci of pv) {
    const raw = parseUci(uci);
    if (!raw) break;
    const move = normalizeMove(p, raw);
    if (!p.isLegal(move)) break;
    const number = p.turn === 'white' ? `${p.fullmoves}. ` : words.length === 0 ? `${p.fullmoves}… ` : '';
    words.push(number + makeSan(p, move));
    p.play(move);
  }
  return words.join(' ');
}

function showInfo(pos, info) {
  if (info.depth !== undefined) $('depth').textContent = info.depth;
  if (info.score) $('score').textContent = scoreText(info.score, pos.turn) + (info.bound ? (info.bound === 'lowerbound' ? '≥' : '≤') : '');
  if (info.nodes !== undefined) $('nodes').textContent = info.nodes.toLocaleString('en');
  if (info.nps !== undefined) $('nps').textContent = info.nps.toLocaleString('en');
  if (info.pv) $('pv').textContent = pvText(pos, info.pv);
}

function clearInfo(text = '') {
  for (const id of ['depth', 'score', 'nodes', 'nps']) $(id).textContent = '–';
  $('pv').textContent = text;
}

function renderMoves() {
  const list = $('moves');
  list.replaceChildren();
  const first = game.position(0);
  let item = null;
  game.moves.forEach((m, i) => {
    const white = (first.turn === 'white') === (i % 2 === 0);
    if (white || !item) {
      item = document.createElement('li');
      item.value = first.fullmoves + Math.floor((i + (first.turn === 'white' ? 0 : 1)) / 2);
      if (!white) item.append(Object.assign(document.createElement('span'), { className: 'move', textContent: '…' }));
      list.append(item);
    }
    const span = document.createElement('span');
    span.className = `move${i + 1 === game.ply ? ' current' : ''}`;
    span.dataset.ply = String(i + 1);
    span.textContent = m.san;
    if (m.book) span.append(Object.assign(document.createElement('span'), { className: 'book', textContent: 'book', title: "from talvo's opening book" }));
    span.addEventListener('click', () => navigate(i + 1));
    item.append(span);
  });
  const outcome = game.outcome();
  if (outcome) {
    list.append(Object.assign(document.createElement('li'), { className: 'result', textContent: `${outcome.result} (${outcome.reason})` }));
  }
  list.querySelector('.move.current')?.scrollIntoView({ block: 'nearest' });
}

function statusText() {
  const outcome = game.outcome();
  if (outcome && game.atEnd) return `${outcome.result} — ${outcome.reason}`;
  if (analysing) return engine.searching ? 'Analysing…' : 'Analysis';
  const turn = game.position().turn;
  if (enginesTurn()) return `talvo is thinking (${turn})…`;
  if (!game.atEnd) return `Move ${game.ply} of ${game.moves.length}`;
  return `${turn === 'white' ? 'White' : 'Black'} to move`;
}

function render() {
  const last = game.ply > 0 ? game.moves[game.ply - 1].uci : null;
  board.show(game.position(), last, settings.orientation, userColor());
  renderMoves();
  $('status').textContent = statusText();
  $('analyse').disabled = analysing;
  $('stop').disabled = !analysing && !engine.searching;
  $('side').value = settings.side;
  $('level').value = settings.level;
  $('hash').value = String(settings.hash);
}

// ------------------------------------------------------------------ talvo

function goCommand() {
  const [kind, value] = settings.level.split(':');
  if (kind === 'depth') return `go depth ${value}`;
  if (kind === 'elo') return `go movetime ${STRENGTH_MOVE_TIME_MS}`;
  return `go movetime ${Math.round(Number(value) * 1000)}`;
}

function applyLevel() {
  if (!engine.options.has('UCI_LimitStrength')) return;
  const [kind, value] = settings.level.split(':');
  engine.setOption('UCI_LimitStrength', kind === 'elo' ? 'true' : 'false');
  if (kind === 'elo') engine.setOption('UCI_Elo', value);
}

// Starts whatever talvo should be doing now: its move, the analysis of the
// shown position, or nothing.
async function think() {
  const token = ++searchToken;
  if (analysing) {
    const pos = game.position();
    if (pos.isEnd()) {
      await engine.stop();
      clearInfo('no legal move');
      render();
      return;
    }
    clearInfo();
    const done = engine.go(game.uciPosition(), 'go infinite', (info) => token === searchToken && showInfo(pos, info));
    render();
    await done;
    if (token === searchToken) render();
    return;
  }
  if (!enginesTurn()) {
    if (engine.searching) await engine.stop();
    render();
    return;
  }
  const pos = game.position();
  const color = pos.turn;
  const plies = game.moves.length;
  lastScore = null;
  clearInfo();
  const answer = engine.go(game.uciPosition(), goCommand(), (info) => {
    if (token !== searchToken) return;
    if (info.score && !info.bound) lastScore = info.score;
    showInfo(pos, info);
  });
  render();
  const { move, book } = await answer;
  if (!move || token !== searchToken || game.moves.length !== plies || !game.atEnd) return;
  if (book) $('pv').textContent = 'book move';
  const raw = parseUci(move);
  if (!raw) return;
  const legal = normalizeMove(pos, raw);
  if (!pos.isLegal(legal)) return;
  const lost = !book && lastScore && (lastScore.mate < 0 || lastScore.cp < RESIGN_SCORE);
  if (lost && materialDeficit(pos, color) > RESIGN_MATERIAL) {
    game.resigned = color;
  } else {
    game.play(legal, book);
  }
  save();
  think();
}

// ------------------------------------------------------------------ actions

function userMove(move) {
  if (!move) {
    render();
    return;
  }
  const pos = game.position();
  if (!pos.isLegal(move) || (!analysing && game.atEnd && game.outcome())) {
    render();
    return;
  }
  game.play(move);
  save();
  think();
}

function navigate(ply) {
  game.goTo(ply);
  save();
  think();
}

function newGame(fen = INITIAL_FEN) {
  game = new Game(fen);
  settings.orientation = settings.side === 'black' ? 'black' : 'white';
  save();
  think();
}

function takeBack() {
  if (!game.moves.length) return;
  let count = 1;
  const colors = engineColors();
  if (!analysing && colors.length === 1) {
    // Back to the last position where it was the player's move.
    const lastMover = game.position(game.moves.length - 1).turn;
    if (colors.includes(lastMover) && game.moves.length >= 2) count = 2;
  }
  game.takeBack(count);
  save();
  think();
}

function message(text) {
  $('io-message').textContent = text;
}

function loadText() {
  const text = $('import').value.trim();
  if (!text) return message('Paste a PGN game or a FEN position first.');
  const pos = /^[1-8pnbrqkPNBRQK/]+ [wb]\b/.test(text) ? positionFromFen(text) : null;
  if (pos && !(pos instanceof Error)) {
    newGame(text);
    return message('Position loaded.');
  }
  const loaded = Game.fromPgn(text);
  if (loaded instanceof Error) return message(pos instanceof Error ? pos.message : loaded.message);
  game = loaded;
  save();
  think();
  return message(`Game loaded: ${game.moves.length} plies.`);
}

function pgn() {
  const you = 'You';
  const white = settings.side === 'black' || settings.side === 'both' ? 'talvo' : you;
  const black = settings.side === 'white' || settings.side === 'both' ? 'talvo' : you;
  return game.toPgn({ white: settings.side === 'none' ? you : white, black: settings.side === 'none' ? you : black });
}

async function copyPgn() {
  const text = pgn();
  $('import').value = text;
  try {
    await navigator.clipboard.writeText(text);
    message('PGN copied.');
  } catch {
    $('import').select();
    message('PGN in the box above: copy it from there.');
  }
}

function downloadPgn() {
  const url = URL.createObjectURL(new Blob([pgn()], { type: 'application/x-chess-pgn' }));
  const a = Object.assign(document.createElement('a'), { href: url, download: 'talvo-game.pgn' });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// ------------------------------------------------------------------ set-up

function fillLevels() {
  const select = $('level');
  const add = (value, text) => select.append(Object.assign(document.createElement('option'), { value, textContent: text }));
  for (const t of MOVE_TIMES) add(`time:${t}`, `${t} s per move`);
  for (const d of DEPTHS) add(`depth:${d}`, `depth ${d}`);
  const elo = engine.options.get('UCI_Elo');
  if (elo && engine.options.has('UCI_LimitStrength') && elo.min !== undefined && elo.max !== undefined) {
    const step = Math.max(50, Math.round((elo.max - elo.min) / 8 / 50) * 50);
    for (let e = elo.min; e < elo.max; e += step) add(`elo:${e}`, `strength ${e} Elo`);
    add(`elo:${elo.max}`, `strength ${elo.max} Elo`);
  }
  if (![...select.options].some((o) => o.value === settings.level)) settings.level = 'time:1';
}

function fillHash() {
  const hash = engine.options.get('Hash');
  const max = Math.min(256, hash?.max ?? 256);
  for (const mb of HASH_SIZES.filter((m) => m <= max)) {
    $('hash').append(Object.assign(document.createElement('option'), { value: String(mb), textContent: `${mb} MB` }));
  }
  if (!HASH_SIZES.includes(settings.hash) || settings.hash > max) settings.hash = 16;
}

function wire() {
  $('side').addEventListener('change', (e) => {
    settings.side = e.target.value;
    if (settings.side === 'white' || settings.side === 'black') settings.orientation = settings.side;
    save();
    think();
  });
  $('level').addEventListener('change', async (e) => {
    settings.level = e.target.value;
    await engine.stop();
    applyLevel();
    save();
    think();
  });
  $('hash').addEventListener('change', async (e) => {
    settings.hash = Number(e.target.value);
    await engine.stop();
    engine.setOption('Hash', settings.hash);
    save();
    think();
  });
  $('new').addEventListener('click', () => newGame());
  $('takeback').addEventListener('click', takeBack);
  $('flip').addEventListener('click', () => {
    settings.orientation = settings.orientation === 'white' ? 'black' : 'white';
    save();
    render();
  });
  $('analyse').addEventListener('click', () => {
    analysing = true;
    think();
  });
  // Ends the analysis; in a game it makes talvo play the best move it has.
  $('stop').addEventListener('click', async () => {
    if (!analysing) {
      engine.stop();
      return;
    }
    analysing = false;
    searchToken++;
    const stopped = engine.stop();
    render();
    await stopped;
    render();
    think();
  });
  $('first').addEventListener('click', () => navigate(0));
  $('prev').addEventListener('click', () => navigate(game.ply - 1));
  $('next').addEventListener('click', () => navigate(game.ply + 1));
  $('last').addEventListener('click', () => navigate(game.moves.length));
  $('move-form').addEventListener('submit', (e) => {
    e.preventDefault();
    const input = $('move-input');
    const move = readMove(game.position(), input.value);
    const color = userColor();
    if (!move || !(color === 'both' || color === game.position().turn)) {
      input.setCustomValidity('not a legal move here');
      input.reportValidity();
      return;
    }
    input.setCustomValidity('');
    input.value = '';
    userMove(move);
  });
  $('move-input').addEventListener('input', (e) => e.target.setCustomValidity(''));
  $('load').addEventListener('click', loadText);
  $('copy-pgn').addEventListener('click', copyPgn);
  $('download-pgn').addEventListener('click', downloadPgn);
  document.addEventListener('keydown', (e) => {
    if (e.target.closest('input, textarea, select') || e.altKey || e.ctrlKey || e.metaKey) return;
    const keys = { ArrowLeft: game.ply - 1, ArrowRight: game.ply + 1, Home: 0, End: game.moves.length };
    if (e.key in keys) {
      e.preventDefault();
      navigate(keys[e.key]);
    }
  });
}

async function main() {
  restore();
  render();
  $('status').textContent = 'Starting talvo…';
  await engine.start();
  fillLevels();
  fillHash();
  if (settings.hash !== 16) engine.setOption('Hash', settings.hash);
  applyLevel();
  await engine.ready();
  wire();
  document.body.dataset.ready = 'true';
  think();
}

keepOffline();
main();
