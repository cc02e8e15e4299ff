// Everything the page shows, in one place: the controller changes it and
// calls changed(); the view draws the whole page from it.
import { createTree } from './tree.js';

export const state = {
  tree: createTree(),
  node: null, // the node shown on the board
  mode: 'game', // 'game' (the main line is the game) or 'analysis' (moves make variations)
  analysing: false, // talvo analyses the shown node
  ending: null, // {result, reason} for an end the rules do not see: resignation, time, agreement, claim, abort
  clock: null, // clocks of a timed game (clock.js), else null
  settings: { side: 'white', level: 'time:1', control: 'none', hash: 16, orientation: 'white', multipv: 1, muted: false },
  // talvo's work: what it searches ('game' or 'analysis' and the node), its
  // lines by rank, depth and speed; the move it played; its last exact score
  // from its own side in the game, read by the resignation and draw rules.
  search: { kind: null, nodeId: null, lines: [], depth: null, nodes: null, nps: null, book: false, played: null },
  talvoScore: null,
  engineError: null,
  starting: true,
  message: '', // the status line's note for the player's last action
  ioMessage: '',
  choosingClock: false, // the custom clock's fields are open
  playPremove: false, // talvo has moved: a queued premove may go now
};
state.node = state.tree.root;

let draw = () => {};
let pending = false;

export function onChange(fn) {
  draw = fn;
}

// Redraws once, after the current task's changes.
export function changed() {
  if (pending) return;
  pending = true;
  queueMicrotask(() => {
    pending = false;
    draw();
  });
}
