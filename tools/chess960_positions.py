#!/usr/bin/env python3
"""chess960_positions: the 960 start positions of Chess960, numbered as the
standard numbering numbers them (0-959, 518 is the standard start).

    tools/chess960_positions.py [--xfen] > chess960.epd

Run, it prints them as an EPD opening file, one per line in number order,
with the castling rooks in Shredder-FEN (file letters) or, with --xfen, in
X-FEN (KQkq). Imported, start_fen(number) gives one position text.
"""

import argparse

# Knight placements on the five squares left after bishops and queen.
KNIGHTS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def start_rank(number):
    """The back rank of start position `number` (0-959), white's letters."""
    rank = [None] * 8
    number, light = divmod(number, 4)
    rank[2 * light + 1] = "B"
    number, dark = divmod(number, 4)
    rank[2 * dark] = "B"
    number, queen = divmod(number, 6)
    empty = [f for f in range(8) if rank[f] is None]
    rank[empty[queen]] = "Q"
    empty = [f for f in range(8) if rank[f] is None]
    for i in KNIGHTS[number]:
        rank[empty[i]] = "N"
    for f, man in zip([f for f in range(8) if rank[f] is None], "RKR"):
        rank[f] = man
    return "".join(rank)


def start_fen(number, xfen=False):
    """The position text of start position `number`, its castling rooks by
    their files (Shredder-FEN) or, with xfen, as KQkq (X-FEN)."""
    rank = start_rank(number)
    rooks = [f for f in range(8) if rank[f] == "R"]
    rights = "kq" if xfen else "".join("abcdefgh"[f] for f in reversed(rooks))
    return f"{rank.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{rank} w {rights.upper()}{rights} - 0 1"


assert start_rank(518) == "RNBQKBNR" and start_rank(0) == "BBQNNRKR" and start_rank(959) == "RKRNNQBB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--xfen", action="store_true", help="KQkq instead of file letters")
    args = parser.parse_args()
    for number in range(960):
        print(" ".join(start_fen(number, args.xfen).split()[:4]))

if __name__ == "__main__":
    main()
