/*
 * Checks how text is cut into lines, and how TextLines holds, loads and saves them. Splitting is
 * tested as a table for two functions, one for text set in the editor and one for text from a
 * file. The other tests go through TextLines, comparing saved files byte by byte and errors by
 * their exact wording. Loads and saves that might block run in a child process, so that they
 * cannot hang the test run.
 */
#include "base/text_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/errors.h"
#include "base/line_breaks.h"
#include "tests/support/child_outcome.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;
using testing::OutcomeInChild;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The two splits differ for LF followed by CR: "a\n\rb" has one break in the editor but two in a
// file, with an empty line between them.
struct SplitCase {
  std::string text;
  Lines editor_lines;  // set text
  Lines file_lines;    // load from file
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, CutsTextIntoLines) {
  EXPECT_EQ(SplitEditorText(GetParam().text), GetParam().editor_lines);
  EXPECT_EQ(SplitFileText(GetParam().text), GetParam().file_lines);
}

// A break at the end closes the last line and adds no empty one, so "\n" is one line and "" is
// none. The last case gives its length, 4, because it holds a NUL.
INSTANTIATE_TEST_SUITE_P(Breaks, SplitTest,
                         ::testing::Values(SplitCase{"", {}, {}}, SplitCase{"\n", {""}, {""}},
                                           SplitCase{"a", {"a"}, {"a"}},
                                           SplitCase{"a\nb\n", {"a", "b"}, {"a", "b"}},
                                           SplitCase{"a\r\n\r\nb", {"a", "", "b"}, {"a", "", "b"}},
                                           SplitCase{"a\n\rb", {"a", "b"}, {"a", "", "b"}},
                                           SplitCase{"a\rb\r", {"a", "b"}, {"a", "b"}},
                                           SplitCase{"a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
                                           SplitCase{"a\r\rb", {"a", "", "b"}, {"a", "", "b"}},
                                           SplitCase{"\r\n", {""}, {""}},
                                           SplitCase{std::string("x\xff\0y", 4),
                                                     {std::string("x\xff\0y", 4)},
                                                     {std::string("x\xff\0y", 4)}}));

TEST(TextLinesTest, GetTextEndsEveryLineWithLf) {
  TextLines lines;
  EXPECT_EQ(lines.GetText(), "");
  lines.SetText("\n");
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.GetText(), "\n");
  lines.SetText("print(1)\r\nprint(2)");
  EXPECT_EQ(lines.GetText(), "print(1)\nprint(2)\n");
}

TEST(TextLinesTest, ReadsOutsideTheLinesGiveEmptyStrings) {
  // Reading past either end is forgiven, unlike Put and Delete, which throw.
  TextLines lines(Lines{"a"});
  EXPECT_EQ(lines.Get(-1), "");
  EXPECT_EQ(lines.Get(1), "");
  EXPECT_EQ(lines.Get(0), "a");
}

TEST(TextLinesTest, PutAndDeleteCheckTheIndex) {
  TextLines lines;
  lines.Put(0, "first");  // line 0 of an empty editor appends
  EXPECT_EQ(lines.Lines(), Lines{"first"});
  lines.Put(0, "changed");
  EXPECT_EQ(lines.Lines(), Lines{"changed"});
  // The inner catch checks the message and throws again; without that the outer macro would see no
  // exception and fail.
  EXPECT_THROW(
      {
        try {
          lines.Put(1, "x");
        } catch (const AppError& e) {
          EXPECT_STREQ(e.what(), "Invalid stringlist index 1");
          throw;
        }
      },
      AppError);
  EXPECT_THROW(lines.Put(-1, "x"), AppError);
  EXPECT_THROW(lines.Delete(1), AppError);
  lines.Delete(0);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_THROW(
      {
        try {
          lines.Delete(0);
        } catch (const AppError& e) {
          EXPECT_STREQ(e.what(), "Invalid stringlist index 0");
          throw;
        }
      },
      AppError);
}

TEST(TextLinesTest, SaveWritesLfAfterEveryLineAndKeepsBytes) {
  TempDir dir;
  TextLines lines(Lines{"print(1)", "print(2)"});
  lines.SaveToFile(dir / "x.py");
  EXPECT_EQ(ReadFile(dir / "x.py"), "print(1)\nprint(2)\n");
  // Two lines of 8 characters and one LF each make 18 bytes, so neither a CR nor a byte-order mark
  // was added.
  EXPECT_EQ(ReadFile(dir / "x.py").size(), 18u);

  TextLines none;
  none.SaveToFile(dir / "x.py");  // truncates
  EXPECT_EQ(ReadFile(dir / "x.py"), "");
}

TEST(TextLinesTest, LoadThenSaveNormalisesLineEndsOnly) {
  TempDir dir;
  const std::string gb18030 = "\xb4\xf2\xd3\xa1";  // not UTF-8
  WriteFile(dir / "in", "\xef\xbb\xbfprint(1)\r\n" + gb18030 + "\rlast");
  TextLines lines;
  lines.LoadFromFile(dir / "in");
  // The byte-order mark stays part of the first line, and the bytes that are not UTF-8 pass
  // through untouched.
  EXPECT_EQ(lines.Lines(), (Lines{"\xef\xbb\xbfprint(1)", gb18030, "last"}));
  lines.SaveToFile(dir / "out");
  // The last line had no break in the input and gets one here.
  EXPECT_EQ(ReadFile(dir / "out"), "\xef\xbb\xbfprint(1)\n" + gb18030 + "\nlast\n");
}

TEST(TextLinesTest, NewFilesGetTheUmaskedDefaultMode) {
  TempDir dir;
  // Fixes the umask so that the result does not depend on who runs the tests: 0666 without 022 is
  // 0644. It belongs to the whole process and is therefore put back before anything can fail.
  mode_t old = ::umask(022);
  TextLines(Lines{"x"}).SaveToFile(dir / "f");
  ::umask(old);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(TextLinesTest, FileErrorsNameThePath) {
  TempDir dir;
  TextLines lines(Lines{"keep"});
  try {
    lines.LoadFromFile(dir / "missing");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + (dir / "missing") + "\"");
  }
  // Linux lets a folder be opened for reading, so a successful open alone does not show that there
  // is a file to load.
  EXPECT_THROW(lines.LoadFromFile(dir.path().string()), AppError);  // a folder
  // Neither failed load may touch the lines already held.
  EXPECT_EQ(lines.Lines(), Lines{"keep"});
  try {
    lines.SaveToFile(dir / "no/such/dir");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + (dir / "no/such/dir") + "\"");
  }
}

// Opening a FIFO waits for its other end, and /dev/zero never ends: each
// would freeze the window or fill the memory. They give the error at once.
TEST(TextLinesTest, OnlyRegularFilesAreReadOrWritten) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The links show that the kind of the target decides, not that of the link.
  fs::create_symlink(dir / "fifo", dir / "link to fifo");
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("/dev/null", dir / "null");
  fs::create_directory(dir / "folder");
  for (const std::string name : {"fifo", "link to fifo", "zero", "null", "folder"}) {
    const std::string path = dir / name;
    EXPECT_EQ(OutcomeInChild(
                  [&] {
                    TextLines lines;
                    lines.LoadFromFile(path);
                    return "loaded";
                  },
                  5),
              "threw: Unable to open file \"" + path + "\"");
    EXPECT_EQ(OutcomeInChild(
                  [&] {
                    TextLines(Lines{"x"}).SaveToFile(path);
                    return "saved";
                  },
                  5),
              "threw: Unable to create file \"" + path + "\"");
  }

  // A link to a regular file is read and written through.
  WriteFile(dir / "real", "old\n");
  // The relative target is looked up from the link's own folder, not from the working directory.
  fs::create_symlink("real", dir / "link");
  TextLines lines;
  lines.LoadFromFile(dir / "link");
  EXPECT_EQ(lines.Lines(), Lines{"old"});
  TextLines(Lines{"new"}).SaveToFile(dir / "link");
  // Had the save put a new file in place of the link, this would still read "old".
  EXPECT_EQ(ReadFile(dir / "real"), "new\n");
}

}  // namespace
}  // namespace tavuno
