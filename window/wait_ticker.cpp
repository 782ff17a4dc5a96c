/*
 * Counts a wait with two chained GLib timeouts, a one-shot that starts a repeating one, and keeps
 * the current one's id in source_ for the destructor.
 */
#include "window/wait_ticker.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

constexpr guint kFirstTickMs = 500;
constexpr guint kTickMs = 1000;

}  // namespace

WaitTicker::WaitTicker(std::function<void(int seconds)> tick, std::function<void()> ended)
    : tick_(std::move(tick)),
      ended_(std::move(ended)),
      source_(g_timeout_add(kFirstTickMs, &WaitTicker::Ticked, this)) {}

WaitTicker::~WaitTicker() {
  // A timeout left pending would call Ticked with a dangling pointer.
  if (source_) g_source_remove(source_);
  if (seconds_ > 0) RunGuarded("end of a wait ticker", [this] { ended_(); });
}

gboolean WaitTicker::Ticked(gpointer self) {
  auto* ticker = static_cast<WaitTicker*>(self);
  // Half a second rounds up to one, and every tick after adds one.
  const bool first = ticker->seconds_ == 0;
  ++ticker->seconds_;
  RunGuarded("wait ticker", [ticker] { ticker->tick_(ticker->seconds_); });
  if (!first) return G_SOURCE_CONTINUE;
  // Ticks at about 0.5, 1.5 and 2.5 seconds thus report 1, 2 and 3.
  ticker->source_ = g_timeout_add(kTickMs, &WaitTicker::Ticked, ticker);
  return G_SOURCE_REMOVE;
}

}  // namespace tavuno
