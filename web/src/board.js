// The board view: chessground showing a chessops position, with legal
// destinations, the last move, check, premoves while talvo thinks, talvo's
// lines as arrows (auto shapes, beside the player's own drawn ones), a
// keyboard cursor, and a choice of piece for promotions.
import { Chessground } from 'chessground';
import { chessgroundDests } from 'chessops/compat';
import { makeSquare, parseSquare, parseUci } from 'chessops/util';
import { normalizeMove } from 'chessops/chess';
import { fenOf } from './rules.js';

const PROMOTION_ROLES = ['queen', 'knight', 'rook', 'bishop'];

export class Board {
  // `onMove(move)` gets each move the user makes on the board (null when a
  // promotion is cancelled); the controller checks it.
  constructor(element, promotionElement, onMove) {
    this.element = element;
    this.promotionElement = promotionElement;
    this.onMove = onMove;
    this.pos = null;
    this.cursor = null;
    this.ground = Chessground(element, {
      coordinates: true,
      highlight: { lastMove: true, check: true },
      animation: { enabled: true, duration: 150 },
      movable: { free: false, showDests: true, events: { after: (orig, dest, meta) => this.userMove(orig, dest, meta) } },
      premovable: { enabled: true, showDests: true },
      draggable: { enabled: true, showGhost: true },
      selectable: { enabled: true },
      drawable: { enabled: true, visible: true, defaultSnapToValidMove: true, eraseOnClick: true },
    });
  }

  // Shows `pos`. `movable` is the colour the user moves now ('both' for
  // either side, null for none); `premove` the colour that may queue a
  // premove while the other side thinks; `arrows` [{uci, rank}] of talvo.
  // `playPremove` plays a queued premove now that the other side has moved.
  // In Chess960 the king castles by moving onto its rook, the one move that
  // cannot mean anything else.
  show({ pos, lastUci, orientation, movable, premove, playPremove = false, arrows = [], chess960 = false }) {
    const positionChanged = !this.pos || fenOf(this.pos) !== fenOf(pos);
    this.pos = pos;
    if (positionChanged) this.hidePromotion();
    const last = lastUci ? parseUci(lastUci) : null;
    const color = movable === 'both' ? pos.turn : movable === pos.turn ? pos.turn : premove || undefined;
    // talvo's lines redraw the page several times a second: the board is
    // only set again when what it shows has changed.
    const key = [fenOf(pos), lastUci, orientation, color, chess960].join(' ');
    if (key !== this.shownKey) {
      this.shownKey = key;
      this.ground.set({
        fen: fenOf(pos),
        turnColor: pos.turn,
        orientation,
        check: pos.isCheck() ? pos.turn : false,
        lastMove: last ? [makeSquare(last.from), makeSquare(last.to)] : undefined,
        movable: { color, dests: color === pos.turn ? chessgroundDests(pos, { chess960 }) : new Map() },
        highlight: { custom: this.cursor ? new Map([[this.cursor, 'cursor']]) : new Map() },
      });
    }
    if (playPremove) this.ground.playPremove();
    else if (!premove) this.ground.cancelPremove();
    const arrowKey = arrows.map((a) => a.uci).join(' ');
    if (arrowKey !== this.arrowKey) {
      this.arrowKey = arrowKey;
      this.ground.setAutoShapes(
        arrows.map(({ uci, rank }) => {
          const m = parseUci(uci);
          const brush = rank === 0 ? 'paleBlue' : 'paleGrey';
          return { orig: makeSquare(m.from), dest: makeSquare(m.to), brush, modifiers: { lineWidth: rank === 0 ? 14 : 8 } };
        }),
      );
    }
    if (positionChanged) this.ground.setShapes([]);
  }

  // The keyboard: arrows move a cursor over the squares (as the player sees
  // them), Enter or Space picks up and drops as a click would.
  key(event) {
    const orientation = this.ground.state.orientation;
    const sq = parseSquare(this.cursor ?? (orientation === 'white' ? 'e2' : 'e7'));
    let file = sq & 7;
    let rank = sq >> 3;
    const flip = orientation === 'white' ? 1 : -1;
    const steps = { ArrowLeft: [-flip, 0], ArrowRight: [flip, 0], ArrowUp: [0, flip], ArrowDown: [0, -flip] };
    if (event.key in steps) {
      file = Math.max(0, Math.min(7, file + steps[event.key][0]));
      rank = Math.max(0, Math.min(7, rank + steps[event.key][1]));
      this.cursor = makeSquare(file + 8 * rank);
    } else if (event.key === 'Enter' || event.key === ' ') {
      this.cursor ??= makeSquare(sq);
      this.ground.selectSquare(this.cursor);
    } else if (event.key === 'Escape') {
      this.ground.selectSquare(null);
      this.ground.cancelPremove();
    } else return false;
    this.ground.set({ highlight: { custom: new Map([[this.cursor, 'cursor']]) } });
    this.element.setAttribute('aria-label', `board, cursor on ${this.cursor}`);
    return true;
  }

  userMove(orig, dest, meta) {
    // chessground has moved the man itself: the next show sets the board
    // whatever the controller makes of the move.
    this.shownKey = null;
    const from = parseSquare(orig);
    const to = parseSquare(dest);
    const piece = this.pos.board.get(from);
    const lastRank = piece && piece.color === 'white' ? 7 : 0;
    if (piece && piece.role === 'pawn' && to >> 3 === lastRank) {
      // A premove cannot wait for a choice: it becomes a queen.
      if (meta?.premove) this.onMove({ from, to, promotion: 'queen' });
      else this.askPromotion(from, to, piece.color);
      return;
    }
    this.onMove(normalizeMove(this.pos, { from, to }));
  }

  askPromotion(from, to, color) {
    const box = this.promotionElement;
    box.replaceChildren();
    for (const role of PROMOTION_ROLES) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'promotion-choice';
      button.dataset.role = role;
      button.title = role;
      button.setAttribute('aria-label', `promote to ${role}`);
      const piece = document.createElement('piece');
      piece.className = `${role} ${color}`;
      button.append(piece);
      button.addEventListener('click', () => {
        this.hidePromotion();
        this.onMove({ from, to, promotion: role });
      });
      box.append(button);
    }
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.className = 'promotion-cancel';
    cancel.textContent = '×';
    cancel.setAttribute('aria-label', 'cancel the promotion');
    cancel.addEventListener('click', () => {
      this.hidePromotion();
      this.onMove(null);
    });
    box.append(cancel);
    box.hidden = false;
    box.querySelector('button').focus();
  }

  hidePromotion() {
    this.promotionElement.hidden = true;
    this.promotionElement.replaceChildren();
  }
}
