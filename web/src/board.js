// The board view: chessground showing a chessops position, with legal
// destinations, the last move, check, and a choice of piece for promotions.
import { Chessground } from 'chessground';
import { chessgroundDests } from 'chessops/compat';
import { makeFen } from 'chessops/fen';
import { makeSquare, parseSquare, parseUci } from 'chessops/util';
import { normalizeMove } from 'chessops/chess';

const PROMOTION_ROLES = ['queen', 'knight', 'rook', 'bishop'];

export class Board {
  // `onMove(move)` gets each legal move the user makes on the board.
  constructor(element, promotionElement, onMove) {
    this.promotionElement = promotionElement;
    this.onMove = onMove;
    this.pos = null;
    this.ground = Chessground(element, {
      coordinates: true,
      highlight: { lastMove: true, check: true },
      animation: { enabled: true, duration: 150 },
      movable: { free: false, showDests: true, events: { after: (orig, dest) => this.userMove(orig, dest) } },
      premovable: { enabled: false },
      draggable: { enabled: true, showGhost: true },
      selectable: { enabled: true },
    });
  }

  // Shows `pos`; the user may move for `movable` ('white', 'black', 'both'
  // or null).
  show(pos, lastUci, orientation, movable) {
    this.pos = pos;
    this.hidePromotion();
    const last = lastUci ? parseUci(lastUci) : null;
    const color = movable === 'both' ? pos.turn : movable === pos.turn ? pos.turn : undefined;
    this.ground.set({
      fen: makeFen(pos.toSetup()),
      turnColor: pos.turn,
      orientation,
      check: pos.isCheck() ? pos.turn : false,
      lastMove: last ? [makeSquare(last.from), makeSquare(last.to)] : undefined,
      movable: { color, dests: color ? chessgroundDests(pos) : new Map() },
    });
  }

  flip() {
    this.ground.toggleOrientation();
  }

  userMove(orig, dest) {
    const from = parseSquare(orig);
    const to = parseSquare(dest);
    const piece = this.pos.board.get(from);
    const lastRank = piece && piece.color === 'white' ? 7 : 0;
    if (piece && piece.role === 'pawn' && to >> 3 === lastRank) {
      this.askPromotion(from, to, piece.color);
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
      button.className = `promotion-choice`;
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
    cancel.addEventListener('click', () => this.onMove(null));
    box.append(cancel);
    box.hidden = false;
  }

  hidePromotion() {
    this.promotionElement.hidden = true;
    this.promotionElement.replaceChildren();
  }
}
