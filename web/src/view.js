// The view: the whole page drawn from the state. Nothing here changes the
// state; the controls call the controller, which asks for the next redraw.
import { state } from './state.js';
import * as game from './controller.js';
import { mainlineEnd, onMainline, claimableDraw, rulesOutcome, editCount } from './tree.js';
import { lineSan } from './rules.js';
import { clockText, remaining, CLOCK_PRESETS } from './clock.js';

const $ = (id) => document.getElementById(id);
const el = (tag, props = {}, ...children) => {
  const e = Object.assign(document.createElement(tag), props);
  e.append(...children);
  return e;
};

// A score from the side to move at `pos` as white's, in pawns or mate.
function whiteScore(score, turn) {
  if (!score) return null;
  const sign = turn === 'white' ? 1 : -1;
  return score.mate !== undefined ? { mate: sign * score.mate } : { cp: sign * score.cp };
}

function scoreText(score) {
  if (!score) return '–';
  if (score.mate !== undefined) return `#${score.mate}`;
  const p = score.cp / 100;
  return `${p > 0 ? '+' : ''}${p.toFixed(2)}`;
}

// The share of the bar that is white's: 50 % for level, towards 100 % as
// white's advantage grows (a logistic curve over centipawns), full on a mate.
function whiteShare(score) {
  if (!score) return 50;
  if (score.mate !== undefined) return score.mate > 0 ? 100 : score.mate < 0 ? 0 : 50;
  return 100 / (1 + Math.exp(-0.004 * score.cp));
}

// ------------------------------------------------------------------ move list

function moveSpan(node, withNumber) {
  const white = node.parent.pos.turn === 'white';
  const number = white ? `${node.parent.pos.fullmoves}.` : withNumber ? `${node.parent.pos.fullmoves}…` : '';
  const span = el('span', { className: `move${node === state.node ? ' current' : ''}` });
  span.dataset.id = String(node.id);
  span.dataset.ply = String(node.ply);
  span.append(el('span', { className: 'san', textContent: node.san }));
  if (number) span.prepend(el('span', { className: 'number', textContent: number }));
  if (node.book) span.append(el('span', { className: 'book', textContent: 'book', title: "from talvo's opening book" }));
  return span;
}

// A line from `node` on, its variations indented under the move they
// replace. `numbered` puts the move number on a black move that opens the
// line or follows a variation.
function renderLine(node, container, numbered) {
  let n = node;
  let needNumber = numbered;
  while (n) {
    container.append(moveSpan(n, needNumber));
    if (n.comment) container.append(el('span', { className: 'comment', textContent: n.comment }));
    needNumber = false;
    const parent = n.parent;
    const siblings = parent.children;
    if (siblings[0] === n && siblings.length > 1) {
      for (const v of siblings.slice(1)) {
        const box = el('div', { className: 'variation' });
        renderLine(v, box, true);
        container.append(box);
      }
      needNumber = true;
    }
    n = n.children[0];
  }
}

let shownMoves = null;

function renderMoves() {
  // Redrawn only when the tree, the shown move or the result changed, so
  // that talvo's lines do not rebuild it several times a second.
  const end = game.outcome();
  const key = `${editCount()} ${state.node.id} ${end?.result} ${end?.reason}`;
  if (key === shownMoves) return;
  shownMoves = key;
  const list = $('moves');
  const main = el('div', { className: 'main' });
  if (state.tree.root.children[0]) renderLine(state.tree.root.children[0], main, true);
  list.replaceChildren(main);
  if (end) list.append(el('div', { className: 'result', textContent: `${end.result} (${end.reason})` }));
  // Only the list's own box scrolls to the current move, never the page.
  const current = list.querySelector('.move.current');
  if (current) {
    const top = current.offsetTop - list.offsetTop;
    if (top < list.scrollTop || top + current.offsetHeight > list.scrollTop + list.clientHeight) {
      list.scrollTop = top - list.clientHeight / 2;
    }
  } else if (state.node === state.tree.root) list.scrollTop = 0;
}

// ------------------------------------------------------------------ engine panel

function panelLines() {
  const s = state.search;
  const node = s.nodeId === null ? null : game.findNode(s.nodeId);
  if (!node) return { node: null, lines: [] };
  if (s.kind === 'game') {
    // At a strength level talvo weighs several moves and may not play the
    // best: only the line of the move it played is shown, once played.
    if (s.played) {
      if (s.book) return { node, lines: [], note: 'book move' };
      const line = s.lines.find((l) => l?.pv?.[0] === s.played);
      return { node, lines: line ? [line] : [{ pv: [s.played] }] };
    }
    return { node, lines: game.atStrengthLevel() ? [] : s.lines.slice(0, 1) };
  }
  return { node, lines: s.lines.slice(0, state.settings.multipv).filter(Boolean) };
}

function renderEngine() {
  const s = state.search;
  const { node, lines, note } = panelLines();
  $('depth').textContent = s.depth ?? '–';
  $('nodes').textContent = s.nodes !== null ? s.nodes.toLocaleString('en') : '–';
  $('nps').textContent = s.nps !== null ? s.nps.toLocaleString('en') : '–';
  const list = $('lines');
  list.replaceChildren(
    ...lines.map((line, i) => {
      const score = node && line.score ? scoreText(whiteScore(line.score, node.pos.turn)) + (line.bound ? (line.bound === 'lowerbound' ? '≥' : '≤') : '') : '';
      const li = el('li', {}, el('b', { className: 'line-score', textContent: score }), el('span', { className: 'line-pv', textContent: lineSan(node.pos, line.pv || []) }));
      li.dataset.rank = String(i + 1);
      return li;
    }),
  );
  let text = note ?? '';
  if (!text && node?.pos.isEnd() && s.kind === 'analysis') text = 'no legal move';
  if (state.engineError) text = state.engineError;
  $('engine-note').textContent = text;
  // The bar reads white's side of talvo's best line in analysis.
  const best = s.kind === 'analysis' && node && lines[0]?.score && !lines[0].bound ? whiteScore(lines[0].score, node.pos.turn) : null;
  const bar = $('eval-bar');
  bar.hidden = state.mode !== 'analysis';
  const share = whiteShare(best);
  bar.style.setProperty('--white', `${share.toFixed(1)}%`);
  bar.setAttribute('aria-valuenow', best ? (best.mate !== undefined ? (best.mate > 0 ? 100 : -100) : best.cp / 100).toFixed(2) : '0');
  bar.setAttribute('aria-valuetext', best ? scoreText(best) : 'no score');
}

function arrows() {
  if (state.mode !== 'analysis' || state.search.kind !== 'analysis' || state.search.nodeId !== state.node.id) return [];
  return state.search.lines
    .slice(0, state.settings.multipv)
    .map((l, rank) => (l?.pv?.[0] ? { uci: l.pv[0], rank } : null))
    .filter(Boolean)
    .reverse();
}

// ------------------------------------------------------------------ clocks and status

export function renderClocks() {
  const c = state.clock;
  $('clocks').hidden = !c;
  if (!c) return;
  const top = state.settings.orientation === 'white' ? 'black' : 'white';
  for (const [id, color] of [['clock-top', top], ['clock-bottom', top === 'white' ? 'black' : 'white']]) {
    const box = $(id);
    const ms = remaining(c, color);
    box.querySelector('.clock-time').textContent = clockText(ms);
    box.querySelector('.clock-side').textContent = color;
    box.classList.toggle('running', c.running === color);
    box.classList.toggle('low', ms < 10000);
    box.dataset.color = color;
  }
}

function statusText() {
  if (state.engineError) return `talvo is not available: ${state.engineError}`;
  if (state.starting) return 'Starting talvo…';
  if (state.message) return state.message;
  const end = game.outcome();
  const last = mainlineEnd(state.tree);
  if (state.mode === 'analysis') {
    const ruled = rulesOutcome(state.node);
    if (ruled) return `${ruled.result} — ${ruled.reason}`;
    return state.analysing ? 'Analysing…' : 'Analysis board';
  }
  if (end && state.node === last) return `${end.result} — ${end.reason}`;
  if (state.node !== last) return `Move ${state.node.ply} of ${last.ply}${game.enginesTurn() ? ' — talvo is thinking' : ''}`;
  const turn = last.pos.turn;
  if (game.enginesTurn()) return `talvo is thinking (${turn})…`;
  const claim = claimableDraw(last);
  return `${turn === 'white' ? 'White' : 'Black'} to move${claim ? ` — a draw may be claimed (${claim})` : ''}`;
}

function renderButtons() {
  const inGame = state.mode === 'game';
  const over = game.gameOver();
  const end = mainlineEnd(state.tree);
  const vsTalvo = game.engineColors().length > 0;
  const set = (id, enabled) => ($(id).disabled = !enabled);
  set('analyse', !state.analysing && !state.engineError);
  set('stop', engineBusy());
  set('back-to-game', !inGame);
  set('resign', inGame && !over && state.settings.side !== 'both');
  set('offer-draw', inGame && !over && vsTalvo && state.settings.side !== 'both' && !game.enginesTurn());
  set('claim-draw', inGame && !over && Boolean(claimableDraw(end)) && !game.enginesTurn());
  set('abort', inGame && !over && end.ply - state.tree.root.ply < 2);
  set('takeback', inGame ? end !== state.tree.root : state.node !== state.tree.root);
  set('promote', state.node.parent && !onMainline(state.node));
  set('delete', state.node.parent && (!inGame || !onMainline(state.node)));
  $('mute').setAttribute('aria-pressed', String(state.settings.muted));
  $('mute').textContent = state.settings.muted ? 'Sound off' : 'Sound on';
  for (const id of ['side', 'level', 'control', 'hash', 'multipv']) {
    const v = state.choosingClock && id === 'control' ? 'custom' : String(state.settings[id]);
    if ($(id).value !== v && [...$(id).options].some((o) => o.value === v)) $(id).value = v;
  }
  $('custom-control').hidden = !state.choosingClock;
  document.body.dataset.mode = state.mode;
}

const engineBusy = () => game.engine.searching && (state.search.kind === 'analysis' || game.enginesTurn());

export function fillChoices({ levels, hashSizes }) {
  const add = (select, value, text) => select.append(el('option', { value, textContent: text }));
  $('level').replaceChildren();
  for (const [value, text] of levels) add($('level'), value, text);
  $('hash').replaceChildren();
  for (const mb of hashSizes) add($('hash'), String(mb), `${mb} MB`);
  $('control').replaceChildren();
  add($('control'), 'none', 'no clock');
  for (const p of CLOCK_PRESETS) add($('control'), p, `${p.replace('+', ' + ')}`);
  add($('control'), 'custom', 'custom…');
  if (!CLOCK_PRESETS.includes(state.settings.control) && state.settings.control !== 'none') add($('control'), state.settings.control, state.settings.control);
}

// The board and everything around it, from the state.
export function render(board) {
  const node = state.node;
  board.show({
    pos: node.pos,
    lastUci: node.uci,
    orientation: state.settings.orientation,
    movable: state.starting ? null : game.playerColor(),
    premove: game.premoveColor(),
    playPremove: state.playPremove && node === mainlineEnd(state.tree) && !game.gameOver(),
    arrows: arrows(),
    chess960: state.tree.chess960,
  });
  state.playPremove = false;
  renderMoves();
  renderEngine();
  renderClocks();
  renderButtons();
  $('status').textContent = statusText();
  $('io-message').textContent = state.ioMessage;
}
