// The editor against a bare GtkTextView showing the same 20,000-line Python
// file: loading it and drawing the first screen, and a key typed into the
// middle of it and drawn. Then the checks while typing: a key in blanked
// work with every check on against the same key with them off, and the
// longest the main loop stays busy while python3 checks the whole file.
// Runs under an Xvfb of its own when no display is set.
#include <benchmark/benchmark.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "editor/syn_edit.h"
#include "tests/support/draw_now.h"

namespace tavuno {
namespace {

constexpr int kLines = 20000;

std::string SampleProgram() {
  const char* const block[] = {
      "def step_%d(values, limit=10):",
      "    '''Sums the values up to limit, skipping the odd ones.'''",
      "    total = 0  # running sum",
      "    for index, value in enumerate(values):",
      "        if value % 2 and index < limit:",
      "            total += value * 3.5e-2 + 0x1F",
      "        print(f\"{index}: {value!r}\", len(values), [1, 2, (3, 4)])",
      "    return total",
      "",
      "",
  };
  std::string text;
  for (int line = 0; line < kLines; ++line) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, block[line % 10], line);
    text += buffer;
    text += '\n';
  }
  return text;
}

const std::string& SampleFile() {
  static const std::string path = [] {
    std::string file = "/tmp/tavuno_bench_editor_" + std::to_string(::getpid()) + ".py";
    FILE* out = std::fopen(file.c_str(), "wb");
    std::string text = SampleProgram();
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return file;
  }();
  return path;
}

void Pump() {
  tavuno::testing::DrawPendingNow();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  tavuno::testing::DrawPendingNow();
}

// A top-level window holding a text view the size of SynEdit1.
struct Stage {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  ~Stage() { gtk_widget_destroy(window); }
  void Show() {
    gtk_widget_show_all(window);
    Pump();
  }
};

GtkWidget* BareView(Stage& stage) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(scrolled, 811, 491);
  GtkWidget* view = gtk_text_view_new();
  StyleWidgetFont(view, "DejaVu Sans Mono 10");
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(stage.window), scrolled);
  stage.Show();
  return view;
}

std::unique_ptr<TSynEdit> Editor(Stage& stage) {
  auto editor = std::make_unique<TSynEdit>("SynEdit1", Bounds{0, 0, 811, 491});
  editor->UsePythonHighlighter();
  gtk_container_add(GTK_CONTAINER(stage.window), editor->Outer());
  stage.Show();
  return editor;
}

void DrawNow(GtkWidget* view) {
  gtk_widget_queue_draw(view);
  tavuno::testing::DrawPendingNow();
}

void BM_LoadAndDrawBare(benchmark::State& state) {
  Stage stage;
  GtkWidget* view = BareView(stage);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  for (auto _ : state) {
    std::string text;
    ReadWholeFile(SampleFile(), text);
    gtk_text_buffer_set_text(buffer, text.data(), static_cast<gint>(text.size()));
    DrawNow(view);
  }
}

void BM_LoadAndDrawEditor(benchmark::State& state) {
  Stage stage;
  auto editor = Editor(stage);
  for (auto _ : state) {
    editor->LoadFromFile(SampleFile());
    DrawNow(editor->Inner());
  }
}

void SendKey(GtkWidget* view, guint keyval) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                    &keys, &count);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window =
      GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_widget_get_toplevel(view))));
  event->key.keyval = keyval;
  event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
  event->key.time = GDK_CURRENT_TIME;
  // A key without a keyboard makes GDK warn on every key, which would time
  // the warning.
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  g_free(keys);
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

// Types a letter and erases it again in the middle of the file, each drawn.
void TypeInTheMiddle(benchmark::State& state, GtkWidget* view, int line = kLines / 2 + 2) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter middle;
  gtk_text_buffer_get_iter_at_line_offset(buffer, &middle, line, 10);
  gtk_text_buffer_place_cursor(buffer, &middle);
  gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(buffer), 0, TRUE, 0,
                               0.5);
  gtk_widget_grab_focus(view);
  for (int i = 0; i < 50; ++i) Pump();
  for (auto _ : state) {
    SendKey(view, GDK_KEY_x);
    Pump();
    SendKey(view, GDK_KEY_BackSpace);
    Pump();
  }
}

void BM_TypeBare(benchmark::State& state) {
  Stage stage;
  GtkWidget* view = BareView(stage);
  std::string text;
  ReadWholeFile(SampleFile(), text);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.data(),
                           static_cast<gint>(text.size()));
  TypeInTheMiddle(state, view);
}

void BM_TypeEditor(benchmark::State& state) {
  Stage stage;
  auto editor = Editor(stage);
  editor->LoadFromFile(SampleFile());
  TypeInTheMiddle(state, editor->Inner());
}

// The sample with its digits 0, 1 and 2 blanked, as the blank buttons leave
// it: most lines hold blanks.
std::string BlankedSample() {
  std::string blanked;
  for (char c : SampleProgram()) {
    if (c >= '0' && c <= '2') {
      blanked += "\xE2\x96\xA1";
    } else {
      blanked += c;
    }
  }
  return blanked;
}

// A line of the middle that holds blanks: "total += value * 3.5e-2 + 0x1F".
constexpr int kBlankedLine = kLines / 2 + 5;

// Puts the caret in a line of the middle that holds blanks and lets the
// editor settle.
void PlaceInBlankedLine(TSynEdit& editor) {
  GtkTextBuffer* buffer = editor.Buffer();
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_offset(buffer, &at, kBlankedLine, 10);
  gtk_text_buffer_place_cursor(buffer, &at);
  gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(editor.Inner()), gtk_text_buffer_get_insert(buffer), 0,
                               TRUE, 0, 0.5);
  for (int i = 0; i < 50; ++i) Pump();
}

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer count) {
  ++*static_cast<int*>(count);
  return FALSE;
}

// A letter typed and erased, until the main loop is idle again; in seconds.
double TimeKey(GtkWidget* view) {
  gtk_widget_grab_focus(view);
  const auto start = std::chrono::steady_clock::now();
  SendKey(view, GDK_KEY_x);
  Pump();
  SendKey(view, GDK_KEY_BackSpace);
  Pump();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same key in the same blanked work, in two editors side by side: one
// with every check on (blanks checked, punctuation underlined, syntax
// checked after the pause), one with them off. The keys alternate, so that
// the machine's load weighs on both alike; the counter is on / off.
void BM_KeyWithChecksOnAgainstOff(benchmark::State& state) {
  Stage off_stage;
  gtk_window_move(GTK_WINDOW(off_stage.window), 0, 0);
  auto off = Editor(off_stage);
  off->SetText(BlankedSample());
  PlaceInBlankedLine(*off);
  Stage on_stage;
  // Below the other, so that neither hides the other's drawing.
  gtk_window_move(GTK_WINDOW(on_stage.window), 0, 500);
  auto on = Editor(on_stage);
  on->CheckPythonWhileTyping();
  TextLines reference;
  reference.SetText(SampleProgram());
  on->SetText(BlankedSample());
  on->StartBlankCheck(reference.Lines());
  PlaceInBlankedLine(*on);
  // Each key must have been drawn, or the figure would time no drawing.
  int on_draws = 0;
  int off_draws = 0;
  g_signal_connect(on->Inner(), "draw", G_CALLBACK(CountDraw), &on_draws);
  g_signal_connect(off->Inner(), "draw", G_CALLBACK(CountDraw), &off_draws);
  double on_seconds = 0;
  double off_seconds = 0;
  for (auto _ : state) {
    off_seconds += TimeKey(off->Inner());
    on_seconds += TimeKey(on->Inner());
  }
  const auto keys = 2.0 * static_cast<double>(state.iterations());
  state.counters["on_draws_per_key"] = on_draws / keys;
  state.counters["off_draws_per_key"] = off_draws / keys;
  state.counters["off_us"] = off_seconds / static_cast<double>(state.iterations()) * 1e6;
  state.counters["on_us"] = on_seconds / static_cast<double>(state.iterations()) * 1e6;
  state.counters["on_to_off"] = on_seconds / off_seconds;
  state.counters["blanks_checked"] = on->BlankCheckActive() ? 1 : 0;
}

// The main loop's busy stretches: the time from each return of its poll to
// the next call of it.
struct BusyClock {
  static inline std::chrono::steady_clock::time_point woke = std::chrono::steady_clock::now();
  static inline std::chrono::steady_clock::duration longest{};
  static gint Poll(GPollFD* fds, guint count, gint timeout) {
    longest = std::max(longest, std::chrono::steady_clock::now() - woke);
    const gint ready = g_poll(fds, count, timeout);
    woke = std::chrono::steady_clock::now();
    return ready;
  }
};

// An edit, then the main loop runs as the window's would until python3 has
// checked all 20,000 lines; the counter gives the longest busy stretch.
void BM_SyntaxCheckLongestBusyStretch(benchmark::State& state) {
  Stage stage;
  auto editor = Editor(stage);
  editor->CheckPythonWhileTyping();
  editor->LoadFromFile(SampleFile());
  for (int i = 0; i < 50; ++i) Pump();
  GtkTextBuffer* buffer = editor->Buffer();
  GMainContext* context = g_main_context_default();
  GPollFunc old_poll = g_main_context_get_poll_func(context);
  g_main_context_set_poll_func(context, &BusyClock::Poll);
  std::chrono::steady_clock::duration longest{};
  int checked = 0;
  for (auto _ : state) {
    // An error at the end of the file, made and mended in turn.
    const bool make_error = checked % 2 == 0;
    GtkTextIter end, before_end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    before_end = end;
    gtk_text_iter_backward_char(&before_end);
    gtk_text_buffer_begin_user_action(buffer);
    if (make_error) {
      gtk_text_buffer_insert(buffer, &end, "(", 1);
    } else {
      gtk_text_buffer_delete(buffer, &before_end, &end);
    }
    gtk_text_buffer_end_user_action(buffer);
    // The pause, then the check, on the main loop.
    BusyClock::longest = {};
    BusyClock::woke = std::chrono::steady_clock::now();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A check given up on a loaded machine leaves nothing to wait for; this
    // wakes the loop so that the wait still ends.
    bool woken = false;
    const guint wake = g_timeout_add(
        10'000,
        +[](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &woken);
    g_main_context_iteration(context, FALSE);
    while (std::chrono::steady_clock::now() < give_up) {
      g_main_context_iteration(context, TRUE);
      if (!editor->SyntaxChecking() && editor->SyntaxErrorShown().has_value() == make_error) break;
    }
    if (!woken) g_source_remove(wake);
    longest = std::max(longest, BusyClock::longest);
    ++checked;
  }
  g_main_context_set_poll_func(context, old_poll);
  state.counters["longest_busy_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}

BENCHMARK(BM_LoadAndDrawBare)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadAndDrawEditor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TypeBare)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TypeEditor)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_KeyWithChecksOnAgainstOff)->Iterations(3000);
BENCHMARK(BM_SyntaxCheckLongestBusyStretch)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
}  // namespace tavuno

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::vector<char*> command = {const_cast<char*>(TAVUNO_SOURCE_DIR "/tests/support/with-xvfb"),
                                  const_cast<char*>("/proc/self/exe")};
    std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
    char resolved[4096];
    ssize_t length = ::readlink(self.c_str(), resolved, sizeof resolved - 1);
    if (length > 0) {
      resolved[length] = '\0';
      command[1] = resolved;
    }
    for (int i = 1; i < argc; ++i) command.push_back(argv[i]);
    command.push_back(nullptr);
    ::execv(command[0], command.data());
    return 1;
  }
  gtk_init(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(tavuno::SampleFile().c_str());
  return 0;
}
