/*
 * Goes over the line once, character by character, and cuts only where white space stands outside
 * quotes. A quote that is never closed is no error: the rest of the line becomes one word.
 */
#include "process/command_words.h"

namespace tavuno {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> words;
  std::string word;
  char open_quote = 0;
  auto finish_word = [&] {
    // The length test keeps a lone quote, whose front is also its back, as a word of its own. A
    // bare pair of quotes becomes empty and is dropped.
    if (word.size() >= 2 && (word.front() == '"' || word.front() == '\'') &&
        word.back() == word.front()) {
      word = word.substr(1, word.size() - 2);
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char c : command_line) {
    if (open_quote != 0) {
      if (c == open_quote) open_quote = 0;
      word += c;
    } else if (IsSeparator(c)) {
      finish_word();
    } else {
      if (c == '"' || c == '\'') open_quote = c;
      word += c;
    }
  }
  finish_word();
  return words;
}

}  // namespace tavuno
