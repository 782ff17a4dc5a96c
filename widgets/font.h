#pragma once

#include <string>

namespace tavuno {

// A font of the design. A negative height is the character height in pixels,
// a positive one the cell height; zero keeps the toolkit's size.
struct FontSpec {
  std::string family;
  int height = 0;
  bool bold = false;
  bool italic = false;
};

// Chinese text must take the Simplified Chinese forms of the CJK font, which
// Pango picks only when that face is named first.
inline constexpr const char* kChineseFamilies = "Noto Sans CJK SC, Sans";
inline constexpr const char* kDefaultFontName = "DejaVu Sans, Noto Sans CJK SC, Sans 10";

}  // namespace tavuno
