/*
 * Checks the steps that turn the response lines of the AI service into the lines of a program.
 * Tables pin down each pass by itself: extracting and collecting fragments, unescaping, removing
 * blank lines and joining lines. Another table runs them together through ProcessResponse. Two
 * random tests then compare the same functions with the step-by-step versions from
 * literal_cleanup.h, so odd results in the tables are behaviour to be kept, and a change to a pass
 * has to agree with both.
 */
#include "ai/answer_cleanup.h"

#include <gtest/gtest.h>

#include <random>

#include "ai/fragments.h"
#include "ai/process_response.h"
#include "tests/ai/literal_cleanup.h"

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;

// A response line as the service writes it, around an escaped fragment.
std::string DataLine(const std::string& fragment) {
  // The fragment goes in as it is, so callers pass text that is already escaped: "a\\n" in the
  // source is a backslash and an n in the line.
  return "data: {\"id\":\"1\",\"choices\":[{\"delta\":{\"role\":\"assistant\",\"content\":\"" +
         fragment + "\"},\"index\":0}]}";
}

struct ExtractRow {
  std::string name, line, current, expected;
};

TEST(ExtractContentTest, Table) {
  // The text between the start marker content":" and the next end marker "},"index":0}]} is the
  // result. Without a start marker the current text comes back unchanged; with a start marker but
  // no end marker after it the result is empty. The two markers may share a quote, as in
  // content":"},"index":0}]}, which also gives an empty text.
  const std::vector<ExtractRow> rows = {
      {"both markers", DataLine("print(1)\\n"), "old", "print(1)\\n"},
      {"no start marker keeps the current text", "data: [DONE]", "data: [DONE]", "data: [DONE]"},
      {"start marker alone", "x content\":\"abc", "old", ""},
      {"end marker before the start marker", "\"},\"index\":0}]} content\":\"abc", "old", ""},
      {"end marker right at the fragment", "content\":\"\"},\"index\":0}]}", "old", ""},
      {"end marker overlapping the start marker", "content\":\"},\"index\":0}]}", "old", ""},
      {"blank after the colon is no start marker", "{\"content\": \"x\"},\"index\":0}]}", "t", "t"},
      {"first end marker counts", DataLine("a\"},\"index\":0}]}b"), "", "a"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ExtractContent(row.line, row.current), row.expected) << row.name;
  }
}

// response is the input. fragments and response_left are the two outputs: the extracted texts, and
// the response lines that remain once blank ones are deleted.
struct CollectRow {
  std::string name;
  Lines response, fragments, response_left;
};

TEST(CollectFragmentsTest, Table) {
  // The fragments begin with ''' even for an empty response. A line without markers comes through
  // as its own text, trimmed in the fragments but with its blanks kept in the response: "  error
  // one  " gives "error one". That is also how data: [DONE] reaches the unescaping step.
  const std::vector<CollectRow> rows = {
      {"empty response", {}, {"'''"}, {}},
      {"blank lines between fragments",
       {DataLine("a\\n"), "", DataLine("b"), "", "data: [DONE]"},
       {"'''", "a\\n", "b", "data: [DONE]"},
       {DataLine("a\\n"), DataLine("b"), "data: [DONE]"}},
      // The first pass leaves the second blank line; the second pass deletes
      // it and extracts the end line with an empty text.
      {"two blank lines before the end line",
       {DataLine("a\\n"), "", "", "data: [DONE]"},
       {"'''", "a\\n", "", ""},
       {DataLine("a\\n"), "data: [DONE]"}},
      {"a line without fragment after two blank lines is lost",
       {"  error one  ", "", "", "error two", "", "error three"},
       {"'''", "error one", "", "error three", ""},
       {"  error one  ", "error two", "error three"}},
      {"whitespace-only lines count as blank",
       {" \t", DataLine("x"), "\r\x01", "data: [DONE]"},
       {"'''", "x", "data: [DONE]"},
       {DataLine("x"), "data: [DONE]"}},
  };
  for (const auto& row : rows) {
    CollectedFragments collected = CollectFragments(row.response);
    EXPECT_EQ(collected.fragment_lines, row.fragments) << row.name;
    EXPECT_EQ(collected.response_lines, row.response_left) << row.name;
  }
}

TEST(UnescapeAnswerTest, Table) {
  // The order of the replacements shows in the results. Backslash-n is replaced before double
  // backslashes are looked at, and a double backslash before t becomes a single one, while four
  // backslashes in a row give two dots, one for each pair. Backquotes turn into single quotes
  // first, so ```python becomes '''python and then '''. The end line data: [DONE] becomes ''' too,
  // which closes the string opened by the first fragment.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a\\nb", "a\r\nb"},
      // The line break takes the second backslash of an escaped backslash.
      {"x = '\\\\n'", "x = '\\\r\n'"},
      {"print(\\\"hi\\\")", "print(\"hi\")"},
      {"```python", "'''"},
      {"```Python", "'''Python"},
      {"data: [DONE]", "'''"},
      {"a\\\\tb", "a\\tb"},
      {"a\\tb", "a\\tb"},
      {"\\u003cb\\u003e\\u0027", "<b>\\u0027"},
      {"\\\\\\\\", ".."},
      {"''''python", "''''"},
      {"你好`", "你好'"},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(UnescapeAnswer(text), expected) << text;
}

// Neighbouring blank lines all go here, unlike in CollectFragments, where a second blank line in a
// row can cost the line after it. Control bytes such as \x01 count as blank.
TEST(RemoveBlankLinesTest, RemovesEveryBlankLineAndKeepsOthersUntrimmed) {
  EXPECT_EQ(RemoveBlankLines({"", " ", "  a ", "\t\x01", "", "", "b"}), (Lines{"  a ", "b"}));
}

struct JoinRow {
  std::string name;
  Lines lines;
  // A view, so the characters it points at must outlive the row.
  std::string_view ends;
  Lines expected;
};

TEST(JoinContinuedLinesTest, Table) {
  // A line takes in the next one and is then finished, even if the result ends in a joining
  // character again: "a,", "b,", "c" gives "a,b," and "c". The comma belongs to the answer's set
  // but not to the program's. In UTF-8 the bytes of a character like 。 are all above 0x7F, so none
  // of them can match an ASCII end character.
  const std::vector<JoinRow> rows = {
      {"chain of three joins once", {"a,", "b,", "c"}, kAnswerContinuationEnds, {"a,b,", "c"}},
      {"comma joins in the answer", {"print(x,", "y)"}, kAnswerContinuationEnds, {"print(x,y)"}},
      {"comma does not join in the program", {"a,", "b"}, kProgramContinuationEnds, {"a,", "b"}},
      {"each end character",
       {"a.", "b", "c\\", "d", "e?", "f", "g!", "h"},
       kProgramContinuationEnds,
       {"a.b", "c\\d", "e?f", "g!h"}},
      {"last line is left alone", {"x", "y.", "z?"}, kAnswerContinuationEnds, {"x", "y.z?"}},
      {"single last line", {"end!"}, kAnswerContinuationEnds, {"end!"}},
      {"empty line joins nothing", {"", "a"}, kAnswerContinuationEnds, {"", "a"}},
      {"multibyte end is no end character", {"好。", "b"}, kAnswerContinuationEnds, {"好。", "b"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JoinContinuedLines(row.lines, row.ends), row.expected) << row.name;
  }
}

struct OrCommaRow {
  std::string name;
  Lines lines, expected;
};

TEST(JoinOrCommaLinesTest, Table) {
  // A line joins the one before it, with one blank between, if its text after the indent starts
  // with "or" in any case or with a comma. Whole words are not checked, so "order = 1" joins as
  // well. A joined line is tested again: "or b" joins the blank line to give "   or b", which now
  // starts with "or" and joins "a", leaving four blanks in between.
  const std::vector<OrCommaRow> rows = {
      {"chain keeps each line's indent",
       {"x = (a", "  or b", "  or c)"},
       {"x = (a   or b   or c)"}},
      {"only the first two bytes decide", {"if a", "order = 1"}, {"if a order = 1"}},
      {"any case", {"a", "OR b", "Or c", "oR d"}, {"a OR b Or c oR d"}},
      {"comma line", {"f(a", "  , b)"}, {"f(a   , b)"}},
      {"first line stays put", {","}, {","}},
      {"first line is never joined", {", a", "b"}, {", a", "b"}},
      {"one letter o", {"a", "o"}, {"a", "o"}},
      {"a blank line passes the start of what joined it", {"a", "  ", "or b"}, {"a    or b"}},
      {"a blank line alone stays", {"a", " "}, {"a", " "}},
      {"empty", {}, {}},
  };
  for (const auto& row : rows) EXPECT_EQ(JoinOrCommaLines(row.lines), row.expected) << row.name;
}

struct ProcessRow {
  std::string name;
  Lines response, program;
};

TEST(ProcessResponseTest, Table) {
  // The ''' at the start comes from the collected fragments and the one at the end from the end
  // line, so a response cut short has no closing quotes. In the row with the escaped backslash,
  // the line break splits the text after a backslash, and because a backslash is a joining
  // character the two halves come together again without the n.
  const std::vector<ProcessRow> rows = {
      {"fenced answer",
       {DataLine("```python\\n"), "", DataLine("print(\\\"hi\\\")\\n"), "", DataLine("```"), "",
        "data: [DONE]"},
       {"'''", "'''", "print(\"hi\")", "'''", "'''"}},
      {"comma join",
       {DataLine("x = 1\\ny = 2\\n"), "", DataLine("print(x,\\ny)"), "", "data: [DONE]"},
       {"'''", "x = 1", "y = 2", "print(x,y)", "'''"}},
      {"empty response", {}, {"'''"}},
      {"cut before the end line",
       {DataLine("```python\\n"), "", DataLine("print(1)\\n")},
       {"'''", "'''", "print(1)"}},
      {"two blank lines before the end line lose the closing fence",
       {DataLine("```python\\n"), "", DataLine("a = 1\\n"), "", "", "data: [DONE]"},
       {"'''", "'''", "a = 1"}},
      {"error text without fragments",
       {"{\"error\":{\"message\":\"bad key\"}}", ""},
       {"'''", "{\"error\":{\"message\":\"bad key\"}}"}},
      {"start marker without end marker gives nothing",
       {"data: {\"content\":\"abc", "", "data: [DONE]"},
       {"'''", "'''"}},
      {"capitalised fence keeps its word",
       {DataLine("```Python\\n"), "", "data: [DONE]"},
       {"'''", "'''Python", "'''"}},
      {"unlisted escapes stay",
       {DataLine("print(\\\"a\\tb\\u00e9\\\")\\n"), "", "data: [DONE]"},
       {"'''", "print(\"a\\tb\\u00e9\")", "'''"}},
      {"comma continues in the answer, not in the program",
       {DataLine("a,\\nb,\\nc\\n"), "", "data: [DONE]"},
       {"'''", "a,b,", "c", "'''"}},
      {"escaped backslash before n joins the lines",
       {DataLine("s = \\\"x\\\\n\\\"\\n"), "", "data: [DONE]"},
       {"'''", "s = \"x\\\"", "'''"}},
      {"whitespace-only lines go",
       {DataLine("a = 1\\n   \\n\\t\\nb = 2\\n"), "", "data: [DONE]"},
       {"'''", "a = 1", "\\t", "b = 2", "'''"}},
  };
  for (const auto& row : rows) {
    AnswerBuffers buffers = ProcessResponse(row.response);
    EXPECT_EQ(buffers.program_lines, row.program) << row.name;
    // back() needs a text that is not empty. Even the empty response meets this, because its
    // answer still holds the ''' line.
    EXPECT_EQ(buffers.answer_text.back(), '\n') << row.name;
  }
}

// Pieces that hit every rule: markers, the nine escapes and their near
// misses, end characters, "or" starts, blanks and multibyte text.
std::string RandomPiece(std::mt19937& random) {
  // Pieces also form new matches where they meet: a lone backslash followed by "\\n" puts an
  // escaped backslash before an n.
  static const std::vector<std::string> pieces = {"x",
                                                  "print(",
                                                  ")",
                                                  " ",
                                                  "  ",
                                                  "\t",
                                                  ",",
                                                  ".",
                                                  "?",
                                                  "!",
                                                  "\\",
                                                  "\\n",
                                                  "\\\\",
                                                  "\\\\n",
                                                  "\\\\t",
                                                  "\\t",
                                                  "\\\"",
                                                  "\"",
                                                  "`",
                                                  "```",
                                                  "```python",
                                                  "```Python",
                                                  "python",
                                                  "'''",
                                                  "\\u003c",
                                                  "\\u003e",
                                                  "\\u00e9",
                                                  "or",
                                                  "OR",
                                                  "Or",
                                                  "order",
                                                  "好",
                                                  "，",
                                                  "data: [DONE]",
                                                  "content\":\"",
                                                  "\"},\"index\":0}]}",
                                                  "\x01",
                                                  "\r",
                                                  "\n"};
  return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
}

std::string RandomText(std::mt19937& random, int max_pieces) {
  std::string text;
  const int count = std::uniform_int_distribution<int>(0, max_pieces)(random);
  for (int i = 0; i < count; ++i) text += RandomPiece(random);
  return text;
}

Lines RandomLines(std::mt19937& random, int max_lines) {
  // The number sets the amount of text, three pieces for each line, not the number of lines. For
  // 12 that is up to 36 pieces, and the line breaks among them decide how many lines result.
  return SplitFileText(RandomText(random, max_lines * 3));
}

std::string RandomResponseLine(std::mt19937& random) {
  // Draws 7 to 9 reach the default, so about three lines in ten are ordinary data lines. The
  // others are blank, the end line, a start marker without its end, an end marker ahead of the
  // start marker, or text with blanks around it.
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0:
      return "";
    case 1:
      return std::string(std::uniform_int_distribution<int>(1, 3)(random), ' ');
    case 2:
      return "data: [DONE]";
    case 3:
      return "data: {\"content\":\"" + RandomText(random, 4);
    case 4:
      return "\"},\"index\":0}]}" + DataLine(RandomText(random, 4));
    case 5:
      return " " + RandomText(random, 5) + " ";
    default: {
      std::string fragment = RandomText(random, 6);
      // A data line cannot hold a raw line break, as the service writes it escaped. Cases 3 to 5
      // skip this step and may contain such bytes.
      std::erase_if(fragment, [](char c) { return c == '\r' || c == '\n'; });
      return DataLine(fragment);
    }
  }
}

TEST(CleanupAgreesWithLiteralSteps, RandomResponses) {
  // The fixed seed repeats the same responses on each run with the same standard library. The
  // distributions may give other numbers under a different one.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    Lines response;
    const int count = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < count; ++i) response.push_back(RandomResponseLine(random));

    testing::LiteralOutcome literal = testing::LiteralProcessResponse(response);
    AnswerBuffers buffers = ProcessResponse(response);
    // A failing ASSERT below ends the test at the first mismatch, and this trace shows the round
    // and the response that caused it.
    SCOPED_TRACE("round " + std::to_string(round) + ": " + JoinLines(response));
    ASSERT_EQ(buffers.response_lines, literal.memo5.lines);
    ASSERT_EQ(buffers.fragment_lines, literal.memo6.lines);
    ASSERT_EQ(buffers.answer_text, literal.memo4.GetText());
    // The literal steps leave two copies of the program, and both have to match the one result.
    ASSERT_EQ(buffers.program_lines, literal.working_copy.Lines());
    ASSERT_EQ(buffers.program_lines, literal.reference_copy.Lines());
  }
}

TEST(CleanupAgreesWithLiteralSteps, EachPassOnRandomLines) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    const Lines lines = RandomLines(random, 12);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + JoinLines(lines));

    // The literal passes change their buffer in place, while the functions under test return new
    // lines. The buffer therefore has to be filled with the original lines again before each later
    // pass, or that pass would start from the previous one's result.
    testing::LiteralBuffer buffer{lines};
    testing::LiteralRemoveBlankLines(buffer);
    ASSERT_EQ(RemoveBlankLines(lines), buffer.lines);

    for (std::string_view ends : {kAnswerContinuationEnds, kProgramContinuationEnds}) {
      buffer.lines = lines;
      testing::LiteralJoinContinuedLines(buffer, std::string(ends));
      ASSERT_EQ(JoinContinuedLines(lines, ends), buffer.lines);
    }

    buffer.lines = lines;
    testing::LiteralJoinOrCommaLines(buffer);
    ASSERT_EQ(JoinOrCommaLines(lines), buffer.lines);

    // Unescaping works on a whole text and not on lines, so it gets random input of its own.
    const std::string text = RandomText(random, 20);
    ASSERT_EQ(UnescapeAnswer(text), testing::LiteralUnescape(text));
  }
}

}  // namespace
}  // namespace tavuno
