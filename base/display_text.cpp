#include "base/display_text.h"

#include <glib.h>

#include <memory>

namespace tavuno {

// GLib's validator refuses a NUL among the bytes it is given a length for,
// as a widget's C string would end there.
bool IsDisplayable(std::string_view bytes) {
  return g_utf8_validate_len(bytes.data(), bytes.size(), nullptr);
}

std::string DisplayText(std::string_view bytes) {
  if (IsDisplayable(bytes)) return std::string(bytes);
  const std::unique_ptr<gchar, decltype(&g_free)> shown(
      g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())), &g_free);
  return shown.get();
}

std::string ViewText(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 1;
  std::string shown;
  shown.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) shown += '\n';
    shown += DisplayText(lines[i]);
  }
  return shown;
}

}  // namespace tavuno
