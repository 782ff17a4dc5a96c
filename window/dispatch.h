#pragma once

#include <functional>

#include "window/message_boxes.h"

namespace tavuno {

// Runs a handler for a toolkit callback. An error that escapes the handler
// ends it where it stood and shows the error box; nothing is thrown into the
// toolkit's C code.
void Dispatch(MessageBoxes& boxes, const std::function<void()>& handler);

// Wraps a handler so that every call goes through Dispatch.
std::function<void()> Guarded(MessageBoxes& boxes, std::function<void()> handler);

}  // namespace tavuno
