// Brings the engine's tables up once per test binary, the way start-up does,
// and starts every test from the standard position with default settings.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "search/search.h"

class EngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool ready = false;
    if (ready) return;
    start_up(4, false);
    ready = true;
  }
  void SetUp() override {
    xboard_mode = force_mode = true;
    post_mode = false;
    limits = SearchLimits{};
    search_hooks = {};
    ASSERT_TRUE(load_fen(start_fen));
  }
  // Plays coordinate moves separated by spaces; false at the first one that
  // is not legal. The last result code is left in game_result.
  static bool play(const char* moves) {
    char word[8];
    for (const char* p = moves; *p;) {
      while (*p == ' ') ++p;
      int n = 0;
      while (p[n] && p[n] != ' ' && n < 7) word[n] = p[n], ++n;
      word[n] = 0;
      p += n;
      if (n == 0) break;
      Move m = text_to_move(word);
      if (m == 0) return false;
      game_result = play_game_move(m);
    }
    return true;
  }
};
