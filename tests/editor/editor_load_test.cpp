// Whole programs arriving in the window, from the list and from the AI: each
// one must land in both editors without any complaint from GTK, whatever its
// first line and however much of it there is.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/display_text.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/support/draw_now.h"
#include "tests/support/logged_problems.h"
#include "tests/window/ai_window_fixture.h"

namespace tavuno {
namespace {

using testing::ChatServiceMode;
using testing::FakeChatService;
using testing::LoggedProblems;

// The programs that broke a load were whole files; 256 KB holds any
// exercise a pupil will meet, and keeps the run short.
constexpr std::uintmax_t kLargestModule = 256 * 1024;

// Runs whatever the window has pending, its drawing included, and no more.
void RunPending() {
  tavuno::testing::DrawPendingNow();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// What the editor's view holds, which must always be the lines it shows.
std::string ViewBufferText(const TSynEdit& editor) {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(editor.Buffer(), &start, &end);
  gchar* text = gtk_text_buffer_get_text(editor.Buffer(), &start, &end, TRUE);
  std::string shown(text);
  g_free(text);
  return shown;
}

// The standard library of the system's own python3, the one the program
// checks syntax with; not a python3 that PATH may find first.
std::filesystem::path StandardLibrary() {
  FILE* out = ::popen(
      "/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_paths()[\"stdlib\"])'", "r");
  if (!out) return {};
  char line[4096] = {};
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  ::pclose(out);
  if (!read) return {};
  std::string path(line);
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

class EditorLoadTest : public testing::AiWindowFixture {
 protected:
  void TearDown() override {
    AiWindowFixture::TearDown();
    EXPECT_EQ(problems_.Text(), "");
  }
  void LoadFromList(const std::string& name) {
    const auto& items = form().lst1->Items();
    const auto at = std::find(items.begin(), items.end(), name);
    ASSERT_NE(at, items.end()) << name;
    form().lst1->SelectAndShow(static_cast<int>(at - items.begin()));
    form().lst1->OnClick();
    RunPending();
  }
  void ExpectShownAsLoaded(const std::string& program) {
    EXPECT_EQ(form().SynEdit1->GetText(), program);
    EXPECT_EQ(form().SynEdit2->GetText(), program);
    EXPECT_EQ(ViewBufferText(*form().SynEdit1), ViewText(form().SynEdit1->Lines().Lines()));
  }

  LoggedProblems problems_;
};

// First lines whose brackets stand where the hidden reference editor's old
// text ends, or beyond it.
const std::vector<std::string> kFirstLines = {
    "n = int(input(\"x\"))",
    "n = int(input(\"请输入一个数：\"))",
    "x = abs(-3)",
    "print((1))",
    "a=[1]",
    "(",
};

TEST_F(EditorLoadTest, ProgramsFromTheListWithBracketsInTheFirstLine) {
  for (std::size_t i = 0; i < kFirstLines.size(); ++i) {
    AddExercise("program" + std::to_string(i), kFirstLines[i] + "\nprint(n)\n");
  }
  OpenWindow();
  for (std::size_t i = 0; i < kFirstLines.size(); ++i) {
    SCOPED_TRACE(kFirstLines[i]);
    LoadFromList("program" + std::to_string(i));
    ExpectShownAsLoaded(kFirstLines[i] + "\nprint(n)\n");
  }
}

TEST_F(EditorLoadTest, AiAnswersWithBracketsInTheFirstLine) {
  for (const std::string& first : kFirstLines) {
    SCOPED_TRACE(first);
    FakeChatService service(ChatServiceMode::kOpenAi, first + "\nprint(1)\n");
    UseService(service.endpoint_url());
    OpenWindow();
    form().edt1->SetText("试一试");
    form().Button9->Click();
    RunPending();
    EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
    ASSERT_GT(form().SynEdit1->LineCount(), 0);
    EXPECT_EQ(form().SynEdit1->GetLine(0), first);
    ExpectShownAsLoaded(form().SynEdit1->GetText());
    settings_.clear();
  }
}

// Whether the character at byte `index` of `line` carries a colour.
bool Coloured(const TSynEdit& editor, int line, int index) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_index(editor.Buffer(), &at, line, index);
  GSList* tags = gtk_text_iter_get_tags(&at);
  bool coloured = false;
  for (GSList* tag = tags; tag; tag = tag->next) {
    gboolean set = FALSE;
    g_object_get(tag->data, "foreground-set", &set, nullptr);
    coloured = coloured || set;
  }
  g_slist_free(tags);
  return coloured;
}

bool Bold(const TSynEdit& editor, int line, int index) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_index(editor.Buffer(), &at, line, index);
  GSList* tags = gtk_text_iter_get_tags(&at);
  bool bold = false;
  for (GSList* tag = tags; tag; tag = tag->next) {
    gboolean set = FALSE;
    gint weight = PANGO_WEIGHT_NORMAL;
    g_object_get(tag->data, "weight-set", &set, "weight", &weight, nullptr);
    bold = bold || (set && weight == PANGO_WEIGHT_BOLD);
  }
  g_slist_free(tags);
  return bold;
}

void PlaceCaret(const TSynEdit& editor, int line, int index) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_index(editor.Buffer(), &at, line, index);
  gtk_text_buffer_place_cursor(editor.Buffer(), &at);
  RunPending();
}

// "x = [0, 1, 2, ..., count - 1]", as an answer may put a long list.
std::string NumbersLine(int count) {
  std::string line = "x = [0";
  for (int number = 1; number < count; ++number) line += ", " + std::to_string(number);
  return line + "]";
}

// Colouring a line costs GTK more for each colour already on it, so a line
// this long stays plain; the lines after it still take their colours from
// where it leaves the lexer, here inside a string.
TEST_F(EditorLoadTest, ALineTooLongToColourStaysPlainAndTheNextLinesKeepTheirColours) {
  const std::string program = NumbersLine(5000) + "; s = '''opened\ninside\n'''\nprint(1)\n";
  AddExercise("long", program);
  OpenWindow();
  LoadFromList("long");
  ExpectShownAsLoaded(program);
  const TSynEdit& editor = *form().SynEdit1;
  EXPECT_FALSE(Coloured(editor, 0, 5));  // the first number
  EXPECT_TRUE(Coloured(editor, 1, 0));   // inside the string the long line opened
  EXPECT_TRUE(Coloured(editor, 2, 0));   // its closing quotes
  EXPECT_TRUE(Coloured(editor, 3, 0));   // print
  EXPECT_FALSE(Coloured(editor, 3, 5));  // the bracket
  // Nor does its bracket pair turn bold, which would lay it out again.
  PlaceCaret(editor, 0, 4);
  EXPECT_FALSE(Bold(editor, 0, 4));
  PlaceCaret(editor, 3, 5);
  EXPECT_TRUE(Bold(editor, 3, 5));
  EXPECT_TRUE(Bold(editor, 3, 7));
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/long_line_plain.png");
}

TEST_F(EditorLoadTest, AnAiAnswerThatIsOneLongListArrivesPlain) {
  const std::string line = NumbersLine(30000);
  FakeChatService service(ChatServiceMode::kJson, line + "\n");
  UseService(service.endpoint_url());
  OpenWindow();
  form().edt1->SetText("一个长列表");
  form().Button9->Click();
  RunPending();
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
  ASSERT_EQ(form().SynEdit1->LineCount(), 1);
  EXPECT_EQ(form().SynEdit1->GetLine(0), line);
  ExpectShownAsLoaded(line + "\n");
  EXPECT_FALSE(Coloured(*form().SynEdit1, 0, 5));
}

// Several hundred real programs of every shape, each loaded through the list
// and blanked with digits before the next one comes.
TEST_F(EditorLoadTest, EveryStandardLibraryModuleLoadsAndBlanks) {
  const std::filesystem::path library = StandardLibrary();
  ASSERT_TRUE(std::filesystem::is_directory(library)) << library;
  const std::filesystem::path folder = program_dir_.path() / "ruvocode";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           library, std::filesystem::directory_options::skip_permission_denied)) {
    if (entry.is_symlink() || !entry.is_regular_file() || entry.path().extension() != ".py" ||
        entry.file_size() > kLargestModule) {
      continue;
    }
    std::string name = entry.path().lexically_relative(library).string();
    std::replace(name.begin(), name.end(), '/', '.');
    std::filesystem::create_symlink(entry.path(), folder / name);
    names.push_back(std::move(name));
  }
  ASSERT_GT(names.size(), 500u);
  OpenWindow();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    LoadFromList(name);
    const std::string loaded = form().SynEdit1->GetText();
    ASSERT_EQ(form().SynEdit2->GetText(), loaded);
    form().Button4->Click();
    RunPending();
    ASSERT_EQ(ViewBufferText(*form().SynEdit1), ViewText(form().SynEdit1->Lines().Lines()));
    ASSERT_EQ(problems_.Text(), "");
  }
}

}  // namespace
}  // namespace tavuno
