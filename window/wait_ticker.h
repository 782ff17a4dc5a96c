#pragma once

#include <glib.h>

#include <functional>

namespace tavuno {

// For as long as it lives, tells how many whole seconds (rounded) a wait
// has lasted: first half a second in, then once a second; `ended` hears when
// it goes after a tick. A wait that ends sooner is not worth a word, so it
// hears nothing.
class WaitTicker {
 public:
  WaitTicker(std::function<void(int seconds)> tick, std::function<void()> ended);
  ~WaitTicker();
  WaitTicker(const WaitTicker&) = delete;
  WaitTicker& operator=(const WaitTicker&) = delete;

 private:
  static gboolean Ticked(gpointer self);

  std::function<void(int seconds)> tick_;
  std::function<void()> ended_;
  guint source_ = 0;
  int seconds_ = 0;
};

}  // namespace tavuno
