// Chinese sentences for the syntax errors python3 reports, for a pupil of
// about ten. Python's wording moved between 3.11 and 3.13, so messages are
// matched on the parts that stayed.
#include <array>
#include <optional>

#include "editor/model/chinese_punctuation.h"
#include "editor/model/python_syntax_error.h"

namespace tavuno {
namespace {

// One row of the two tables below. Both are read from the top with StartsWith: kExplanations by
// ExplainProblem, kFStringExplanations by Explain.
struct Explanation {
  std::string_view python_says;  // how the message (less any suggestion) begins
  std::string_view chinese;
};

// The first entry whose text begins the message wins, so a longer message
// comes before a shorter one that begins it.
constexpr std::array<Explanation, 41> kExplanations = {{
    {"invalid decimal literal",
     "数字后面紧跟着字母或中文标点，Python 读不懂。名字不能用数字开头；想做乘法要写 *，比如 "
     "2*x。"},
    {"leading zeros in decimal integer literals", "整数不能用 0 开头（比如 08），请去掉前面的 0。"},
    {"invalid non-printable character U+3000",
     "这里有一个全角空格（中文输入法打出的空格），请换成英文的空格。"},
    {"invalid non-printable character",
     "这里有 Python 不认识的字符，多半是中文输入法打出的空格，请换成英文的。"},
    {"unterminated triple-quoted", "用三个引号开头的字符串没有结束：后面少了配对的三个引号。"},
    {"unterminated", "字符串没有结束：少了和开头配对的引号。"},
    {"expected ':'", "这一行的末尾少了英文冒号“:”。"},
    {"expected an indented block", "冒号后面的下一行要缩进（前面空四格）。"},
    {"unexpected indent", "这一行前面多了空格：它不该比上一行缩进得更多。"},
    {"unindent does not match", "这一行的缩进和前面任何一层都对不齐，请数一数前面的空格。"},
    {"inconsistent use of tabs and spaces",
     "缩进里混用了 Tab 键和空格，请都改成空格（每层四个）。"},
    {"unmatched ", "这个右括号多余：前面没有和它配对的左括号。"},
    {"closing parenthesis", "括号不配对：右括号和前面的左括号不是一种。"},
    {"cannot assign to literal", "等号左边要写变量名，不能是数字或字符串。"},
    {"cannot assign to expression", "等号左边要写一个变量名，不能是算式。"},
    {"cannot assign to function call", "等号左边要写变量名，不能是函数调用。"},
    {"cannot assign to True", "True、False 和 None 有固定的意思，不能当变量名。"},
    {"cannot assign to False", "True、False 和 None 有固定的意思，不能当变量名。"},
    {"cannot assign to None", "True、False 和 None 有固定的意思，不能当变量名。"},
    {"cannot assign to ", "等号左边只能写变量名。"},
    {"'return' outside function", "return 只能写在函数（def）里面。"},
    {"'yield' outside function", "yield 只能写在函数（def）里面。"},
    {"'break' outside loop", "break 只能写在 for 或 while 循环里面。"},
    {"'continue' not properly in loop", "continue 只能写在 for 或 while 循环里面。"},
    {"expected 'except' or 'finally' block", "try 下面的代码后面，要接着写 except 或 finally。"},
    {"expected '('", "这里少了左括号“(”，比如 def 的函数名后面要写 ()。"},
    {"expected 'else' after 'if' expression", "写在一行里的 if 后面还要有 else。"},
    {"Expected one or more names after 'import'", "import 后面要写模块的名字。"},
    {"expected argument value expression", "参数的 = 后面要写一个值。"},
    {"positional argument follows keyword argument",
     "带名字的参数（比如 end=''）要写在其他参数的后面。"},
    {"non-default argument follows default argument",
     "有默认值的参数（比如 x=1）要写在没有默认值的参数后面。"},
    {"parameter without a default follows parameter with a default",
     "有默认值的参数（比如 x=1）要写在没有默认值的参数后面。"},
    {"duplicate argument", "函数有两个参数同名了，请给其中一个换个名字。"},
    {"expression cannot contain assignment", "括号里 = 的左边只能写参数的名字。"},
    {"unexpected character after line continuation character",
     "反斜杠 \\ 只能放在一行的最后，它后面不能再写东西。"},
    {"':' expected after dictionary key", "字典里每个键后面要写冒号“:”，再写它的值。"},
    {"(unicode error) 'unicodeescape'",
     "字符串里的反斜杠 \\ 和后面的字母连成了特殊写法：路径里请写两个 \\\\，或者在引号前加 r。"},
    {"(unicode error)", "这一行有不是 UTF-8 的字节，Python 读不懂，请把这一行重新打一遍。"},
    {"invalid syntax", "语法错误：Python 看不懂这里的写法。"},
    {"f-string expression part cannot include a backslash", "f 字符串的 {} 里面不能有反斜杠 \\。"},
    {"f-string expression part cannot include '#'", "f 字符串的 {} 里面不能有 #。"},
}};

// Errors inside an f-string's braces; Python puts "f-string: " before them.
constexpr std::array<Explanation, 8> kFStringExplanations = {{
    {"expecting '}'", "f 字符串里的 { 少了配对的 }。"},
    {"expecting '='", "f 字符串的 {} 里的内容没写完，或者少了 }。"},
    {"empty expression not allowed", "f 字符串的 {} 里面要写变量或算式，不能空着。"},
    {"valid expression required before '}'", "f 字符串的 {} 里面要写变量或算式，不能空着。"},
    {"single '}' is not allowed", "f 字符串里的 } 少了配对的 {；想显示 } 本身要写 }}。"},
    {"invalid conversion character", "f 字符串的 {} 里，! 后面只能写 s、r 或 a。"},
    {"missing conversion character", "f 字符串的 {} 里，! 后面只能写 s、r 或 a。"},
    {"expressions nested too deeply", "f 字符串的 {} 套得太多层了。"},
}};

// Explain takes this off and looks the rest up in kFStringExplanations first, then treats it as a
// message of its own.
constexpr std::string_view kFStringPrefix = "f-string: ";

// Signs from maths lessons that Python writes with ASCII keys.
struct MathSign {
  // UTF-8 text, compared as a whole with the character Python quotes.
  std::string_view sign;
  std::string_view ascii;
  std::string_view name;
};
constexpr std::array<MathSign, 5> kMathSigns = {{
    {"×", "*", "乘号"},
    {"÷", "/", "除号"},
    {"≥", ">=", "大于等于号"},
    {"≤", "<=", "小于等于号"},
    {"≠", "!=", "不等号"},
}};

// substr stops at the end of a shorter text, which then compares unequal, so no length check is
// needed.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The text between `open` and the next `close` after it, if both are there.
std::optional<std::string_view> Between(std::string_view text, std::string_view open,
                                        std::string_view close) {
  const std::size_t start = text.find(open);
  if (start == text.npos) return std::nullopt;
  // The search for `close` begins after `open`, so both may be the same mark: with "'" twice,
  // "call to 'print'" gives "print".
  text.remove_prefix(start + open.size());
  const std::size_t end = text.find(close);
  if (end == text.npos) return std::nullopt;
  return text.substr(0, end);
}

// `from` must not be empty, since it would then be found at every place and the loop would not
// end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // Goes on after the text just put in, so a `to` that contains `from` is not replaced again.
  for (std::size_t at = text.find(from); at != text.npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// "invalid character '，' (U+FF0C)": names the character and what to type.
std::string ExplainInvalidCharacter(std::string_view message) {
  // The closing mark takes in the start of the code point, so the character ends where Python's
  // own note on it begins.
  const std::optional<std::string_view> character = Between(message, "'", "' (U+");
  if (!character || character->empty()) {
    return "这里有一个 Python 不认识的字符，请删掉它，或用英文输入法重新打。";
  }
  const std::string quoted = "“" + std::string(*character) + "”";
  // Maths signs are looked up first, because their sentence differs from the one for punctuation.
  for (const MathSign& sign : kMathSigns) {
    if (*character == sign.sign) {
      return "这里有一个数学里的" + std::string(sign.name) + quoted + "，请换成英文的 " +
             std::string(sign.ascii);
    }
  }
  // The character is examined as a line of plain code, since the message says nothing about the
  // line it came from.
  const std::vector<ChinesePunctuation> found =
      FindChinesePunctuation(*character, PythonLexState::Code);
  // One finding must cover all the bytes of the character: "，" takes three bytes in UTF-8, so its
  // length has to be 3. Anything else gets the general sentence at the end.
  if (found.size() == 1 && found[0].length == static_cast<int>(character->size())) {
    // "中文逗号" reads "中文的逗号": a kind of comma, the Chinese one.
    std::string name = found[0].name;
    for (std::string_view kind : {"中文", "全角"}) {
      // Both kinds are two characters of three bytes each, so "的" goes in at byte 6. A name that
      // is nothing but the kind is left as it is.
      if (StartsWith(name, kind) && name.size() > kind.size()) name.insert(kind.size(), "的");
    }
    return "这里有一个" + name + quoted + "，请换成英文的 " + found[0].ascii;
  }
  return "这里有一个 Python 不认识的字符" + quoted + "，请删掉它，或用英文输入法重新打。";
}

// "Missing parentheses in call to 'print'": Python 2's print statement.
std::string ExplainMissingParentheses(std::string_view message) {
  // The quoted name is kept as Python wrote it. A message without quotes gives an empty text, and
  // then only a translated suggestion can follow.
  const std::optional<std::string_view> name = Between(message, "'", "'");
  if (!name) return {};
  return std::string(*name) + " 是一个函数，调用时后面要加括号。";
}

// "keyword argument repeated: end".
std::string ExplainRepeatedKeyword(std::string_view message) {
  const std::size_t colon = message.find(": ");
  if (colon == message.npos) return "同一个参数写了两次，只留一个。";
  // Skips the colon and the blank after it: "keyword argument repeated: end" names "end".
  return "参数 " + std::string(message.substr(colon + 2)) + " 写了两次，只留一个。";
}

// The sentence for what Python says is wrong, without its suggestion.
std::string ExplainProblem(std::string_view problem) {
  // Messages whose sentence repeats a part of them are handled before the table, which holds only
  // fixed sentences.
  if (StartsWith(problem, "invalid character")) return ExplainInvalidCharacter(problem);
  if (StartsWith(problem, "Missing parentheses in call to ")) {
    return ExplainMissingParentheses(problem);
  }
  if (StartsWith(problem, "keyword argument repeated")) return ExplainRepeatedKeyword(problem);
  // "'(' was never closed": the bracket comes first.
  if (problem.find("was never closed") != problem.npos) {
    return "这个括号没有关上：少了配对的右括号。";
  }
  for (const Explanation& explanation : kExplanations) {
    if (StartsWith(problem, explanation.python_says)) return std::string(explanation.chinese);
  }
  // Empty means that there is no Chinese sentence; the callers test for this, so no general text
  // may be returned here.
  return {};
}

// How Python words a suggestion after the problem; the suggested code stays
// as Python wrote it.
struct Suggestion {
  // Dropped from both halves when ExplainSyntaxError splits the message.
  std::string_view separator;  // between the problem and the suggestion
  // Stays at the front of the suggestion, where TranslateSuggestion looks for it; a new row here
  // needs a matching case there.
  std::string_view python_says;
};
// Tried in order, and the first row found in the message decides where it is split. The last row
// has no separator: it serves a message that is nothing but a suggestion, and so must match at the
// very start.
constexpr std::array<Suggestion, 6> kSuggestionStarts = {{
    {". ", "Did you mean "},
    {". ", "Maybe you meant "},
    {". ", "Perhaps you forgot a comma?"},
    {", ", "perhaps you meant "},
    {"; ", "perhaps you escaped the end quote?"},
    {"", "Did you mean "},
}};

// What `text` holds between `before` at its start and `after` at its end.
std::optional<std::string_view> Framed(std::string_view text, std::string_view before,
                                       std::string_view after) {
  // The length is checked first so that `before` and `after` cannot overlap and the subtractions
  // below cannot go under zero.
  if (text.size() < before.size() + after.size() || !StartsWith(text, before) ||
      text.substr(text.size() - after.size()) != after) {
    return std::nullopt;
  }
  return text.substr(before.size(), text.size() - before.size() - after.size());
}

// Gives an empty text for wording it does not know. Explain then still uses the sentence for the
// problem alone.
std::string TranslateSuggestion(std::string_view suggestion) {
  if (suggestion == "Perhaps you forgot a comma?") {
    return "是不是少了一个英文逗号“,”？几样东西之间要用逗号隔开。";
  }
  if (suggestion == "perhaps you escaped the end quote?") {
    return "是不是结尾的引号前面有个反斜杠 \\？它让引号变成了字符串里的字。";
  }
  // Must come before the general "Did you mean " below, which would match this wording too and
  // carry its English words into the sentence.
  if (const auto code = Framed(suggestion, "Did you mean to use ", " instead?")) {
    return "你是不是想用 " + std::string(*code) + " 的写法？";
  }
  if (const auto both = Framed(suggestion, "Maybe you meant ", "?")) {
    constexpr std::string_view kInsteadOf = " instead of ";
    // "Maybe you meant '==' or ':=' instead of '='?" is cut into "'==' or ':='" and "'='". Without
    // " instead of " the whole text is the suggested code.
    const std::size_t instead = both->find(kInsteadOf);
    if (instead == both->npos) return "你是不是想写 " + std::string(*both) + "？";
    const std::string_view meant = both->substr(0, instead);
    // Only the part before " instead of " has its " or " translated; the rest is quoted unchanged.
    const std::string sentence = "你是不是想用 " + ReplaceAll(std::string(meant), " or ", " 或 ") +
                                 " 代替 " + std::string(both->substr(instead + kInsteadOf.size())) +
                                 "？";
    // Mostly a comparison written with one "=".
    if (meant.find("'=='") != meant.npos) return "比较两个值是否相等要写两个等号 ==。" + sentence;
    return sentence;
  }
  for (std::string_view start : {"Did you mean ", "perhaps you meant "}) {
    if (const auto code = Framed(suggestion, start, "?")) {
      return "你是不是想写 " + std::string(*code) + "？";
    }
  }
  return {};
}

// The sentence for the problem followed by the one for Python's suggestion.
std::string Explain(std::string_view problem, const std::string& suggestion) {
  // An f-string message is tried against its own table first. `suggestion` is already translated
  // and is handed on, so it is added once, at whichever return is reached.
  if (StartsWith(problem, kFStringPrefix)) {
    const std::string_view inside = problem.substr(kFStringPrefix.size());
    for (const Explanation& explanation : kFStringExplanations) {
      if (StartsWith(inside, explanation.python_says)) {
        return std::string(explanation.chinese) + suggestion;
      }
    }
    // "f-string: invalid syntax" has no row in the f-string table, so it comes back here as
    // "invalid syntax" and is explained like a message from plain code.
    const std::string explained = Explain(inside, suggestion);
    // The opening words are added only when something follows them, so that an unknown message
    // still gives an empty text.
    return explained.empty() ? explained : "f 字符串的 {} 里面有错。" + explained;
  }
  // Python's plain "invalid syntax" says nothing that its suggestion does not.
  if (problem == "invalid syntax" && !suggestion.empty()) return suggestion;
  return ExplainProblem(problem) + suggestion;
}

}  // namespace

// Splits the message into problem and suggestion, translates each by itself and joins them.
// "Missing parentheses in call to 'print'. Did you mean print(...)?" becomes the problem up to the
// quote and the suggestion from "Did" on.
std::string ExplainSyntaxError(std::string_view message) {
  for (const Suggestion& start : kSuggestionStarts) {
    const std::string marker = std::string(start.separator) + std::string(start.python_says);
    const std::size_t at = start.separator.empty()
                               ? (StartsWith(message, marker) ? 0 : message.npos)
                               : message.find(marker);
    if (at != message.npos) {
      // The problem loses its separator as well, so it can equal "invalid syntax" exactly, which
      // Explain tests for.
      return Explain(message.substr(0, at),
                     TranslateSuggestion(message.substr(at + start.separator.size())));
    }
  }
  // No known suggestion: the whole message is the problem.
  return Explain(message, {});
}

// Python's own message is always shown, so a message without a Chinese sentence still gives a
// tooltip, of one line instead of two.
std::string SyntaxErrorHint(const PythonSyntaxError& error) {
  std::string hint = "Python：" + error.message;
  const std::string chinese = ExplainSyntaxError(error.message);
  if (!chinese.empty()) hint += "\n" + chinese;
  return hint;
}

}  // namespace tavuno
