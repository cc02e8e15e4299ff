// The rules as the page needs them, all from chessops: positions from FEN
// with a reason when one is refused, moves typed by a person, the move as
// talvo-uci reads it, material, repetition keys and a line in SAN.
import { Chess, normalizeMove } from 'chessops/chess';
import { makeFen, parseFen, INITIAL_FEN } from 'chessops/fen';
import { makeSan, parseSan } from 'chessops/san';
import { makeUci, parseUci } from 'chessops/util';

export { INITIAL_FEN, makeFen, makeSan, makeUci, parseUci };

const VALUES = { pawn: 100, knight: 300, bishop: 300, rook: 500, queen: 900, king: 0 };

// chessops names what is wrong with a FEN by a code; a player reads words.
const REASONS = {
  ERR_FEN: 'it is not a FEN',
  ERR_BOARD: 'the board part is not eight ranks of eight squares',
  ERR_TURN: 'the side to move is not w or b',
  ERR_CASTLING: 'the castling rights do not fit the rooks and kings',
  ERR_EP_SQUARE: 'the en passant square is not one',
  ERR_HALFMOVES: 'the halfmove clock is not a number',
  ERR_FULLMOVES: 'the move number is not a number',
  ERR_EMPTY: 'the board is empty',
  ERR_KINGS: 'each side needs exactly one king',
  ERR_OPPOSITE_CHECK: 'the side not to move is in check',
  ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or last rank',
  ERR_IMPOSSIBLE_CHECK: 'no legal move could have given this check',
};

const reason = (error) => `${REASONS[error.message] || 'it breaks the rules'} (${error.message})`;

// The position from a FEN, or an Error whose message says why not.
export function positionFromFen(fen) {
  const setup = parseFen(fen.trim());
  if (setup.isErr) return new Error(`FEN refused: ${reason(setup.error)}`);
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return new Error(`FEN refused: ${reason(pos.error)}`);
  return pos.value;
}

export const fenOf = (pos) => makeFen(pos.toSetup());

// Text that means to be a FEN: a board of ranks and a side to move.
export const looksLikeFen = (text) => /^[1-8pnbrqkPNBRQK]*\/[1-8pnbrqkPNBRQK/]*(\s|$)/.test(text.trim());

// The move as talvo reads it: castling as the king's two-square step, or in
// Chess960 as the king taking its own rook (chessops' own form).
export function engineUci(pos, move, chess960 = false) {
  const piece = pos.board.get(move.from);
  const target = pos.board.get(move.to);
  if (!chess960 && piece?.role === 'king' && target?.role === 'rook' && target.color === piece.color) {
    const rank = move.from >> 3;
    return makeUci({ from: move.from, to: (move.to > move.from ? 6 : 2) + rank * 8 });
  }
  return makeUci(move);
}

// A UCI move word from talvo as a legal chessops move here, or undefined.
export function legalUci(pos, uci) {
  const raw = parseUci(uci);
  if (!raw) return undefined;
  const move = normalizeMove(pos, raw);
  return pos.isLegal(move) ? move : undefined;
}

// A move typed by a person: coordinates (e2e4, e7e8q, e1g1) or SAN, with
// the piece letter in either case (nf6, Nf6; bxc3 is read as the pawn's
// capture first, as a bishop's if no pawn can make it).
export function readMove(pos, text) {
  const t = text.trim().replace(/^0-0(-0)?/, (m) => m.replace(/0/g, 'O'));
  if (/^[a-h][1-8][a-h][1-8][qrbn]?$/i.test(t)) {
    const move = legalUci(pos, t.toLowerCase());
    if (move) return move;
  }
  const tries = [t, t.replace(/^[nbrqk]/, (c) => c.toUpperCase()), t.replace(/^o-o(-o)?/i, (m) => m.toUpperCase())];
  for (const san of tries) {
    const move = parseSan(pos, san);
    if (move && pos.isLegal(move)) return move;
  }
  return undefined;
}

// Repetitions count positions, not move numbers.
export const positionKey = (pos) => fenOf(pos).split(' ').slice(0, 4).join(' ');

// The other side's material less `color`'s, in centipawns.
export function materialDeficit(pos, color) {
  let balance = 0;
  for (const square of pos.board.occupied) {
    const piece = pos.board.get(square);
    balance += piece.color === color ? -VALUES[piece.role] : VALUES[piece.role];
  }
  return balance;
}

// talvo's line (UCI words) in SAN from `pos`, as far as its moves are legal.
export function lineSan(pos, pv) {
  const p = pos.clone();
  const words = [];
  for (const uci of pv) {
    const move = legalUci(p, uci);
    if (!move) break;
    const number = p.turn === 'white' ? `${p.fullmoves}. ` : words.length === 0 ? `${p.fullmoves}… ` : '';
    words.push(number + makeSan(p, move));
    p.play(move);
  }
  return words.join(' ');
}

// ------------------------------------------------------------------ Chess960

// Knight placements on the five squares left after the bishops and the queen.
const KNIGHTS = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];

// Whether a position's castling needs the Chess960 rules: a right whose
// king is off the e-file or whose rook is not in its corner.
export function castlesAsChess960(pos) {
  for (const color of ['white', 'black']) {
    const home = color === 'white' ? 0 : 56;
    for (const [side, corner] of [['a', home], ['h', home + 7]]) {
      const rook = pos.castles.rook[color][side];
      if (rook !== undefined && (rook !== corner || pos.board.kingOf(color) !== home + 4)) return true;
    }
  }
  return false;
}

// Start position `number` (0 to 959, 518 is the standard one) of Chess960 in
// its standard numbering, as a FEN; its rooks are the outermost, so KQkq
// names them.
export function chess960Fen(number) {
  const rank = Array(8).fill(null);
  const free = () => rank.flatMap((man, file) => (man ? [] : [file]));
  let n = number;
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  rank[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const empty = free();
  for (const i of KNIGHTS[n]) rank[empty[i]] = 'N';
  free().forEach((file, i) => (rank[file] = 'RKR'[i]));
  const white = rank.join('');
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w KQkq - 0 1`;
}
