// Hover sentences: each button says what it does before a pupil tries it.
#include "window/design_texts.h"
#include "window/unit1.h"

namespace tavuno {

void TForm1::AttachHints() {
  TControl* const described[] = {Button1.get(),  Button2.get(),  Button3.get(), Button4.get(),
                                 Button5.get(),  Button6.get(),  Button7.get(), Button9.get(),
                                 Button10.get(), ComboBox1.get()};
  for (const ControlHint& hint : kControlHints) {
    for (TControl* control : described) {
      if (control->Name() == hint.control) control->SetHint(std::string(hint.text));
    }
  }
}

}  // namespace tavuno
