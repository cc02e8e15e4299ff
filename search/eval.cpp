#include "search/search.h"

int evaluate() { return 0; }
