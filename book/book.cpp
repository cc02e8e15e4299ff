#include "book/book.h"

OpeningBook opening_book;
OpeningBook::OpeningBook() : count(0), min_men(25), usable(1), keys(zobrist_table), last_key(0), weights{}, moves{}, move_count(0), mirrored(0) {}
int OpeningBook::probe(const BookPosition&) { return 0; }
u64 OpeningBook::book_key(const BookPosition&) const { return 0; }
int OpeningBook::find_entry(u64) const { return 0; }
BookPosition book_position() { return {}; }
void book_move_text(int, char* out) { out[0] = 0; }
