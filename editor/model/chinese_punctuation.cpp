#include "editor/model/chinese_punctuation.h"

#include <array>

namespace tavuno {
namespace {

struct Twin {
  std::string_view chinese;
  std::string_view ascii;
  std::string_view name;
};

// Longer entries first: the doubled dash and ellipsis before their halves.
constexpr std::array<Twin, 37> kTwins = {{
    {"——", "_", "中文破折号"},   {"……", "^", "中文省略号"},   {"—", "_", "中文破折号"},
    {"…", "^", "中文省略号"},    {"（", "(", "中文左括号"},   {"）", ")", "中文右括号"},
    {"，", ",", "中文逗号"},     {"。", ".", "中文句号"},     {"：", ":", "中文冒号"},
    {"；", ";", "中文分号"},     {"“", "\"", "中文左双引号"}, {"”", "\"", "中文右双引号"},
    {"‘", "'", "中文左单引号"},  {"’", "'", "中文右单引号"},  {"【", "[", "中文左方括号"},
    {"】", "]", "中文右方括号"}, {"《", "<", "中文左书名号"}, {"》", ">", "中文右书名号"},
    {"！", "!", "中文感叹号"},   {"？", "?", "中文问号"},     {"、", "\\", "中文顿号"},
    {"￥", "$", "人民币符号"},   {"～", "~", "全角波浪号"},   {"＝", "=", "全角等号"},
    {"＋", "+", "全角加号"},     {"－", "-", "全角减号"},     {"＊", "*", "全角星号"},
    {"／", "/", "全角斜杠"},     {"＜", "<", "全角小于号"},   {"＞", ">", "全角大于号"},
    {"［", "[", "全角左方括号"}, {"］", "]", "全角右方括号"}, {"｛", "{", "全角左花括号"},
    {"｝", "}", "全角右花括号"}, {"＃", "#", "全角井号"},     {"％", "%", "全角百分号"},
    {"\u3000", " ", "全角空格"},
}};

constexpr std::string_view kFullWidthDigitZero = "０";  // U+FF10, EF BC 90

// The twin that starts at `at`, if any; full-width digits are found apart.
bool TwinAt(std::string_view line, std::size_t at, ChinesePunctuation& found) {
  const std::string_view rest = line.substr(at);
  if (rest.size() >= 3 && rest.substr(0, 2) == kFullWidthDigitZero.substr(0, 2)) {
    const auto last = static_cast<unsigned char>(rest[2]);
    if (last >= 0x90 && last <= 0x99) {
      found = {static_cast<int>(at), 3, std::string(1, static_cast<char>('0' + last - 0x90)),
               "全角数字"};
      return true;
    }
  }
  for (const Twin& twin : kTwins) {
    if (rest.substr(0, twin.chinese.size()) == twin.chinese) {
      found = {static_cast<int>(at), static_cast<int>(twin.chinese.size()), std::string(twin.ascii),
               std::string(twin.name)};
      return true;
    }
  }
  return false;
}

bool IsQuote(PythonLexState state) { return state != PythonLexState::Code; }

PythonLexState QuoteState(char quote, bool triple) {
  if (triple) return quote == '\'' ? PythonLexState::TripleSingle : PythonLexState::TripleDouble;
  return quote == '\'' ? PythonLexState::SingleQuoted : PythonLexState::DoubleQuoted;
}

// Skips the body of an ASCII string from `at`; gives where the scan goes on,
// and sets `state` to Code when the string closed on this line.
std::size_t SkipString(std::string_view line, std::size_t at, PythonLexState& state) {
  const bool triple =
      state == PythonLexState::TripleSingle || state == PythonLexState::TripleDouble;
  const char quote =
      state == PythonLexState::SingleQuoted || state == PythonLexState::TripleSingle ? '\'' : '"';
  while (at < line.size()) {
    const char c = line[at];
    if (c == '\\') {
      // A backslash at the very end carries a short string on to the next line.
      if (at + 1 == line.size()) return line.size();
      at += 2;
      continue;
    }
    if (c == quote) {
      if (!triple) {
        state = PythonLexState::Code;
        return at + 1;
      }
      if (line.substr(at, 3) == std::string(3, quote)) {
        state = PythonLexState::Code;
        return at + 3;
      }
    }
    ++at;
  }
  // A short string that no backslash continues ends with its line.
  if (!triple) state = PythonLexState::Code;
  return at;
}

// The end of a Chinese-quoted string that an opening quote at `at` starts:
// just past its closing quote, or the line's end.
// One pass finds whichever closer comes first: searching for each in turn
// would run to the line's end for the one that is missing, at every quote.
std::size_t SkipChineseString(std::string_view line, std::size_t at, std::string_view open) {
  const bool double_quote = open == "“";
  const std::string_view closers[] = {double_quote ? "”" : "’", double_quote ? "“" : "‘"};
  for (std::size_t i = at + open.size(); i < line.size(); ++i) {
    const std::string_view rest = line.substr(i);
    for (std::string_view closer : closers) {
      if (rest.starts_with(closer)) return i;
    }
  }
  return line.npos;
}

bool OpensChineseString(const ChinesePunctuation& found) {
  return (found.name == "中文左双引号" || found.name == "中文左单引号");
}

}  // namespace

std::vector<ChinesePunctuation> FindChinesePunctuation(std::string_view line, PythonLexState start,
                                                       PythonLexState* end) {
  std::vector<ChinesePunctuation> found;
  PythonLexState state = start;
  std::size_t at = 0;
  if (IsQuote(state)) at = SkipString(line, at, state);
  while (at < line.size()) {
    const char c = line[at];
    if (c == '#') break;
    if (c == '\'' || c == '"') {
      const bool triple = line.substr(at, 3) == std::string(3, c);
      state = QuoteState(c, triple);
      at = SkipString(line, at + (triple ? 3 : 1), state);
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      ++at;
      continue;
    }
    ChinesePunctuation twin;
    if (!TwinAt(line, at, twin)) {
      ++at;
      continue;
    }
    found.push_back(twin);
    if (twin.ascii == "#") break;
    at += static_cast<std::size_t>(twin.length);
    if (OpensChineseString(twin)) {
      const std::size_t close =
          SkipChineseString(line, twin.start, line.substr(twin.start, twin.length));
      if (close == line.npos) break;
      ChinesePunctuation closer;
      TwinAt(line, close, closer);
      found.push_back(closer);
      at = close + static_cast<std::size_t>(closer.length);
    }
  }
  if (end) *end = state;
  return found;
}

std::string ReplaceChinesePunctuation(std::string_view line, PythonLexState start,
                                      PythonLexState* end) {
  const std::vector<ChinesePunctuation> found = FindChinesePunctuation(line, start, end);
  std::string fixed;
  std::size_t copied = 0;
  std::string closing_quote;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const ChinesePunctuation& mark = found[i];
    std::string ascii = closing_quote.empty() ? mark.ascii : closing_quote;
    closing_quote.clear();
    if (OpensChineseString(mark) && i + 1 < found.size()) {
      // The pair takes the quote that its text does not hold.
      const auto inner = static_cast<std::size_t>(mark.start + mark.length);
      const std::string_view text =
          line.substr(inner, static_cast<std::size_t>(found[i + 1].start) - inner);
      const std::string other = ascii == "'" ? "\"" : "'";
      if (text.find(ascii) != text.npos && text.find(other) == text.npos) ascii = other;
      closing_quote = ascii;
    }
    fixed.append(line.substr(copied, static_cast<std::size_t>(mark.start) - copied));
    fixed += ascii;
    copied = static_cast<std::size_t>(mark.start + mark.length);
  }
  fixed.append(line.substr(copied));
  return fixed;
}

std::string ChinesePunctuationHint(const ChinesePunctuation& found) {
  return "这里是" + found.name + "，Python 的代码里要用英文的“" + found.ascii +
         "”。按 F8 可以一次改正全部。";
}

}  // namespace tavuno
