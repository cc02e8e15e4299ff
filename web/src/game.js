// The game: its start, the moves played (each with its SAN and whether it
// came from talvo's book), the ply shown, and the result. Rules, SAN, FEN
// and PGN come from chessops; this module only keeps the record.
import { Chess, normalizeMove } from 'chessops/chess';
import { makeFen, parseFen, INITIAL_FEN } from 'chessops/fen';
import { makeSan, parseSan } from 'chessops/san';
import { makeUci, parseUci } from 'chessops/util';
import { parsePgn, makePgn, startingPosition, defaultGame, ChildNode } from 'chessops/pgn';

export { INITIAL_FEN };

const VALUES = { pawn: 100, knight: 300, bishop: 300, rook: 500, queen: 900, king: 0 };

// The position from a FEN, or an Error saying what is wrong with it.
export function positionFromFen(fen) {
  const setup = parseFen(fen.trim());
  if (setup.isErr) return new Error(`not a FEN: ${setup.error.message}`);
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return new Error(`impossible position: ${pos.error.message}`);
  return pos.value;
}

// The move as talvo reads it: castling as the king's two-square step.
export function engineUci(pos, move) {
  const piece = pos.board.get(move.from);
  if (piece && piece.role === 'king' && pos.board.get(move.to)?.role === 'rook' && pos.board.get(move.to).color === piece.color) {
    const rank = move.from >> 3;
    return makeUci({ from: move.from, to: (move.to > move.from ? 6 : 2) + rank * 8 });
  }
  return makeUci(move);
}

// A move typed or sent as coordinates (e2e4, e7e8q, e1g1) or SAN (Nf3).
export function readMove(pos, text) {
  const t = text.trim();
  const uci = /^[a-h][1-8][a-h][1-8][qrbn]?$/i.test(t) ? parseUci(t.toLowerCase()) : undefined;
  if (uci) {
    const move = normalizeMove(pos, uci);
    if (pos.isLegal(move)) return move;
  }
  const san = parseSan(pos, t);
  return san && pos.isLegal(san) ? san : undefined;
}

// Repetitions count positions, not move numbers.
const positionKey = (pos) => makeFen(pos.toSetup()).split(' ').slice(0, 4).join(' ');

export function materialDeficit(pos, color) {
  let own = 0;
  let other = 0;
  for (const square of pos.board.occupied) {
    const piece = pos.board.get(square);
    if (piece.color === color) own += VALUES[piece.role];
    else other += VALUES[piece.role];
  }
  return other - own;
}

export class Game {
  constructor(startFen = INITIAL_FEN) {
    this.startFen = startFen;
    this.moves = []; // {uci, san, book}
    this.ply = 0; // moves shown on the board
    this.resigned = null; // the colour that resigned
    this.rebuild();
  }

  rebuild() {
    const pos = positionFromFen(this.startFen);
    if (pos instanceof Error) throw pos;
    this.positions = [pos];
    for (const m of this.moves) {
      const next = this.positions[this.positions.length - 1].clone();
      next.play(parseUci(m.uci));
      this.positions.push(next);
    }
  }

  get custom() {
    return this.startFen.split(' ').slice(0, 4).join(' ') !== INITIAL_FEN.split(' ').slice(0, 4).join(' ');
  }

  position(ply = this.ply) {
    return this.positions[ply];
  }

  get atEnd() {
    return this.ply === this.moves.length;
  }

  // Plays `move` on the shown position; later moves are dropped.
  play(move, book = false) {
    const pos = this.position();
    const san = makeSan(pos, move);
    this.moves.length = this.ply;
    this.positions.length = this.ply + 1;
    this.resigned = null;
    const next = pos.clone();
    next.play(move);
    this.moves.push({ uci: makeUci(move), san, book });
    this.positions.push(next);
    this.ply++;
  }

  // Takes back `count` plies from the end of the game.
  takeBack(count) {
    const keep = Math.max(0, this.moves.length - count);
    this.moves.length = keep;
    this.positions.length = keep + 1;
    this.ply = keep;
    this.resigned = null;
  }

  goTo(ply) {
    this.ply = Math.max(0, Math.min(this.moves.length, ply));
  }

  // The UCI command that puts the shown position on talvo's board, with the
  // moves that led there (so that it sees repetitions).
  uciPosition(ply = this.ply) {
    const start = this.custom ? `fen ${this.startFen}` : 'startpos';
    const moves = this.moves.slice(0, ply).map((m, i) => engineUci(this.positions[i], parseUci(m.uci)));
    return `position ${start}${moves.length ? ` moves ${moves.join(' ')}` : ''}`;
  }

  // {result, reason} once the game (at its last move) is over, else null.
  outcome() {
    const pos = this.positions[this.moves.length];
    if (this.resigned) {
      return { result: this.resigned === 'white' ? '0-1' : '1-0', reason: `${this.resigned === 'white' ? 'White' : 'Black'} resigns` };
    }
    if (pos.isCheckmate()) return { result: pos.turn === 'white' ? '0-1' : '1-0', reason: 'checkmate' };
    if (pos.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
    if (pos.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
    const key = positionKey(pos);
    if (this.positions.filter((p) => positionKey(p) === key).length >= 3) {
      return { result: '1/2-1/2', reason: 'threefold repetition' };
    }
    if (pos.halfmoves >= 100) return { result: '1/2-1/2', reason: 'fifty moves' };
    return null;
  }

  toPgn({ white, black, date = new Date() }) {
    const game = defaultGame();
    const outcome = this.outcome();
    const pad = (n) => String(n).padStart(2, '0');
    game.headers.set('Event', 'Casual game');
    game.headers.set('Site', 'talvo web page');
    game.headers.set('Date', `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`);
    game.headers.set('Round', '-');
    game.headers.set('White', white);
    game.headers.set('Black', black);
    game.headers.set('Result', outcome ? outcome.result : '*');
    if (this.custom) {
      game.headers.set('SetUp', '1');
      game.headers.set('FEN', this.startFen);
    }
    if (outcome) game.headers.set('Termination', outcome.reason);
    let node = game.moves;
    for (const m of this.moves) {
      const child = new ChildNode({ san: m.san });
      node.children.push(child);
      node = child;
    }
    return makePgn(game);
  }

  // The main line of the first game in `text`, or an Error.
  static fromPgn(text) {
    const games = parsePgn(text);
    if (!games.length) return new Error('no game in the PGN');
    const pgn = games[0];
    const start = startingPosition(pgn.headers);
    if (start.isErr) return new Error(`bad start position: ${start.error.message}`);
    const game = new Game(makeFen(start.value.toSetup()));
    for (const node of pgn.moves.mainline()) {
      const move = parseSan(game.position(), node.san);
      if (!move) return new Error(`illegal move ${node.san}`);
      game.play(move);
    }
    const result = pgn.headers.get('Result');
    const outcome = game.outcome();
    if (!outcome && (result === '1-0' || result === '0-1') && /resign/i.test(pgn.headers.get('Termination') || '')) {
      game.resigned = result === '1-0' ? 'black' : 'white';
    }
    return game;
  }

  toJSON() {
    return { startFen: this.startFen, moves: this.moves, ply: this.ply, resigned: this.resigned };
  }

  static fromJSON(data) {
    const game = new Game(data.startFen);
    game.moves = data.moves.map((m) => ({ uci: m.uci, san: m.san, book: Boolean(m.book) }));
    game.rebuild();
    game.ply = Math.min(data.ply, game.moves.length);
    game.resigned = data.resigned || null;
    return game;
  }
}
