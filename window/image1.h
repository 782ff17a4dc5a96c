#pragma once

#include <string_view>

namespace tavuno {

// The picture of the window (a 106 x 106, 24-bit BMP file), built in.
std::string_view Image1Bitmap();

}  // namespace tavuno
