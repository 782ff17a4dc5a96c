// The window's clicks on a 1 MB exercise, each beside what GTK itself takes
// for the same text: a click on the list that loads the exercise against a
// bare GtkTextView taking the text, and the three blank clicks on the working
// copy against one set text of that text into the editor. The bare view is
// GtkSourceView colouring the same language. The sides take
// turns, round by round, so a noisy machine slows both.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bare_source_view.h"
#include "bench/window_display.h"
#include "bench/window_process.h"
#include "tests/support/draw_now.h"
#include "tests/support/temp_dir.h"
#include "window/unit1.h"

namespace tavuno::bench {
namespace {

constexpr std::size_t kExerciseBytes = 1 << 20;
const char* const kExerciseName = "大练习";

// About 20,000 lines of Python with digits, letters and many keywords.
std::string MegabyteProgram() {
  const char* const block[] = {
      "import math",
      "def step_%d(values, limit=10):",
      "    '''Sums the values up to limit, skipping the odd ones.'''",
      "    total = 0  # running sum",
      "    for index, value in enumerate(values):",
      "        if value %% 2 and index < limit or not values:",
      "            total += value * 3.5e-2 + 0x1F",
      "        elif value is None:",
      "            continue",
      "        while total > %d: total -= 1",
      "        print(f\"{index}: {value!r}\", len(values), [1, 2, (3, 4)])",
      "    return total if total else False",
      "",
  };
  std::string text;
  for (int line = 0; text.size() < kExerciseBytes; ++line) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, block[line % 13], line);
    text += buffer;
    text += '\n';
  }
  return text;
}

// Lets the toolkit handle everything pending, the editor's idle lexing too.
void Settle() {
  gdk_display_flush(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_flush(gdk_display_get_default());
}

gboolean MarkReached(gpointer reached) {
  *static_cast<bool*>(reached) = true;
  return FALSE;
}

// Handles everything more urgent than ordinary idle work: events, frames
// and the text view's layout of all the new lines. The editor's lexing waits
// at a lower priority and is left for later, as the event loop would.
void SettlePending() {
  bool reached = false;
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, MarkReached, &reached, nullptr);
  while (!reached) g_main_context_iteration(nullptr, TRUE);
  gdk_display_flush(gdk_display_get_default());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One measured side: how long until its action returns, until the next
// frame has drawn `view` with the change, and until the text view has laid
// out all the lines as well.
struct Timings {
  std::vector<double> returned;
  std::vector<double> drawn;
  std::vector<double> settled;
  bool missed_a_frame = false;

  void Measure(GtkWidget* view, const std::function<void()>& action) {
    testing::LetFrameClockRest();
    const auto start = std::chrono::steady_clock::now();
    action();
    returned.push_back(SecondsSince(start));
    if (!testing::DrawnInNextFrame(view)) missed_a_frame = true;
    drawn.push_back(SecondsSince(start));
    SettlePending();
    settled.push_back(SecondsSince(start));
  }
};

// `ratio` compares the returns, `drawn_ratio` the next frames, as the
// issue's limits mean; `settled_ratio` compares what GTK 2's benchmark
// called drawn, the text view's layout of every line included.
void Report(benchmark::State& state, const std::string& name, const Timings& subject,
            const std::string& base_name, const Timings& base) {
  state.counters[name + "_ms"] = Median(subject.returned) * 1e3;
  state.counters[base_name + "_ms"] = Median(base.returned) * 1e3;
  state.counters["ratio"] = Median(subject.returned) / Median(base.returned);
  state.counters[name + "_drawn_ms"] = Median(subject.drawn) * 1e3;
  state.counters[base_name + "_drawn_ms"] = Median(base.drawn) * 1e3;
  state.counters["drawn_ratio"] = Median(subject.drawn) / Median(base.drawn);
  state.counters[name + "_settled_ms"] = Median(subject.settled) * 1e3;
  state.counters[base_name + "_settled_ms"] = Median(base.settled) * 1e3;
  state.counters["settled_ratio"] = Median(subject.settled) / Median(base.settled);
  if (subject.missed_a_frame || base.missed_a_frame) {
    state.SkipWithError("a side was not drawn in the frame after its change");
  }
}

// The trainer's window with the 1 MB exercise in its library, started from
// its program folder as the program is.
struct WindowStage {
  explicit WindowStage(const std::string& text, std::unique_ptr<RandomSource> random = nullptr) {
    std::filesystem::create_directory(folder.path() / "ruvocode");
    testing::WriteFile(folder / (std::string("ruvocode/") + kExerciseName), text);
    cwd = std::make_unique<testing::ScopedCurrentDir>(folder.path());
    FormServices services = FormServices::Defaults();
    services.program_folder = folder.path().string() + "/";
    if (random) services.random = std::move(random);
    form = std::make_unique<TForm1>(std::move(services));
    form->Boxes().AnswerUnscriptedWith(ModalResult::mrCancel);
    Show();
  }
  ~WindowStage() {
    form.reset();
    Settle();
  }
  void Show() {
    gtk_widget_show(GTK_WIDGET(form->Window()));
    form->Show();
    Settle();
  }
  void Hide() {
    gtk_widget_hide(GTK_WIDGET(form->Window()));
    Settle();
  }

  testing::TempDir folder;
  std::unique_ptr<testing::ScopedCurrentDir> cwd;
  std::unique_ptr<TForm1> form;
};

// A bare GtkSourceView the size of the trainer's editor, in the same font.
struct BareViewStage {
  BareViewStage() {
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), InScrolledEditorBox(view));
  }
  ~BareViewStage() {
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
  void SetText(const std::string& text) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.data(),
                             static_cast<gint>(text.size()));
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = BareSourceView();
};

// A click on the list that loads the 1 MB exercise into the empty editors,
// against a bare view taking the same text into an empty buffer. Selecting
// the item is not timed; each window is shown alone while it is measured.
void BM_LoadClickAgainstBareTextView(benchmark::State& state) {
  const std::string text = MegabyteProgram();
  WindowStage window(text);
  BareViewStage bare;
  bare.Hide();
  TForm1& form = *window.form;
  Timings click;
  Timings set_text;
  for (auto _ : state) {
    for (int round = 0; round < 12; ++round) {
      window.Show();
      form.SynEdit1->Clear();
      form.SynEdit2->Clear();
      form.lst1->SelectAndShow(0);
      Settle();
      click.Measure(form.SynEdit1->Inner(), [&] { form.lst1Click(); });
      if (form.SynEdit1->LineCount() < 20000) {
        state.SkipWithError("the click did not load the exercise");
        return;
      }
      window.Hide();

      bare.Show();
      bare.SetText("");
      Settle();
      set_text.Measure(bare.view, [&] { bare.SetText(text); });
      bare.Hide();
    }
    state.SetIterationTime(Median(click.returned));
  }
  Report(state, "click", click, "bare_set_text", set_text);
}

std::uint32_t FixedClock() { return 1700000000u; }

// Each blank click on the 1 MB working copy against one set text of the same
// text into the editor. The working copy is put back before every click and
// every set text, untimed; the fixed clock makes every click blank the same
// places.
void BlankClickAgainstSetText(benchmark::State& state, void (TForm1::*click)()) {
  const std::string text = MegabyteProgram();
  WindowStage window(text, std::make_unique<ClockRandomSource>(
                               FixedClock, std::make_unique<MersenneTwisterGenerator>()));
  TForm1& form = *window.form;
  Timings blank;
  Timings set_text;
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round) {
      form.SynEdit1->SetText(text);
      Settle();
      blank.Measure(form.SynEdit1->Inner(), [&] { (form.*click)(); });
      if (form.SynEdit1->GetText() == text) {
        state.SkipWithError("the click blanked nothing");
        return;
      }
      form.SynEdit1->SetText(text);
      Settle();
      set_text.Measure(form.SynEdit1->Inner(), [&] { form.SynEdit1->SetText(text); });
    }
    state.SetIterationTime(Median(blank.returned));
  }
  Report(state, "blank_click", blank, "set_text", set_text);
}

void BM_DigitBlanksAgainstSetText(benchmark::State& state) {
  BlankClickAgainstSetText(state, &TForm1::Button4Click);
}
void BM_LetterBlanksAgainstSetText(benchmark::State& state) {
  BlankClickAgainstSetText(state, &TForm1::Button5Click);
}
void BM_KeywordBlanksAgainstSetText(benchmark::State& state) {
  BlankClickAgainstSetText(state, &TForm1::Button6Click);
}

}  // namespace
}  // namespace tavuno::bench

int main(int argc, char** argv) {
  tavuno::bench::RerunUnderOwnXvfbWithoutDisplay(argc, argv);
  gtk_init(&argc, &argv);
  return tavuno::bench::RunSideBySideBenchmarks(
      argc, argv,
      {{"BM_LoadClickAgainstBareTextView", &tavuno::bench::BM_LoadClickAgainstBareTextView},
       {"BM_DigitBlanksAgainstSetText", &tavuno::bench::BM_DigitBlanksAgainstSetText},
       {"BM_LetterBlanksAgainstSetText", &tavuno::bench::BM_LetterBlanksAgainstSetText},
       {"BM_KeywordBlanksAgainstSetText", &tavuno::bench::BM_KeywordBlanksAgainstSetText}});
}
