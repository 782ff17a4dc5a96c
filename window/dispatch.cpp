/*
 * Turns exceptions that escape a callback into error boxes; Guarded packs a handler into a
 * function that calls Dispatch.
 */
#include "window/dispatch.h"

#include <exception>
#include <new>

namespace tavuno {

void Dispatch(MessageBoxes& boxes, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    boxes.ShowError("Out of memory");
  } catch (const std::exception& error) {
    boxes.ShowError(error.what());
  } catch (...) {
    boxes.ShowError("Unknown error");
  }
}

std::function<void()> Guarded(MessageBoxes& boxes, std::function<void()> handler) {
  // Holds boxes by reference, so boxes must outlive the returned function.
  return [&boxes, handler = std::move(handler)] { Dispatch(boxes, handler); };
}

}  // namespace tavuno
