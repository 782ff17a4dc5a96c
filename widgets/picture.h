#pragma once

#include <string_view>

#include "widgets/control.h"

namespace tavuno {

// A fixed picture that takes the size of its image.
class TImage : public TControl {
 public:
  TImage(std::string name, Bounds bounds, std::string_view image_file_bytes,
         const std::string& description);

  int PictureWidth() const { return picture_width_; }
  int PictureHeight() const { return picture_height_; }

 private:
  int picture_width_ = 0;
  int picture_height_ = 0;
};

}  // namespace tavuno
