// The game as a move tree. Each node holds the position after its move, the
// move's SAN and UCI, and what the record keeps beside it (a comment, the
// mover's clock, whether talvo's book chose it). The first child continues
// the line; later children are variations. The game itself is the main line
// from the root. A Chess960 game says so: talvo plays it with UCI_Chess960
// on, and its castling is sent as the king taking its rook.
import { makeSan, makeUci, parseUci, positionFromFen, positionKey, engineUci, INITIAL_FEN } from './rules.js';

let nextId = 1;
// Counts the changes to any tree's shape, so that a view can tell whether
// it must redraw the move list.
let edits = 0;
export const editCount = () => edits;

function makeNode(parent, pos, move, extra = {}) {
  return {
    id: nextId++,
    parent,
    children: [],
    pos,
    move,
    uci: move ? makeUci(move) : null,
    san: extra.san ?? null,
    ply: parent ? parent.ply + 1 : 0,
    comment: extra.comment ?? '',
    clock: extra.clock, // the mover's time left after the move, in ms
    book: Boolean(extra.book),
  };
}

// A tree holding only its start; `fen` must already have been checked.
export function createTree(fen = INITIAL_FEN, { chess960 = false } = {}) {
  const pos = positionFromFen(fen);
  if (pos instanceof Error) throw pos;
  edits++;
  return { startFen: fen.trim(), chess960, root: makeNode(null, pos, null) };
}

export const isStandardStart = (tree) => !tree.chess960 && positionKey(tree.root.pos) === positionKey(positionFromFen(INITIAL_FEN));

// Plays a legal `move` from `node`: the child that already has it, or a new
// last child (a variation when `node` already has a continuation).
export function addMove(node, move, extra = {}) {
  const uci = makeUci(move);
  const known = node.children.find((c) => c.uci === uci);
  if (known) return known;
  const pos = node.pos.clone();
  const san = makeSan(pos, move);
  pos.play(move);
  const child = makeNode(node, pos, move, { ...extra, san });
  node.children.push(child);
  edits++;
  return child;
}

// The nodes from the root to `node`, both included.
function pathTo(node) {
  const path = [];
  for (let n = node; n; n = n.parent) path.push(n);
  return path.reverse();
}

// The main line after the root.
export function mainline(tree) {
  const nodes = [];
  for (let n = tree.root.children[0]; n; n = n.children[0]) nodes.push(n);
  return nodes;
}

export function mainlineEnd(tree) {
  let n = tree.root;
  while (n.children.length) n = n.children[0];
  return n;
}

export const onMainline = (node) => pathTo(node).every((n) => !n.parent || n.parent.children[0] === n);

// Makes the variation that holds `node` the continuation at the point where
// it branches off.
export function promote(node) {
  let n = node;
  while (n.parent && n.parent.children[0] === n) n = n.parent;
  if (!n.parent) return false;
  const siblings = n.parent.children;
  siblings.splice(siblings.indexOf(n), 1);
  siblings.unshift(n);
  edits++;
  return true;
}

// Cuts `node` and everything after it; returns the node to show instead.
export function removeNode(node) {
  const parent = node.parent;
  if (!parent) return node;
  parent.children.splice(parent.children.indexOf(node), 1);
  edits++;
  return parent;
}

// The UCI command that sets `node`'s position on talvo's board with the
// moves that led there, so that it sees the game's repetitions.
export function uciPosition(tree, node) {
  const start = isStandardStart(tree) ? 'startpos' : `fen ${tree.startFen}`;
  const moves = pathTo(node)
    .slice(1)
    .map((n) => engineUci(n.parent.pos, n.move, tree.chess960));
  return `position ${start}${moves.length ? ` moves ${moves.join(' ')}` : ''}`;
}

const repetitions = (node) => {
  const key = positionKey(node.pos);
  return pathTo(node).filter((n) => positionKey(n.pos) === key).length;
};

const winner = (pos) => (pos.turn === 'white' ? 'black' : 'white');
const winFor = (color) => (color === 'white' ? '1-0' : '0-1');

// How the game ends at `node` by the rules alone: {result, reason} or null.
// Threefold repetition and fifty moves only allow a claim; fivefold and
// seventy-five moves end the game by themselves.
export function rulesOutcome(node) {
  const pos = node.pos;
  if (pos.isCheckmate()) return { result: winFor(winner(pos)), reason: 'checkmate' };
  if (pos.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (pos.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (repetitions(node) >= 5) return { result: '1/2-1/2', reason: 'fivefold repetition' };
  if (pos.halfmoves >= 150) return { result: '1/2-1/2', reason: 'seventy-five moves' };
  return null;
}

// The draw the side to move at `node` may claim: a reason or null.
export function claimableDraw(node) {
  if (repetitions(node) >= 3) return 'threefold repetition';
  if (node.pos.halfmoves >= 100) return 'fifty moves';
  return null;
}

// ------------------------------------------------------------------ storage form

const nodeJson = (n) => ({
  uci: n.uci,
  ...(n.comment ? { comment: n.comment } : {}),
  ...(n.clock !== undefined ? { clock: n.clock } : {}),
  ...(n.book ? { book: true } : {}),
  children: n.children.map(nodeJson),
});

// {startFen, children: [...]} and the shown node as its path of child indices.
export function treeToJson(tree, shown) {
  const path = pathTo(shown)
    .slice(1)
    .map((n) => n.parent.children.indexOf(n));
  return { startFen: tree.startFen, ...(tree.chess960 ? { chess960: true } : {}), children: tree.root.children.map(nodeJson), path };
}

// The tree and its shown node back from treeToJson's form; throws if the
// stored record is not a game.
export function treeFromJson(data) {
  const tree = createTree(data.startFen, { chess960: Boolean(data.chess960) });
  const grow = (node, children) => {
    for (const c of children || []) {
      const raw = parseUci(c.uci);
      if (!raw || !node.pos.isLegal(raw)) throw new Error(`stored move ${c.uci} is not legal`);
      grow(addMove(node, raw, c), c.children);
    }
  };
  grow(tree.root, data.children);
  let shown = tree.root;
  for (const i of data.path || []) shown = shown.children[i] ?? shown;
  return { tree, shown };
}
