#pragma once

#include <cstdint>

namespace tavuno {

// The named colours of the window design, as 0xRRGGBB.
struct Color {
  std::uint32_t rgb;
};

inline constexpr Color clBlue{0x0000FF};
inline constexpr Color clYellow{0xFFFF00};
inline constexpr Color clGreen{0x008000};
inline constexpr Color clMaroon{0x800000};
inline constexpr Color clGray{0x808080};
inline constexpr Color clWhite{0xFFFFFF};
inline constexpr Color clBtnFace{0xEDECEB};
// The title-bar blue of the active window in the desktop theme we mimic.
inline constexpr Color clActiveCaption{0x3C6EB4};

}  // namespace tavuno
