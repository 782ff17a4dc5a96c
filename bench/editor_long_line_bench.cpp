// A program that is one 1 MB line (a list of numbers, as an AI answer may
// give), loaded into the editor and drawn, against a bare GtkSourceView
// colouring Python 3 in the editor's font, taking the same text and drawing
// it. Each side is timed to the frame that shows the change and on until it
// has settled everything it left pending, the editor's lexing too; they take
// turns, round by round, so a noisy machine slows both. The syntax check
// stays off: it starts only after a pause, in python3 beside the window, and
// would only take the CPU from whichever side runs then (bench_editor times
// it). Then a key typed into that line against the same key in the bare
// view, and the scan for Chinese punctuation on a line and one four times
// longer.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bare_source_view.h"
#include "bench/window_display.h"
#include "editor/editor_font.h"
#include "editor/model/chinese_punctuation.h"
#include "editor/syn_edit.h"
#include "tests/support/draw_now.h"
#include "tests/support/temp_dir.h"

namespace tavuno::bench {
namespace {

constexpr std::size_t kLineBytes = 1 << 20;
constexpr int kRounds = 5;

std::string OneLongLine() {
  std::string line = "x = [0";
  for (int number = 1; line.size() < kLineBytes; ++number) line += ", " + std::to_string(number);
  return line + "]\n";
}

void Settle() {
  tavuno::testing::DrawPendingNow();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_flush(gdk_display_get_default());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A top-level window the size of SynEdit1, shown only while its side runs.
struct Stage {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  ~Stage() {
    gtk_widget_destroy(window);
    Settle();
  }
  void Show() {
    gtk_widget_show_all(window);
    Settle();
  }
  void Hide() {
    gtk_widget_hide(window);
    Settle();
  }
};

GtkWidget* BareView(Stage& stage) {
  GtkWidget* view = BareSourceView();
  gtk_container_add(GTK_CONTAINER(stage.window), InScrolledEditorBox(view));
  return view;
}

// The editor with colours on and the bare view, each on a stage of its own.
struct SideBySide {
  Stage editor_stage;
  TSynEdit editor{"SynEdit1", Bounds{0, 0, 811, 491}};
  Stage bare_stage;
  GtkWidget* bare_view = BareView(bare_stage);
  GtkTextBuffer* bare_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(bare_view));

  SideBySide() {
    editor.UsePythonHighlighter();
    gtk_container_add(GTK_CONTAINER(editor_stage.window), editor.Outer());
  }
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One side's rounds: until the next frame has drawn `view` with the change,
// and until everything the change left pending is done as well.
struct Timings {
  std::vector<double> drawn;
  std::vector<double> settled;
  bool missed_a_frame = false;

  void Measure(
      GtkWidget* view, const std::function<void()>& change,
      const std::function<void()>& after_the_frame = [] {}) {
    testing::LetFrameClockRest();
    const auto start = std::chrono::steady_clock::now();
    change();
    if (!testing::DrawnInNextFrame(view)) missed_a_frame = true;
    drawn.push_back(SecondsSince(start));
    Settle();
    after_the_frame();
    settled.push_back(SecondsSince(start));
  }
};

// `drawn_ratio` is the figure: the change on the screen. `ratio`
// is the editor's settled median over the bare view's, as GTK 2's
// benchmark gave it.
void Report(benchmark::State& state, const std::string& bare_name, const Timings& editor,
            const Timings& bare) {
  state.counters["editor_ms"] = Median(editor.settled) * 1e3;
  state.counters[bare_name + "_ms"] = Median(bare.settled) * 1e3;
  state.counters["ratio"] = Median(editor.settled) / Median(bare.settled);
  state.counters["editor_drawn_ms"] = Median(editor.drawn) * 1e3;
  state.counters[bare_name + "_drawn_ms"] = Median(bare.drawn) * 1e3;
  state.counters["drawn_ratio"] = Median(editor.drawn) / Median(bare.drawn);
  if (editor.missed_a_frame || bare.missed_a_frame) {
    state.SkipWithError("a side was not drawn in the frame after its change");
  }
}

void BM_OneMegabyteLineAgainstBareTextView(benchmark::State& state) {
  const std::string text = OneLongLine();
  testing::TempDir folder;
  const std::string file = folder / "long_line.py";
  testing::WriteFile(file, text);

  SideBySide sides;
  TSynEdit& editor = sides.editor;
  GtkTextBuffer* bare_buffer = sides.bare_buffer;

  Timings editor_side;
  Timings bare_side;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      sides.editor_stage.Show();
      editor.Clear();
      Settle();
      editor_side.Measure(editor.Inner(), [&] { editor.LoadFromFile(file); });
      if (editor.LineCount() != 1) {
        state.SkipWithError("the editor did not load the line");
        return;
      }
      sides.editor_stage.Hide();

      sides.bare_stage.Show();
      gtk_text_buffer_set_text(bare_buffer, "", 0);
      Settle();
      bare_side.Measure(sides.bare_view, [&] {
        gtk_text_buffer_set_text(bare_buffer, text.data(), static_cast<gint>(text.size()));
      });
      sides.bare_stage.Hide();
    }
    state.SetIterationTime(Median(editor_side.drawn));
  }
  Report(state, "bare_set_text", editor_side, bare_side);
}

void PlaceCursorInTheMiddle(GtkTextBuffer* buffer) {
  GtkTextIter middle;
  gtk_text_buffer_get_start_iter(buffer, &middle);
  gtk_text_iter_set_line_offset(&middle, gtk_text_iter_get_chars_in_line(&middle) / 2);
  gtk_text_buffer_place_cursor(buffer, &middle);
  Settle();
}

// A letter typed in the middle of the buffer's one line, as the text view
// does for a key, and then erased again.
void TypeAtCursor(GtkTextBuffer* buffer) {
  gtk_text_buffer_begin_user_action(buffer);
  gtk_text_buffer_insert_interactive_at_cursor(buffer, "7", 1, TRUE);
  gtk_text_buffer_end_user_action(buffer);
}

void EraseBeforeCursor(GtkTextBuffer* buffer) {
  GtkTextIter caret, before;
  gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
  before = caret;
  gtk_text_iter_backward_char(&before);
  gtk_text_buffer_begin_user_action(buffer);
  gtk_text_buffer_delete_interactive(buffer, &before, &caret, TRUE);
  gtk_text_buffer_end_user_action(buffer);
  Settle();
}

// The same 1 MB line, a digit typed into its middle, in the editor against
// the bare view: drawn is the key on the screen, settled the key and its
// erasing, each with all it left pending. GTK lays the whole line out again
// for each key; the editor must add no more than a pass or two over its
// bytes.
void BM_KeyInTheOneMegabyteLineAgainstBareTextView(benchmark::State& state) {
  const std::string text = OneLongLine();
  SideBySide sides;
  TSynEdit& editor = sides.editor;
  GtkTextBuffer* bare_buffer = sides.bare_buffer;

  Timings editor_side;
  Timings bare_side;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      sides.editor_stage.Show();
      if (round == 0) editor.SetText(text);
      GtkTextBuffer* editor_buffer = editor.Buffer();
      PlaceCursorInTheMiddle(editor_buffer);
      editor_side.Measure(
          editor.Inner(), [&] { TypeAtCursor(editor_buffer); },
          [&] { EraseBeforeCursor(editor_buffer); });
      if (editor.GetText() != text) {
        state.SkipWithError("the editor did not take the key back");
        return;
      }
      sides.editor_stage.Hide();

      sides.bare_stage.Show();
      if (round == 0) {
        gtk_text_buffer_set_text(bare_buffer, text.data(), static_cast<gint>(text.size()));
      }
      PlaceCursorInTheMiddle(bare_buffer);
      bare_side.Measure(
          sides.bare_view, [&] { TypeAtCursor(bare_buffer); },
          [&] { EraseBeforeCursor(bare_buffer); });
      sides.bare_stage.Hide();
    }
    state.SetIterationTime(Median(editor_side.drawn));
  }
  Report(state, "bare", editor_side, bare_side);
}

// Chinese quotes that each close at the next opening one: the scan for
// Chinese punctuation on a line four times longer must take four times as
// long, not sixteen. Each side scans 1 MB in all, the short line 64 times
// and the long one 16 times, small enough that what it finds stays in the
// caches; the counter `per_byte_ratio` is the long side's time over the
// short side's.
void BM_ChinesePunctuationScanOfAFourfoldLine(benchmark::State& state) {
  constexpr std::size_t kShortBytes = 16 * 1024;
  std::string short_line;
  while (short_line.size() < kShortBytes) short_line += "“a";
  std::string long_line;
  while (long_line.size() < 4 * kShortBytes) long_line += "“a";
  const auto time_scans = [](const std::string& line, int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
      benchmark::DoNotOptimize(FindChinesePunctuation(line, PythonLexState::Code));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> short_seconds;
  std::vector<double> long_seconds;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      short_seconds.push_back(time_scans(short_line, 64));
      long_seconds.push_back(time_scans(long_line, 16));
    }
    state.SetIterationTime(Median(long_seconds));
  }
  state.counters["short_ms"] = Median(short_seconds) * 1e3;
  state.counters["long_ms"] = Median(long_seconds) * 1e3;
  state.counters["per_byte_ratio"] = Median(long_seconds) / Median(short_seconds);
}

}  // namespace
}  // namespace tavuno::bench

int main(int argc, char** argv) {
  tavuno::bench::RerunUnderOwnXvfbWithoutDisplay(argc, argv);
  gtk_init(&argc, &argv);
  return tavuno::bench::RunSideBySideBenchmarks(
      argc, argv,
      {{"BM_OneMegabyteLineAgainstBareTextView",
        &tavuno::bench::BM_OneMegabyteLineAgainstBareTextView},
       {"BM_KeyInTheOneMegabyteLineAgainstBareTextView",
        &tavuno::bench::BM_KeyInTheOneMegabyteLineAgainstBareTextView},
       {"BM_ChinesePunctuationScanOfAFourfoldLine",
        &tavuno::bench::BM_ChinesePunctuationScanOfAFourfoldLine}});
}
