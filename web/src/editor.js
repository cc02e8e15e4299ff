// The board editor: men dragged from a palette onto a free board (or off it
// to remove them), the side to move, the castling rights and the FEN field,
// kept in step with each other. chessops checks the position before it can
// be played or analysed.
import { Chessground } from 'chessground';
import { makeFen } from 'chessops/fen';
import { fenOf, positionFromFen, INITIAL_FEN } from './rules.js';

const ROLES = ['king', 'queen', 'rook', 'bishop', 'knight', 'pawn'];
const $ = (id) => document.getElementById(id);

export class Editor {
  constructor({ onPlay, onAnalyse, onClose }) {
    this.onClose = onClose;
    this.ground = null;
    this.selected = null; // a palette man to put down by a click
    $('editor-play').addEventListener('click', () => this.finish(onPlay));
    $('editor-analyse').addEventListener('click', () => this.finish(onAnalyse));
    $('editor-close').addEventListener('click', () => this.close());
    $('editor-start').addEventListener('click', () => this.setFen(INITIAL_FEN));
    $('editor-clear').addEventListener('click', () => this.setFen('4k3/8/8/8/8/8/8/4K3 w - - 0 1'));
    for (const type of ['input', 'change']) $('editor-fen').addEventListener(type, () => this.setFen($('editor-fen').value, false));
    for (const id of ['editor-turn', 'castle-K', 'castle-Q', 'castle-k', 'castle-q']) $(id).addEventListener('change', () => this.update());
    for (const color of ['white', 'black']) {
      const box = $(`palette-${color}`);
      for (const role of ROLES) {
        const b = document.createElement('button');
        b.type = 'button';
        b.className = 'palette-piece';
        b.setAttribute('aria-label', `${color} ${role}`);
        b.dataset.piece = `${color} ${role}`;
        b.append(Object.assign(document.createElement('piece'), { className: `${role} ${color}` }));
        const drag = (e) => {
          this.ground.dragNewPiece({ color, role }, e, true);
          e.preventDefault();
        };
        b.addEventListener('mousedown', drag);
        b.addEventListener('touchstart', drag, { passive: false });
        b.addEventListener('click', () => this.pick({ color, role }, b));
        box.append(b);
      }
    }
  }

  pick(piece, button) {
    const same = this.selected && this.selected.color === piece.color && this.selected.role === piece.role;
    this.selected = same ? null : piece;
    for (const b of document.querySelectorAll('.palette-piece')) b.setAttribute('aria-pressed', String(!same && b === button));
  }

  open(pos) {
    $('editor').hidden = false;
    $('play-area').hidden = true;
    document.body.dataset.editing = 'true';
    if (!this.ground) {
      this.ground = Chessground($('editor-board'), {
        movable: { free: true, color: 'both', showDests: false },
        draggable: { deleteOnDropOff: true },
        premovable: { enabled: false },
        drawable: { enabled: false },
        events: {
          change: () => this.update(),
          select: (key) => {
            if (!this.selected) return;
            this.ground.setPieces(new Map([[key, { ...this.selected }]]));
            this.ground.selectSquare(null);
            this.update();
          },
        },
      });
    }
    this.setFen(makeFen(pos.toSetup()));
  }

  // Shows `fen` on the editor's board and controls; from the FEN field
  // (`fromField` false) the field itself is left as typed.
  setFen(fen, fromField = true) {
    const parts = fen.trim().split(/\s+/);
    if (/^[1-8pnbrqkPNBRQK/]+$/.test(parts[0] || '')) this.ground.set({ fen: parts[0] });
    $('editor-turn').value = parts[1] === 'b' ? 'b' : 'w';
    const castling = parts[2] || '-';
    for (const c of 'KQkq') $(`castle-${c}`).checked = castling.includes(c);
    this.check(fromField ? this.fen() : fen.trim(), fromField);
  }

  // The FEN of what the controls show.
  fen() {
    const castling = [...'KQkq'].filter((c) => $(`castle-${c}`).checked).join('') || '-';
    return `${this.ground.getFen()} ${$('editor-turn').value} ${castling} - 0 1`;
  }

  update() {
    this.check(this.fen(), true);
  }

  check(fen, writeField) {
    if (writeField) $('editor-fen').value = fen;
    const pos = positionFromFen(fen);
    const ok = !(pos instanceof Error);
    // chessops keeps only the castling rights that a king and rook on their
    // squares still have; talvo is given the same.
    const checked = ok ? fenOf(pos) : null;
    const rights = (f) => f.split(/\s+/)[2] || '-';
    let text = ok ? 'A legal position.' : pos.message;
    if (ok && rights(checked) !== rights(fen)) text = `A legal position; castling rights as the kings and rooks allow: ${rights(checked)}.`;
    $('editor-message').textContent = text;
    $('editor-play').disabled = !ok;
    $('editor-analyse').disabled = !ok;
    this.valid = checked;
  }

  finish(then) {
    if (!this.valid) return;
    const fen = this.valid;
    this.close();
    then(fen);
  }

  close() {
    $('editor').hidden = true;
    $('play-area').hidden = false;
    delete document.body.dataset.editing;
    this.onClose();
  }
}
