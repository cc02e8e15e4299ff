// The page's start: the board, the controls wired to the controller, the
// keyboard, the clocks' ticking, and talvo started in its worker.
import { state, onChange, changed } from './state.js';
import * as game from './controller.js';
import { Board } from './board.js';
import { Editor } from './editor.js';
import { render, renderClocks, fillChoices } from './view.js';
import { readMove } from './rules.js';
import { parseControl } from './clock.js';
import { keepOffline } from './offline.js';

const MOVE_TIMES = [0.1, 0.2, 0.5, 1, 2, 3, 5, 10];
const DEPTHS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12];
const HASH_SIZES = [16, 32, 64, 128, 256];

const $ = (id) => document.getElementById(id);

const board = new Board($('board'), $('promotion'), (move) => game.userMove(move));
onChange(() => render(board));

function levels() {
  const list = MOVE_TIMES.map((t) => [`time:${t}`, `${t} s per move`]).concat(DEPTHS.map((d) => [`depth:${d}`, `depth ${d}`]));
  const elo = game.engine.options.get('UCI_Elo');
  if (elo && game.engine.options.has('UCI_LimitStrength') && elo.min !== undefined && elo.max !== undefined) {
    const step = Math.max(50, Math.round((elo.max - elo.min) / 8 / 50) * 50);
    for (let e = elo.min; e < elo.max; e += step) list.push([`elo:${e}`, `strength ${e} Elo`]);
    list.push([`elo:${elo.max}`, `strength ${elo.max} Elo`]);
  }
  return list;
}

function fill() {
  const list = levels();
  if (!list.some(([v]) => v === state.settings.level)) state.settings.level = 'time:1';
  const max = Math.min(256, game.engine.options.get('Hash')?.max ?? 256);
  const hashSizes = HASH_SIZES.filter((m) => m <= max);
  if (!hashSizes.includes(state.settings.hash)) state.settings.hash = 16;
  if (state.settings.control !== 'none' && !parseControl(state.settings.control)) state.settings.control = 'none';
  fillChoices({ levels: list, hashSizes });
}

function loadFromBox() {
  const result = game.loadText($('import').value);
  state.ioMessage = result.error ?? result.ok;
  changed();
}

async function copyPgn() {
  const text = game.pgnText();
  $('import').value = text;
  try {
    await navigator.clipboard.writeText(text);
    state.ioMessage = 'PGN copied.';
  } catch {
    $('import').select();
    state.ioMessage = 'PGN in the box above: copy it from there.';
  }
  changed();
}

function downloadPgn() {
  const url = URL.createObjectURL(new Blob([game.pgnText()], { type: 'application/x-chess-pgn' }));
  const a = Object.assign(document.createElement('a'), { href: url, download: 'talvo-game.pgn' });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function applyCustomControl() {
  const minutes = Number($('custom-minutes').value);
  const inc = Number($('custom-increment').value);
  const text = `${minutes}+${inc}`;
  if (!parseControl(text)) {
    $('custom-minutes').setCustomValidity('from a few seconds to 180 minutes, and up to 180 s a move');
    $('custom-minutes').reportValidity();
    return;
  }
  $('custom-minutes').setCustomValidity('');
  state.choosingClock = false;
  state.settings.control = text;
  fill();
  game.newGame();
}

function wire() {
  for (const id of ['side', 'level', 'multipv']) {
    $(id).addEventListener('change', (e) => game.setSetting(id, id === 'multipv' ? Number(e.target.value) : e.target.value));
  }
  $('hash').addEventListener('change', (e) => game.setSetting('hash', Number(e.target.value)));
  $('control').addEventListener('change', (e) => {
    state.choosingClock = e.target.value === 'custom';
    if (state.choosingClock) {
      changed();
      queueMicrotask(() => $('custom-minutes').focus());
      return;
    }
    state.settings.control = e.target.value;
    // A new clock means a new game.
    game.newGame();
  });
  $('custom-control').addEventListener('submit', (e) => {
    e.preventDefault();
    applyCustomControl();
  });
  const clicks = {
    new: () => game.newGame(),
    'new-960': () => {
      const text = $('chess960-number').value.trim();
      const number = Number(text);
      if (text && !(Number.isInteger(number) && number >= 0 && number <= 959)) return game.say('A Chess960 position is numbered 0 to 959.');
      game.newChess960(text ? number : undefined);
    },
    takeback: game.takeBack,
    flip: () => game.setSetting('orientation', state.settings.orientation === 'white' ? 'black' : 'white'),
    analyse: game.analyse,
    stop: game.stop,
    'back-to-game': game.backToGame,
    resign: game.resign,
    'offer-draw': game.offerDraw,
    'claim-draw': game.claimDraw,
    abort: game.abort,
    promote: game.promoteLine,
    delete: game.deleteFromHere,
    first: game.goFirst,
    prev: game.goBack,
    next: game.goForward,
    last: game.goLast,
    load: loadFromBox,
    'copy-pgn': copyPgn,
    'download-pgn': downloadPgn,
    mute: () => game.setSetting('muted', !state.settings.muted),
    'open-editor': () => editor.open(state.node.pos),
  };
  for (const [id, fn] of Object.entries(clicks)) $(id).addEventListener('click', () => fn());
  $('moves').addEventListener('click', (e) => {
    const span = e.target.closest('.move[data-id]');
    if (span) game.navigate(game.findNode(Number(span.dataset.id)));
  });
  $('move-form').addEventListener('submit', (e) => {
    e.preventDefault();
    const input = $('move-input');
    const move = readMove(state.node.pos, input.value);
    if (state.mode === 'game' && game.gameOver()) {
      input.value = '';
      return game.userMove(move);
    }
    if (!move) {
      input.setCustomValidity('not a legal move here');
      input.reportValidity();
      return;
    }
    input.setCustomValidity('');
    input.value = '';
    game.userMove(move);
  });
  $('move-input').addEventListener('input', (e) => e.target.setCustomValidity(''));
  $('board').addEventListener('keydown', (e) => {
    if (board.key(e)) {
      e.preventDefault();
      e.stopPropagation();
    }
  });
  // The move list's keys work wherever the focus is, except where the key
  // edits text or picks an option.
  document.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || document.body.dataset.editing) return;
    const t = e.target;
    const keys = { ArrowLeft: game.goBack, ArrowRight: game.goForward, Home: game.goFirst, End: game.goLast };
    // Up and down pick among the variations, only on the move list itself.
    if (t.closest?.('#moves')) Object.assign(keys, { ArrowUp: () => game.goSibling(-1), ArrowDown: () => game.goSibling(1) });
    if (!(e.key in keys)) return;
    if (t.closest?.('textarea') || (t.closest?.('input') && t.value)) return;
    if (t.closest?.('select') && (e.key === 'Home' || e.key === 'End')) return;
    e.preventDefault();
    keys[e.key]();
  });
}

const editor = new Editor({
  onPlay: (fen) => game.newGame(fen),
  onAnalyse: (fen) => game.newGame(fen, 'analysis'),
  onClose: () => changed(),
});

// The running clock is redrawn ten times a second, and its flag checked.
setInterval(() => {
  if (!state.clock?.running) return;
  if (!game.checkFlag()) renderClocks();
}, 100);

keepOffline();

async function main() {
  game.restore();
  render(board);
  wire();
  await game.startEngine();
  fill();
  render(board);
  document.body.dataset.ready = state.engineError ? 'error' : 'true';
}

main().catch((e) => {
  state.engineError = e.message;
  document.body.dataset.ready = 'error';
  changed();
});
