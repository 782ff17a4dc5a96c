#pragma once

#include <functional>

#include "widgets/control.h"

namespace tavuno {

class TButton : public TControl {
 public:
  TButton(std::string name, Bounds bounds, const std::string& caption, const FontSpec& font);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Paints the face of the button in every state but the disabled one.
  void SetFaceColor(Color color);
  void SetTextColor(Color color);
  // Emits a click as the pointer would.
  void Click();

  std::function<void()> OnClick;

 private:
  GtkWidget* Label() const;
};

}  // namespace tavuno
