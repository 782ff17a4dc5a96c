/*
 * Turns the lines of a chat response into editor text: content fragments are taken out of the
 * stream lines, escapes replaced, blank lines dropped and continued lines joined.
 * LiteralProcessResponse runs the steps and hands the text from memo to memo, while the
 * collecting, removing and joining helpers edit their buffers in place. Each step works on the
 * previous one's result, so their order shapes the outcome.
 */
#pragma once

// The answer clean-up written out the plain way, deleting buffer entries one
// at a time, for comparison with the linear code on many random inputs.

#include <string>
#include <string_view>
#include <vector>

#include "base/line_breaks.h"
#include "base/text_lines.h"

namespace tavuno::testing {

// A hidden memo: reads past the end give "", deletes past the end do nothing.
struct LiteralBuffer {
  std::vector<std::string> lines;

  int Count() const { return static_cast<int>(lines.size()); }
  std::string Get(int i) const { return i >= 0 && i < Count() ? lines[i] : std::string(); }
  void Put(int i, std::string line) {
    if (i >= 0 && i < Count()) lines[i] = std::move(line);
  }
  void Delete(int i) {
    if (i >= 0 && i < Count()) lines.erase(lines.begin() + i);
  }
  std::string GetText() const { return JoinLines(lines); }
  void SetText(std::string_view text) { lines = SplitFileText(text); }
};

// Strips control characters as well as spaces. The casts keep UTF-8 bytes, negative where char is
// signed, from counting as blanks.
inline std::string LiteralTrim(const std::string& line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 0x20) --end;
  return line.substr(begin, end - begin);
}

// A line without the start marker yields `current`; one with a start but no end marker after it
// yields "".
inline std::string LiteralExtractContent(const std::string& line, const std::string& current) {
  const std::string start_marker = "content\":\"";
  const std::string end_marker = "\"},\"index\":0}]}";
  std::size_t start = line.find(start_marker);
  if (start == std::string::npos) return current;
  std::size_t fragment = start + start_marker.size();
  std::size_t end = line.find(end_marker);
  if (end == std::string::npos) return "";
  if (end <= fragment) return "";
  return line.substr(fragment, end - fragment);
}

inline void LiteralCollectFragments(LiteralBuffer& response, LiteralBuffer& fragments) {
  int count = response.Count();
  // `count` stays fixed while lines are deleted, and the line after a deleted one moves into index
  // i and is passed over. Of two adjacent blank lines, the second therefore survives this pass.
  for (int i = 0; i < count; ++i) {
    if (LiteralTrim(response.Get(i)).empty()) response.Delete(i);
  }
  count = response.Count();
  std::string t;
  for (int i = 0; i < count; ++i) {
    t = LiteralTrim(response.Get(i));
    if (t.empty()) response.Delete(i);
    // Reads index i again, so after a deletion this sees the following line, or "" past the end.
    // Exactly `count` entries are appended.
    t = LiteralExtractContent(response.Get(i), t);
    fragments.lines.push_back(t);
  }
}

// Scans once from left to right and never rescans inserted text. `find` must not be empty, or i
// would stop advancing.
inline std::string LiteralReplaceAll(const std::string& text, const std::string& find,
                                     const std::string& replace_with) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, find.size(), find) == 0) {
      out += replace_with;
      i += find.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The order matters: backticks become quotes before "'''python" is sought, and \\t becomes \t
// before the last pair would turn its two backslashes into a dot.
inline const std::vector<std::pair<std::string, std::string>>& LiteralReplacements() {
  static const std::vector<std::pair<std::string, std::string>> steps = {
      {"\\n", "\r\n"},  {"data: [DONE]", "'''"}, {"\\\"", "\""},
      {"`", "'"},       {"\\\\t", "\\t"},        {"\\u003c", "<"},
      {"\\u003e", ">"}, {"'''python", "'''"},    {"\\\\", "."}};
  return steps;
}

inline std::string LiteralUnescape(std::string text) {
  for (const auto& [find, replace_with] : LiteralReplacements()) {
    text = LiteralReplaceAll(text, find, replace_with);
  }
  return text;
}

inline void LiteralRemoveBlankLines(LiteralBuffer& buffer) {
  // Runs backwards so that a deletion shifts only lines already visited.
  for (int i = buffer.Count() - 1; i >= 0; --i) {
    if (LiteralTrim(buffer.Get(i)).empty()) buffer.Delete(i);
  }
}

// A joined line is not examined again: with "," as end character, "a,", "b,", "c" become "a,b,"
// and "c".
template <typename Lines>
void LiteralJoinContinuedLines(Lines& lines, const std::string& end_characters) {
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    std::string line = lines.Get(i);
    if (!line.empty() && end_characters.find(line.back()) != std::string::npos &&
        i + 1 < lines.Count()) {
      lines.Put(i, line + lines.Get(i + 1));
      lines.Delete(i + 1);
    }
  }
}

inline void LiteralJoinOrCommaLines(LiteralBuffer& buffer) {
  for (int i = buffer.Count() - 1; i >= 1; --i) {
    std::string trimmed = LiteralTrim(buffer.Get(i));
    std::string first_two = trimmed.substr(0, 2);
    for (char& c : first_two) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (first_two == "or" || (!trimmed.empty() && trimmed[0] == ',')) {
      buffer.Put(i - 1, buffer.Get(i - 1) + " " + buffer.Get(i));
      buffer.Delete(i);
    }
  }
}

struct LiteralOutcome {
  LiteralBuffer memo5, memo6, memo4;
  TextLines working_copy, reference_copy;
};

// From the response lines to the two editors, step by step.
inline LiteralOutcome LiteralProcessResponse(const std::vector<std::string>& response_lines) {
  LiteralOutcome out;
  out.memo6.lines = {"'''"};
  out.memo5.lines = response_lines;
  LiteralCollectFragments(out.memo5, out.memo6);
  // This is replacement step 0, so the loop below starts at 1.
  out.memo4.SetText(LiteralReplaceAll(out.memo6.GetText(), "\\n", "\r\n"));
  for (std::size_t step = 1; step < LiteralReplacements().size(); ++step) {
    const auto& [find, replace_with] = LiteralReplacements()[step];
    out.memo4.SetText(LiteralReplaceAll(out.memo4.GetText(), find, replace_with));
  }
  LiteralRemoveBlankLines(out.memo4);
  LiteralJoinContinuedLines(out.memo4, ".\\?!,");
  LiteralJoinOrCommaLines(out.memo4);
  out.working_copy.SetText(out.memo4.GetText());
  // The comma is left out here, unlike in the pass over memo4.
  LiteralJoinContinuedLines(out.working_copy, ".\\?!");
  out.reference_copy.SetText(out.working_copy.GetText());
  return out;
}

}  // namespace tavuno::testing
