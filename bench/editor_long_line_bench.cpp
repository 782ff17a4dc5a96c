// A program that is one 1 MB line (a list of numbers, as an AI answer may
// give), loaded into the editor and drawn, against a bare GtkTextView in the
// editor's font taking the same text and drawing it. Both sides settle
// everything they left pending, the editor's lexing too; they take turns,
// round by round, so a noisy machine slows both. The counter `ratio` is the
// editor's median over the bare view's. The syntax check stays off: it
// starts only after a pause, in python3 beside the window, and would only
// take the CPU from whichever side runs then (bench_editor times it).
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

#include "app/editor/editor_font.h"
#include "app/editor/syn_edit.h"
#include "bench/window_display.h"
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
  gdk_window_process_all_updates();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_flush();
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
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(scrolled, 811, 491);
  GtkWidget* view = gtk_text_view_new();
  PangoFontDescription* font =
      MakeFontDescription(FontSpec{"DejaVu Sans Mono, Noto Sans CJK SC", 16});
  gtk_widget_modify_font(view, font);
  pango_font_description_free(font);
  KeepTextAliased(GTK_TEXT_VIEW(view));
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(stage.window), scrolled);
  return view;
}

double SecondsToSettle(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  Settle();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OneMegabyteLineAgainstBareTextView(benchmark::State& state) {
  const std::string text = OneLongLine();
  testing::TempDir folder;
  const std::string file = folder / "long_line.py";
  testing::WriteFile(file, text);

  Stage editor_stage;
  TSynEdit editor("SynEdit1", Bounds{0, 0, 811, 491});
  editor.UsePythonHighlighter();
  gtk_container_add(GTK_CONTAINER(editor_stage.window), editor.Outer());
  Stage bare_stage;
  GtkWidget* bare = BareView(bare_stage);
  GtkTextBuffer* bare_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(bare));

  std::vector<double> editor_seconds;
  std::vector<double> bare_seconds;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      editor_stage.Show();
      editor.Clear();
      Settle();
      editor_seconds.push_back(SecondsToSettle([&] { editor.LoadFromFile(file); }));
      if (editor.LineCount() != 1) {
        state.SkipWithError("the editor did not load the line");
        return;
      }
      editor_stage.Hide();

      bare_stage.Show();
      gtk_text_buffer_set_text(bare_buffer, "", 0);
      Settle();
      bare_seconds.push_back(SecondsToSettle([&] {
        gtk_text_buffer_set_text(bare_buffer, text.data(), static_cast<gint>(text.size()));
      }));
      bare_stage.Hide();
    }
    state.SetIterationTime(Median(editor_seconds));
  }
  state.counters["editor_ms"] = Median(editor_seconds) * 1e3;
  state.counters["bare_set_text_ms"] = Median(bare_seconds) * 1e3;
  state.counters["ratio"] = Median(editor_seconds) / Median(bare_seconds);
}

}  // namespace
}  // namespace tavuno::bench

int main(int argc, char** argv) {
  tavuno::bench::RerunUnderOwnXvfbWithoutDisplay(argc, argv);
  gtk_init(&argc, &argv);
  return tavuno::bench::RunSideBySideBenchmarks(
      argc, argv,
      {{"BM_OneMegabyteLineAgainstBareTextView",
        &tavuno::bench::BM_OneMegabyteLineAgainstBareTextView}});
}
