// The game in PGN: written with its variations, comments and [%clk] times,
// read back the same way. chessops parses and writes the text; this module
// turns its tree into the page's and refuses what a lenient parser would
// skip, so that a mistyped game is reported rather than half loaded.
import { parsePgn, makePgn, defaultGame, ChildNode, startingPosition, parseComment, makeComment } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { createTree, addMove, isStandardStart } from './tree.js';
import { fenOf } from './rules.js';

const RESULT = /^(1-0|0-1|1\/2-1\/2|\*)$/;
const SAN = /^([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=?[NBRQ])?|O-O(-O)?|0-0(-0)?|--)[+#]?[!?]*$/;

// The first thing in the movetext of the first game that is neither a move,
// a move number, an annotation, a comment, a variation's bracket nor the
// result; or null. Text after the result is only allowed to be another game.
function strayWord(text) {
  const body = text
    .replace(/^\uFEFF/, '')
    .replace(/^\s*\[[^\]\n]*\]\s*$/gm, ' ')
    .replace(/\{[^}]*\}/g, ' ')
    .replace(/;[^\n]*/g, ' ')
    .replace(/^%[^\n]*/gm, ' ')
    .replace(/[()]/g, ' ');
  const words = body.split(/\s+/).filter(Boolean);
  for (let i = 0; i < words.length; i++) {
    const w = words[i].replace(/^\d+\.+/, '');
    if (!w || /^\.+$/.test(w) || /^\$\d+$/.test(w) || /^[!?]+$/.test(w) || SAN.test(w)) continue;
    if (RESULT.test(w)) return null;
    return words[i];
  }
  return null;
}

// {tree, headers, result, termination} from the first game in `text`, or an
// Error saying what is wrong.
export function readPgn(text) {
  const games = parsePgn(text);
  if (!games.length) return new Error('no game in the PGN');
  const stray = strayWord(text);
  if (stray !== null) return new Error(`PGN refused: "${stray}" is not a move, a comment or a result`);
  const game = games[0];
  const start = startingPosition(game.headers);
  if (start.isErr) return new Error(`PGN refused: its start position is not legal (${start.error.message})`);
  const tree = createTree(fenOf(start.value), { chess960: /960|fischer/i.test(game.headers.get('Variant') || '') });
  const grow = (node, pgnNode) => {
    for (const child of pgnNode.children) {
      const move = parseSan(node.pos, child.data.san);
      if (!move) throw new Error(`PGN refused: ${child.data.san} is not a legal move after ${node.san ?? 'the start'}`);
      const comments = (child.data.comments || []).map(parseComment);
      const text = comments.map((c) => c.text).filter(Boolean).join(' ');
      const clock = comments.find((c) => c.clock !== undefined)?.clock;
      grow(addMove(node, move, { comment: text, clock: clock === undefined ? undefined : clock * 1000 }), child);
    }
  };
  try {
    grow(tree.root, game.moves);
  } catch (e) {
    return e;
  }
  return { tree, headers: game.headers, result: game.headers.get('Result'), termination: game.headers.get('Termination') };
}

const pad = (n) => String(n).padStart(2, '0');

// The tree as PGN, with `tags` (an array of [name, value]) after the Seven
// Tag Roster's defaults, and `outcome` ({result, reason}) if the game ended.
export function writePgn(tree, { white, black, outcome, timeControl, date = new Date() }) {
  const game = defaultGame();
  game.headers.set('Event', 'Casual game');
  game.headers.set('Site', 'talvo web page');
  game.headers.set('Date', `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`);
  game.headers.set('Round', '-');
  game.headers.set('White', white);
  game.headers.set('Black', black);
  game.headers.set('Result', outcome ? outcome.result : '*');
  // A Chess960 game always names its start, the standard one included.
  if (tree.chess960) game.headers.set('Variant', 'Chess960');
  if (!isStandardStart(tree)) {
    game.headers.set('SetUp', '1');
    game.headers.set('FEN', tree.startFen);
  }
  if (timeControl) game.headers.set('TimeControl', timeControl);
  if (outcome) game.headers.set('Termination', outcome.reason);
  const copy = (node, pgnNode) => {
    for (const child of node.children) {
      const comment = makeComment({ text: child.comment || undefined, clock: child.clock === undefined ? undefined : Math.max(0, Math.round(child.clock / 1000)) });
      const c = new ChildNode({ san: child.san, comments: comment ? [comment] : [] });
      pgnNode.children.push(c);
      copy(child, c);
    }
  };
  copy(tree.root, game.moves);
  return makePgn(game);
}
