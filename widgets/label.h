#pragma once

#include <functional>
#include <optional>

#include "widgets/control.h"

namespace tavuno {

// A caption on the window. It sits in an event box so that it can take
// clicks and keep its size.
class TLabel : public TControl {
 public:
  TLabel(std::string name, Bounds bounds, const std::string& caption, const FontSpec& font,
         std::optional<Color> color = std::nullopt);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  GtkWidget* Inner() const override { return label_; }

  std::function<void()> OnClick;

 private:
  GtkWidget* label_;
};

}  // namespace tavuno
