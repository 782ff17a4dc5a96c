// What the window costs while it waits for a service that never answers,
// beside the same window left idle for as long: both as CPU time of this
// process per second of waiting. Waiting must be no busy loop.
#include <benchmark/benchmark.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "bench/window_display.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/support/temp_dir.h"
#include "window/unit1.h"

namespace tavuno::bench {
namespace {

constexpr auto kWait = std::chrono::seconds(5);

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A fresh window in a folder of its own, its AI settings pointing at `url`.
struct WaitingWindow {
  explicit WaitingWindow(const std::string& url)
      : cwd(dir.path()),
        endpoint("TAVUNO_AI_ENDPOINT_URL", url),
        key("TAVUNO_AI_API_KEY", "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST"),
        no_proxy("no_proxy", "*") {
    std::filesystem::create_directory(dir.path() / "ruvocode");
    FormServices services = FormServices::Defaults();
    services.program_folder = dir.path().string() + "/";
    form = std::make_unique<TForm1>(std::move(services));
    form->Boxes().AnswerUnscriptedWith(ModalResult::mrCancel);
    form->Show();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  testing::TempDir dir;
  testing::ScopedCurrentDir cwd;
  testing::ScopedEnv endpoint;
  testing::ScopedEnv key;
  testing::ScopedEnv no_proxy;
  std::unique_ptr<TForm1> form;
};

// CPU seconds per second while `wait` runs the main loop for kWait.
template <typename Wait>
double CpuShare(Wait wait) {
  const double cpu_before = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  wait();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  return (ProcessCpuSeconds() - cpu_before) / wall.count();
}

gboolean QuitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return FALSE;
}

// Escape, as the pupil would press it, which cancels the request.
gboolean PressEscape(gpointer window) {
  GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
  key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  key->key.keyval = GDK_KEY_Escape;
  // A key without a keyboard makes GDK warn.
  gdk_event_set_device(
      key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(key);
  gdk_event_free(key);
  return FALSE;
}

void SilentRequestAgainstIdleWindow(benchmark::State& state) {
  testing::FakeChatService service(testing::ChatServiceMode::kSilent);
  WaitingWindow window(service.endpoint_url());
  const auto wait_ms = static_cast<guint>(std::chrono::milliseconds(kWait).count());
  double waiting = 0;
  double idle = 0;
  for (auto _ : state) {
    waiting = CpuShare([&] {
      g_timeout_add(wait_ms, &PressEscape, window.form->Window());
      window.form->Button9Click();
    });
    idle = CpuShare([&] {
      GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
      g_timeout_add(wait_ms, &QuitLoop, loop);
      g_main_loop_run(loop);
      g_main_loop_unref(loop);
    });
    state.SetIterationTime(1);
  }
  state.counters["waiting_cpu_percent"] = 100 * waiting;
  state.counters["idle_cpu_percent"] = 100 * idle;
}

}  // namespace
}  // namespace tavuno::bench

int main(int argc, char** argv) {
  tavuno::bench::RerunUnderOwnXvfbWithoutDisplay(argc, argv);
  gtk_init(&argc, &argv);
  return tavuno::bench::RunSideBySideBenchmarks(
      argc, argv,
      {{"WaitForSilentService_AgainstIdleWindow", tavuno::bench::SilentRequestAgainstIdleWindow}});
}
