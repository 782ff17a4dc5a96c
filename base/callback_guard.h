#pragma once

#include <functional>
#include <string>

namespace tavuno {

// What becomes of an error that reached a main-loop callback (a timer, an
// idle, a child or file watch, a signal handler): the window installs one
// that tells the pupil and ends the wait in progress. `place` names the
// callback.
using CallbackErrorHandler = std::function<void(const std::string& place, const std::string& what)>;

// Replaces the handler; an empty one only logs.
void SetCallbackErrorHandler(CallbackErrorHandler handler);

// For the exception being handled: writes "place: what" to standard error
// and hands both to the handler. Never throws.
void ReportCallbackError(const char* place) noexcept;

// Runs `callback` for GLib or GTK: an exception must never unwind into their
// C frames, which would leave a nested main loop and the wait on it broken.
template <typename Callback>
void RunGuarded(const char* place, Callback&& callback) noexcept {
  try {
    callback();
  } catch (...) {
    ReportCallbackError(place);
  }
}

// The same for a callback with an answer; `fallback` is returned after an
// error.
template <typename Result, typename Callback>
Result RunGuarded(const char* place, Result fallback, Callback&& callback) noexcept {
  try {
    return callback();
  } catch (...) {
    ReportCallbackError(place);
    return fallback;
  }
}

}  // namespace tavuno
