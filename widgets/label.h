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
  // From now on the label is as wide as its caption, from its left edge
  // on, as an auto-size label of the design is; its height stays.
  void SizeToCaption();
  GtkWidget* Inner() const override { return label_; }

  std::function<void()> OnClick;

 private:
  void FitCaption();

  GtkWidget* label_;
  bool sized_to_caption_ = false;
};

}  // namespace tavuno
