#include "base/callback_guard.h"

#include <cstdio>
#include <exception>
#include <new>

namespace tavuno {
namespace {

CallbackErrorHandler& Handler() {
  static CallbackErrorHandler handler;
  return handler;
}

std::string WhatOfCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

void SetCallbackErrorHandler(CallbackErrorHandler handler) { Handler() = std::move(handler); }

void ReportCallbackError(const char* place) noexcept {
  try {
    const std::string what = WhatOfCurrentException();
    std::fprintf(stderr, "%s: %s\n", place, what.c_str());
    // A copy: the handler may install another while it runs.
    CallbackErrorHandler handler = Handler();
    if (handler) handler(place, what);
  } catch (...) {
    // Reporting must not become the next error that crosses into C.
    std::fprintf(stderr, "%s: the error could not be reported\n", place);
  }
}

}  // namespace tavuno
