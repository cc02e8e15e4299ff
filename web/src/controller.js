// The controller: every action of the player and every answer of talvo
// changes the one state (state.js) and asks for a redraw. It decides what
// talvo does now (the game's move, the analysis of the shown position, or
// nothing), keeps the clocks, the game's end and the saved game.
import { state, changed } from './state.js';
import { Engine } from './engine.js';
import { createTree, addMove, mainlineEnd, mainline, onMainline, uciPosition, rulesOutcome, claimableDraw, promote, removeNode, treeToJson, treeFromJson } from './tree.js';
import { readPgn, writePgn } from './pgn.js';
import { INITIAL_FEN, castlesAsChess960, chess960Fen, fenOf, legalUci, looksLikeFen, materialDeficit, positionFromFen } from './rules.js';
import { createClock, parseControl, pauseClock, punchClock, remaining, flagged, other } from './clock.js';
import { saveState, loadState } from './storage.js';
import { playSound } from './sound.js';

// A level given as a strength: talvo gets a second for each move.
const STRENGTH_MOVE_TIME_MS = 1000;
// talvo gives up a game it sees as lost: behind by more than this many
// centipawns in its own search, and by more than a rook in material.
const RESIGN_SCORE = -600;
const RESIGN_MATERIAL = 500;
// talvo takes a draw offer when its own search sees it at least half a pawn
// worse and it is not ahead in material (the page's help says so).
const DRAW_ACCEPT_SCORE = -50;

export const engine = new Engine('worker.js', changed);
let searchToken = 0;

// ------------------------------------------------------------------ the game

const gameEnd = () => mainlineEnd(state.tree);

export function engineColors() {
  const side = state.settings.side;
  return side === 'both' ? ['white', 'black'] : side === 'white' ? ['black'] : side === 'black' ? ['white'] : [];
}

// {result, reason} once the game is over, else null.
export function outcome() {
  return state.ending ?? rulesOutcome(gameEnd());
}

export const gameOver = () => outcome() !== null;

export function enginesTurn() {
  return state.mode === 'game' && !gameOver() && engineColors().includes(gameEnd().pos.turn);
}

// The colour the player may move on the shown board: 'both', one colour,
// or null.
export function playerColor() {
  if (state.mode === 'analysis') return 'both';
  if (gameOver() || state.node !== gameEnd() || enginesTurn()) return null;
  return state.settings.side === 'none' ? 'both' : state.settings.side === 'both' ? null : state.settings.side;
}

// The colour that may queue a premove while talvo thinks.
export function premoveColor() {
  const side = state.settings.side;
  return enginesTurn() && state.node === gameEnd() && (side === 'white' || side === 'black') ? side : null;
}

function save() {
  const clock = state.clock && { base: state.clock.base, inc: state.clock.inc, left: { white: remaining(state.clock, 'white'), black: remaining(state.clock, 'black') } };
  saveState({ game: treeToJson(state.tree, state.node), mode: state.mode, ending: state.ending, clock, settings: state.settings });
}

function soundFor(node) {
  if (state.settings.muted || !node.san) return;
  if (rulesOutcome(node)) playSound('end');
  else if (/[+#]/.test(node.san)) playSound('check');
  else playSound(/x/.test(node.san) ? 'capture' : 'move');
}

function end(result, reason) {
  state.ending = { result, reason };
  if (state.clock) pauseClock(state.clock);
  if (!state.settings.muted) playSound('end');
}

function clearSearch(kind = null, nodeId = null) {
  state.search = { kind, nodeId, lines: [], depth: null, nodes: null, nps: null, book: false, played: null };
}

// A game move (the player's or talvo's) at the end of the main line: the
// clock of the mover stops and its time is kept with the move.
function playOnGame(move, extra = {}) {
  const from = gameEnd();
  const mover = from.pos.turn;
  let clock;
  if (state.clock && state.mode === 'game') {
    punchClock(state.clock, mover);
    clock = state.clock.left[mover];
  }
  const follow = state.node === from;
  const node = addMove(from, move, { ...extra, clock });
  if (follow) state.node = node;
  soundFor(node);
  if (rulesOutcome(node) && state.clock) pauseClock(state.clock);
  return node;
}

// ------------------------------------------------------------------ talvo

function levelCommands(analysis) {
  const commands = [];
  const [kind, value] = state.settings.level.split(':');
  if (engine.options.has('UCI_LimitStrength')) {
    const limit = !analysis && kind === 'elo';
    commands.push(`setoption name UCI_LimitStrength value ${limit}`);
    if (limit) commands.push(`setoption name UCI_Elo value ${value}`);
  }
  if (engine.options.has('MultiPV')) commands.push(`setoption name MultiPV value ${analysis ? state.settings.multipv : 1}`);
  if (engine.options.has('UCI_Chess960')) commands.push(`setoption name UCI_Chess960 value ${state.tree.chess960}`);
  // Analysis wants the search's own lines, never a book move.
  if (engine.options.has('UCI_AnalyseMode')) commands.push(`setoption name UCI_AnalyseMode value ${analysis}`);
  return commands;
}

export const atStrengthLevel = () => state.settings.level.startsWith('elo:');

function goCommand() {
  if (state.clock) {
    const ms = (c) => Math.max(1, Math.round(remaining(state.clock, c)));
    return `go wtime ${ms('white')} btime ${ms('black')} winc ${state.clock.inc} binc ${state.clock.inc}`;
  }
  const [kind, value] = state.settings.level.split(':');
  if (kind === 'depth') return `go depth ${value}`;
  if (kind === 'elo') return `go movetime ${STRENGTH_MOVE_TIME_MS}`;
  return `go movetime ${Math.round(Number(value) * 1000)}`;
}

function engineFailed(error) {
  state.engineError = error.message;
  state.analysing = false;
  clearSearch();
  changed();
}

function takeInfo(token, info, lines) {
  if (token !== searchToken) return;
  const s = state.search;
  s.lines = lines.slice();
  if (info.depth !== undefined) s.depth = info.depth;
  if (info.nodes !== undefined) s.nodes = info.nodes;
  if (info.nps !== undefined) s.nps = info.nps;
  if (s.kind === 'game' && info.multipv === 1 && info.score && !info.bound) state.talvoScore = info.score;
  changed();
}

async function searchGame() {
  const token = ++searchToken;
  const from = gameEnd();
  const color = from.pos.turn;
  clearSearch('game', from.id);
  state.talvoScore = null;
  const answer = await engine
    .go([...levelCommands(false), uciPosition(state.tree, from)], goCommand(), (info, lines) => takeInfo(token, info, lines))
    .catch(engineFailed);
  if (!answer?.move || token !== searchToken || gameEnd() !== from || !enginesTurn()) return;
  const move = legalUci(from.pos, answer.move);
  if (!move) return;
  state.search.played = answer.move;
  state.search.book = answer.book;
  const score = state.talvoScore;
  const lost = !answer.book && score && (score.mate < 0 || score.cp < RESIGN_SCORE);
  if (lost && materialDeficit(from.pos, color) > RESIGN_MATERIAL) {
    end(color === 'white' ? '0-1' : '1-0', `${color === 'white' ? 'White' : 'Black'} resigns`);
  } else {
    playOnGame(move, { book: answer.book });
    state.playPremove = true;
  }
  save();
  think();
}

async function searchAnalysis() {
  const token = ++searchToken;
  const node = state.node;
  clearSearch('analysis', node.id);
  changed();
  if (node.pos.isEnd()) {
    await engine.stop().catch(engineFailed);
    return;
  }
  await engine
    .go([...levelCommands(true), uciPosition(state.tree, node)], 'go infinite', (info, lines) => takeInfo(token, info, lines))
    .catch(engineFailed);
}

// Starts whatever talvo should be doing now, unless it is doing it already.
function think() {
  changed();
  if (state.engineError || state.starting) return;
  if (state.mode === 'analysis' && state.analysing) {
    if (state.search.kind !== 'analysis' || state.search.nodeId !== state.node.id) searchAnalysis();
    return;
  }
  if (enginesTurn()) {
    const s = state.search;
    // Already thinking on the game's last position: browsing leaves it alone.
    if (!(s.kind === 'game' && s.nodeId === gameEnd().id && s.played === null)) searchGame();
    return;
  }
  if (engine.searching) {
    searchToken++;
    engine.stop().catch(engineFailed);
  }
  // The panel keeps the line of talvo's last game move; an analysis ends.
  if (state.search.kind === 'analysis' || (state.search.kind === 'game' && state.search.played === null)) clearSearch();
}

// ------------------------------------------------------------------ the player's actions

export function say(text) {
  state.message = text;
  changed();
}

// A move by the player, on the board or typed. In a game it must be made
// at the game's last position; in analysis it goes into the tree, as a new
// variation where the shown position already has a continuation.
export function userMove(move) {
  state.message = '';
  const node = state.node;
  if (state.mode === 'game' && gameOver()) return say(`The game is over (${outcome().result}, ${outcome().reason}): start a new one, or Analyse.`);
  if (!move) return changed();
  if (!node.pos.isLegal(move)) return say('That move is not legal here.');
  if (state.mode === 'analysis') {
    state.node = addMove(node, move);
    soundFor(state.node);
    save();
    return think();
  }
  if (node !== gameEnd()) return say('This is an earlier position: press End to play on, or Analyse to try a variation from here.');
  const color = playerColor();
  if (!(color === 'both' || color === node.pos.turn)) return say('It is not your move.');
  clearSearch();
  playOnGame(move);
  save();
  think();
}

export function navigate(node) {
  if (!node) return;
  state.node = node;
  // talvo's last game line belongs to the position it was played in.
  if (state.search.kind === 'game' && state.search.played !== null) clearSearch();
  state.message = '';
  save();
  think();
}

export const goBack = () => navigate(state.node.parent);
export const goForward = () => navigate(state.node.children[0]);
export const goFirst = () => navigate(state.tree.root);
export function goLast() {
  let n = state.node;
  while (n.children.length) n = n.children[0];
  navigate(n);
}

// To the next or previous variation at the shown move.
export function goSibling(step) {
  const siblings = state.node.parent?.children ?? [];
  const i = siblings.indexOf(state.node) + step;
  if (i >= 0 && i < siblings.length) navigate(siblings[i]);
}

export function findNode(id) {
  const stack = [state.tree.root];
  while (stack.length) {
    const n = stack.pop();
    if (n.id === id) return n;
    stack.push(...n.children);
  }
  return null;
}

function startGame(tree, { ending = null, mode = 'game' } = {}) {
  searchToken++;
  engine.stop().catch(engineFailed);
  clearSearch();
  state.tree = tree;
  state.node = mode === 'game' ? mainlineEnd(tree) : tree.root;
  state.ending = ending;
  state.mode = mode;
  state.analysing = mode === 'analysis';
  state.talvoScore = null;
  const control = parseControl(state.settings.control);
  state.clock = control ? createClock(control) : null;
  state.message = '';
}

// A game from `fen` (already checked). Unless told, it is Chess960 when its
// castling rights need the Chess960 rules (a king or rook off its standard
// square), as a FEN pasted or set up in the editor may.
export function newGame(fen = INITIAL_FEN, mode = 'game', { chess960 = castlesAsChess960(positionFromFen(fen)) } = {}) {
  startGame(createTree(fen, { chess960 }), { mode });
  const side = state.settings.side;
  state.settings.orientation = side === 'black' ? 'black' : 'white';
  save();
  think();
}

// A Chess960 game from start position `number` (0 to 959), or from one
// drawn at random when it is not given.
export function newChess960(number = Math.floor(Math.random() * 960)) {
  newGame(chess960Fen(number), 'game', { chess960: true });
  say(`Chess960 position ${number}.`);
}

// A FEN or a PGN from the text box. Anything refused leaves the game and
// the saved game as they were and says why.
export function loadText(text) {
  const t = text.trim();
  if (!t) return { error: 'Paste a PGN game or a FEN position first.' };
  if (looksLikeFen(t)) {
    const pos = positionFromFen(t);
    if (pos instanceof Error) return { error: pos.message };
    newGame(fenOf(pos));
    return { ok: state.tree.chess960 ? 'Chess960 position loaded.' : 'Position loaded.' };
  }
  const read = readPgn(t);
  if (read instanceof Error) return { error: read.message };
  let ending = null;
  const ruled = rulesOutcome(mainlineEnd(read.tree));
  if (!ruled && /^(1-0|0-1|1\/2-1\/2)$/.test(read.result || '')) ending = { result: read.result, reason: read.termination || 'result given in the PGN' };
  startGame(read.tree, { ending });
  // The clocks go on from the times the game's last moves kept.
  if (state.clock) restoreClock();
  save();
  think();
  return { ok: `Game loaded: ${mainline(read.tree).length} plies.` };
}

export function pgnText() {
  const side = state.settings.side;
  const name = (color) => (side === 'both' || (side !== 'none' && side !== color) ? 'talvo' : 'You');
  const c = state.clock;
  return writePgn(state.tree, { white: name('white'), black: name('black'), outcome: outcome(), timeControl: c ? `${c.base / 1000}+${c.inc / 1000}` : undefined });
}

// The clocks from the times kept with the main line's last moves; paused
// until the next move.
function restoreClock() {
  const c = state.clock;
  pauseClock(c);
  for (const color of ['white', 'black']) {
    const last = mainline(state.tree).filter((n) => n.parent.pos.turn === color && n.clock !== undefined).pop();
    c.left[color] = last ? last.clock : c.base;
  }
}

// Back to the player's last turn in the game (one or two plies); the clocks
// stop until the next move.
export function takeBack() {
  if (state.mode === 'analysis') {
    if (state.node.parent) navigate(state.node.parent);
    return;
  }
  const end = gameEnd();
  if (!end.parent) return;
  let count = 1;
  const colors = engineColors();
  if (colors.length === 1 && colors.includes(end.parent.pos.turn) && end.parent.parent) count = 2;
  let keep = end;
  for (let i = 0; i < count; i++) keep = keep.parent;
  removeNode(keep.children[0]);
  state.node = keep;
  state.ending = null;
  if (state.clock) restoreClock();
  clearSearch();
  searchToken++;
  engine.stop().catch(engineFailed);
  save();
  think();
}

// Stop: in a game talvo plays the best move it has at once; in analysis the
// analysis ends.
export function stop() {
  if (state.mode === 'analysis') {
    state.analysing = false;
    searchToken++;
    engine.stop().catch(engineFailed);
    clearSearch();
    return changed();
  }
  engine.moveNow();
}

export function analyse() {
  if (state.mode === 'game' && state.clock) pauseClock(state.clock);
  state.mode = 'analysis';
  state.analysing = true;
  save();
  think();
}

// Back from analysis to the game: the board shows the game's last position.
export function backToGame() {
  state.mode = 'game';
  state.analysing = false;
  searchToken++;
  engine.stop().catch(engineFailed);
  clearSearch();
  state.node = gameEnd();
  save();
  think();
}

const humanColor = () => (state.settings.side === 'white' || state.settings.side === 'black' ? state.settings.side : gameEnd().pos.turn);

export function resign() {
  if (state.mode !== 'game' || gameOver()) return;
  const color = humanColor();
  end(color === 'white' ? '0-1' : '1-0', `${color === 'white' ? 'White' : 'Black'} resigns`);
  save();
  think();
}

export function abort() {
  if (state.mode !== 'game' || gameOver() || mainline(state.tree).length >= 2) return;
  end('*', 'game aborted');
  save();
  think();
}

export function claimDraw() {
  const reason = state.mode === 'game' && !gameOver() && claimableDraw(gameEnd());
  if (!reason) return say('No draw to claim here.');
  end('1/2-1/2', reason);
  save();
  think();
}

// talvo's answer to a draw offer, by its own last score and the material.
export function offerDraw() {
  if (state.mode !== 'game' || gameOver() || !engineColors().length) return;
  const talvo = engineColors().length === 1 ? engineColors()[0] : gameEnd().pos.turn;
  const score = state.talvoScore;
  const worse = score && (score.mate !== undefined ? score.mate < 0 : score.cp <= DRAW_ACCEPT_SCORE);
  if (worse && materialDeficit(gameEnd().pos, talvo) >= 0) {
    end('1/2-1/2', 'draw by agreement');
    save();
    think();
    return;
  }
  say('talvo declines the draw.');
}

export function promoteLine() {
  if (promote(state.node)) save();
  changed();
}

export function deleteFromHere() {
  const node = state.node;
  if (!node.parent) return;
  if (state.mode === 'game' && onMainline(node)) return say('In a game, Take back removes its moves; this deletes variations.');
  state.node = removeNode(node);
  save();
  think();
}

// A flag has fallen: the side out of time loses, unless the other side
// cannot mate with what it has.
export function checkFlag() {
  if (!state.clock || state.mode !== 'game' || gameOver()) return false;
  const color = flagged(state.clock);
  if (!color) return false;
  state.clock.left[color] = 0;
  state.clock.running = null;
  const winner = other(color);
  const name = color === 'white' ? 'White' : 'Black';
  if (gameEnd().pos.hasInsufficientMaterial(winner)) end('1/2-1/2', `${name} out of time, but ${winner} cannot mate`);
  else end(winner === 'white' ? '1-0' : '0-1', `${name} out of time`);
  searchToken++;
  engine.stop().catch(engineFailed);
  clearSearch();
  save();
  changed();
  return true;
}

export function setSetting(key, value) {
  state.settings[key] = value;
  if (key === 'side' && (value === 'white' || value === 'black')) state.settings.orientation = value;
  if (key === 'hash') {
    searchToken++;
    clearSearch();
    engine.stop().then(() => engine.setOption('Hash', value), engineFailed);
  }
  if ((key === 'level' || key === 'multipv') && engine.searching) {
    // The next search takes the new setting.
    searchToken++;
    clearSearch();
    engine.stop().catch(engineFailed);
  }
  save();
  think();
}

// ------------------------------------------------------------------ start-up

// The page before the move tree kept the game as one line of moves, with
// the number of them shown: the same game as a tree.
function fromLineRecord(game) {
  const chain = game.moves.reduceRight((children, m) => [{ uci: m.uci, book: m.book, children }], []);
  return { startFen: game.startFen, children: chain, path: Array(Math.min(game.ply ?? 0, game.moves.length)).fill(0) };
}

export function restore() {
  const saved = loadState();
  if (!saved) return;
  Object.assign(state.settings, saved.settings);
  try {
    const record = Array.isArray(saved.game?.moves) ? fromLineRecord(saved.game) : saved.game;
    const { tree, shown } = treeFromJson(record);
    state.tree = tree;
    state.node = shown;
    state.mode = saved.mode === 'analysis' ? 'analysis' : 'game';
    state.ending = saved.ending || null;
    if (saved.clock) {
      state.clock = createClock(saved.clock);
      state.clock.left = { ...saved.clock.left };
    }
  } catch {
    state.tree = createTree();
    state.node = state.tree.root;
  }
}

export async function startEngine() {
  try {
    await engine.start();
    if (state.settings.hash !== 16) engine.setOption('Hash', state.settings.hash);
    await engine.ready();
  } catch (e) {
    state.engineError = e.message;
  }
  state.starting = false;
  think();
}
