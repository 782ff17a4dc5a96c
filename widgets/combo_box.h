#pragma once

#include <string>
#include <vector>

#include "widgets/control.h"

namespace tavuno {

// A combo box with an edit field: the pupil picks an item or types any text.
class TComboBox : public TControl {
 public:
  TComboBox(std::string name, Bounds bounds, const std::vector<std::string>& items,
            const FontSpec& font);

  std::string Text() const;
  void SetText(const std::string& text);
  GtkWidget* Inner() const override;
};

}  // namespace tavuno
