#include "base/path_runs.h"

namespace tavuno {
namespace {

bool IsWhiteSpace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// Full-width punctuation (U+FF00 to U+FF3F, as "，" and "）") and the CJK
// symbols (U+3000 to U+303F, as "。" and "、") end a path.
bool StartsChinesePunctuation(std::string_view rest) {
  if (rest.size() < 3) return false;
  const auto first = static_cast<unsigned char>(rest[0]);
  const auto second = static_cast<unsigned char>(rest[1]);
  return (first == 0xef && second == 0xbc) || (first == 0xe3 && second == 0x80);
}

bool StartsPath(std::string_view text, std::size_t at) {
  if (at > 0 && !IsWhiteSpace(text[at - 1])) return false;
  return text.substr(at).starts_with('/') || text.substr(at).starts_with("~/");
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> PathRuns(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!StartsPath(text, at)) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !IsWhiteSpace(text[end]) &&
           !StartsChinesePunctuation(text.substr(end))) {
      ++end;
    }
    runs.emplace_back(at, end);
    at = end;
  }
  return runs;
}

}  // namespace tavuno
