#include "blanks/replace_ignore_case.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tavuno {
namespace {

struct ReplaceRow {
  std::string text;
  std::string pattern;
  std::string replacement;
  std::string expected;
};

void PrintTo(const ReplaceRow& row, std::ostream* out) {
  *out << "'" << row.text << "' '" << row.pattern << "' -> '" << row.replacement << "'";
}

class ReplaceAllIgnoreCaseTable : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceAllIgnoreCaseTable, Replaces) {
  const ReplaceRow& row = GetParam();
  EXPECT_EQ(ReplaceAllIgnoreCase(row.text, row.pattern, row.replacement), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceAllIgnoreCaseTable,
    ::testing::Values(
        ReplaceRow{"Print(pr)", "p", "□", "□rint(□r)"},
        ReplaceRow{"PRINT(Print) print", "print", "#", "#(#) #"},
        ReplaceRow{"arrange = range(5)", "RANGE", "_", "ar_ = _(5)"}, ReplaceRow{"", "a", "□", ""},
        ReplaceRow{"abc", "", "□", "abc"}, ReplaceRow{"ab", "abc", "□", "ab"},
        // Leftmost and never overlapping.
        ReplaceRow{"aaa", "aa", "X", "Xa"}, ReplaceRow{"aaaaab", "aaab", "X", "aaX"},
        ReplaceRow{"abcabcabd", "abcabd", "X", "abcX"},
        // An inserted replacement is never matched again.
        ReplaceRow{"abab", "ab", "abab", "abababab"}, ReplaceRow{"aAa", "a", "aa", "aaaaaa"},
        // Only ASCII letters fold: these byte pairs also differ by 0x20.
        ReplaceRow{"@`[{", "@", "X", "X`[{"}, ReplaceRow{"@`[{", "{", "X", "@`[X"},
        ReplaceRow{"\xC1\xE1", "\xE1", "X", "\xC1X"},
        ReplaceRow{"10 1\r\n1", "1", "□", "□0 □\r\n□"},
        // Multi-byte characters and line breaks come through unchanged.
        ReplaceRow{"打印 print\n# 打印print结果\r\n", "i", "□", "打印 pr□nt\n# 打印pr□nt结果\r\n"},
        ReplaceRow{"□ x □", "□", "?", "? x ?"}, ReplaceRow{"a□b", "A□B", "-", "-"}));

// Compares byte by byte from the start at every position; obviously right
// and quadratic.
std::string LiteralReplaceAll(const std::string& text, const std::string& pattern,
                              const std::string& replacement) {
  if (pattern.empty()) return text;
  auto lower = [](char byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; };
  auto matches_at = [&](std::size_t position) {
    if (position + pattern.size() > text.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (lower(text[position + i]) != lower(pattern[i])) return false;
    }
    return true;
  };
  std::string result;
  std::size_t position = 0;
  while (position < text.size()) {
    if (matches_at(position)) {
      result += replacement;
      position += pattern.size();
    } else {
      result += text[position++];
    }
  }
  return result;
}

TEST(ReplaceAllIgnoreCaseTest, AgreesWithLiteralFormOnRandomTexts) {
  // A small alphabet makes matches, near misses and repeated prefixes common.
  const std::vector<std::string> pieces = {"a", "A", "b", "B",  "p",  "P",    "r",   "i",
                                           "n", "t", "1", "0",  " ",  "\n",   "\r",  "(",
                                           "@", "`", "□", "打", "印", "\xE1", "\xC1"};
  const std::vector<std::string> replacements = {"□", "", "ab", "A", "□□□", "\n"};
  std::mt19937 random(20240601);
  auto pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const std::size_t length = pick(round % 10 == 0 ? 400 : 40);
    for (std::size_t i = 0; i < length; ++i) text += pieces[pick(pieces.size())];

    std::string pattern;
    if (!text.empty() && pick(2) == 0) {
      const std::size_t start = pick(text.size());
      pattern = text.substr(start, 1 + pick(6));
      for (char& byte : pattern) {
        if (byte >= 'a' && byte <= 'z' && pick(2) == 0) byte = static_cast<char>(byte - 32);
      }
    } else {
      const std::size_t pattern_pieces = pick(4);
      for (std::size_t i = 0; i < pattern_pieces; ++i) pattern += pieces[pick(8)];
    }
    const std::string replacement =
        pick(4) == 0 ? pattern : replacements[pick(replacements.size())];

    ASSERT_EQ(ReplaceAllIgnoreCase(text, pattern, replacement),
              LiteralReplaceAll(text, pattern, replacement))
        << "text: " << text << "\npattern: " << pattern << "\nreplacement: " << replacement;
  }
}

// Long texts reach what short ones do not: thousands of matches, long gaps
// between them and replacements of many bytes.
TEST(ReplaceAllIgnoreCaseTest, AgreesWithLiteralFormOnLongTexts) {
  const std::vector<std::string> pieces = {"e", "E", "nt", "N", "  ", "\n", "□", "打印", "x"};
  const std::vector<std::string> patterns = {"e", "E", "□", "nt", "NtE", "ee", "x"};
  const std::vector<std::string> replacements = {"□", "", "□□□□□□□□", "□□□□□□□□□□□□", "e"};
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    // Some texts draw from few pieces, so that matches are rare and far apart.
    const std::size_t kinds = 1 + random() % pieces.size();
    std::string text;
    const std::size_t length = random() % 20000;
    while (text.size() < length) text += pieces[random() % kinds];
    for (const std::string& pattern : patterns) {
      const std::string& replacement = replacements[random() % replacements.size()];
      ASSERT_EQ(ReplaceAllIgnoreCase(text, pattern, replacement),
                LiteralReplaceAll(text, pattern, replacement))
          << "round " << round << ", pattern '" << pattern << "'";
    }
  }
}

TEST(ReplaceAllIgnoreCaseTest, NearMissesEverywhereStillFindTheMatches) {
  // Every position starts and ends like the pattern and fails late, which
  // makes checking each position costly until the scan changes its method.
  const std::string pattern = std::string(300, 'a') + "B" + std::string(300, 'a');
  std::string text(40000, 'A');
  text.replace(25000, pattern.size(), pattern);
  text.replace(3000, pattern.size(), pattern);
  EXPECT_EQ(ReplaceAllIgnoreCase(text, pattern, "□"), LiteralReplaceAll(text, pattern, "□"));
}

// Replacing the bytes one after the other, each on the result of the one
// before.
std::string ReplaceInTurn(const std::string& text, const std::string& bytes,
                          const std::string& replacement) {
  std::string result = text;
  for (const char byte : bytes) {
    result = LiteralReplaceAll(result, std::string(1, byte), replacement);
  }
  return result;
}

TEST(ReplaceEachByteIgnoreCaseTest, AgreesWithReplacingTheBytesInTurn) {
  const std::vector<std::string> pieces = {"a", "Q", "q",  "z",  "7",      "0",    "@",
                                           "`", "□", "打", "\n", "print(", "\xC1", "\xE1"};
  const std::vector<std::string> byte_sets = {"",     "q", "7",     "qq",  "0701",
                                              "aqzq", "@", "`\xE1", "Qa7", "abcdefghi"};
  std::mt19937 random(99);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t length = random() % (round % 20 == 0 ? 5000 : 200);
    while (text.size() < length) text += pieces[random() % pieces.size()];
    for (const std::string& bytes : byte_sets) {
      ASSERT_EQ(ReplaceEachByteIgnoreCase(text, bytes, "□"), ReplaceInTurn(text, bytes, "□"))
          << "text: " << text << "\nbytes: " << bytes;
    }
  }
}

// Texts of many lengths, from no match to every byte a match, with matches
// on both sides of the lengths a faster scan would cut the text at.
TEST(ReplaceAllIgnoreCaseTest, SingleBytesAgreeWithLiteralFormAtEveryEdge) {
  const std::vector<std::size_t> lengths = {0,    1,    7,    8,    9,    15,  16,  17,
                                            63,   64,   65,   71,   72,   127, 128, 200,
                                            4095, 4096, 4097, 4160, 4161, 9000};
  std::mt19937 random(31);
  for (const std::size_t length : lengths) {
    for (int round = 0; round < 8; ++round) {
      // From no match to every byte a match, and "e" and "E" in turn.
      const std::size_t density = round;
      std::string text(length, 'x');
      for (char& byte : text) {
        if (random() % 8 < density) byte = random() % 2 == 0 ? 'e' : 'E';
        if (random() % 16 == 0) byte = "\xE2\x96\xA1\n \0"[random() % 6];
      }
      // Matches on both sides of every chunk, window and block edge.
      for (const std::size_t edge : {7, 8, 63, 64, 4095, 4096}) {
        if (round % 2 == 1 && edge < length) text[edge] = round % 4 == 1 ? 'e' : 'E';
      }
      for (const std::string& pattern :
           std::vector<std::string>{"e", "E", "\xA1", std::string(1, '\0')}) {
        ASSERT_EQ(ReplaceAllIgnoreCase(text, pattern, "□"), LiteralReplaceAll(text, pattern, "□"))
            << "length " << length << ", round " << round << ", pattern '" << pattern << "'";
      }
      ASSERT_EQ(ReplaceEachByteIgnoreCase(text, "xE", "□"), ReplaceInTurn(text, "xE", "□"))
          << "length " << length << ", round " << round;
    }
  }
}

TEST(ReplaceAllIgnoreCaseTest, OtherReplacementsAndPatternsAgreeWithLiteralForm) {
  std::string text;
  std::mt19937 random(5);
  while (text.size() < 5000)
    text += std::vector<std::string>{"e", "T", "nt", "□", " "}[random() % 5];
  for (const std::string replacement : {"", "ab", "□", "□□"}) {
    for (const std::string pattern : {"e", "nt", "□"}) {
      EXPECT_EQ(ReplaceAllIgnoreCase(text, pattern, replacement),
                LiteralReplaceAll(text, pattern, replacement))
          << "pattern '" << pattern << "', replacement '" << replacement << "'";
    }
    EXPECT_EQ(ReplaceEachByteIgnoreCase(text, "te", replacement),
              ReplaceInTurn(text, "te", replacement));
  }
}

}  // namespace
}  // namespace tavuno
