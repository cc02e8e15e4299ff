/*
 * Cuts text at newlines; a final newline adds no empty line, so "a\n\nb\n" gives "a", "", "b".
 */
#include "support/run_talvo.h"

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
