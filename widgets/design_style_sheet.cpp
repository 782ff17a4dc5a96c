#include "widgets/widget_style.h"

namespace tavuno {

// The classic bevelled look the design was drawn in: flat grey faces, one
// pixel of light above and left, dark below and right, square corners, and
// no padding or minimum size that would push a control past its rectangle.
const std::string& DesignStyleSheet() {
  static const std::string sheet = R"css(
* {
  -gtk-outline-radius: 0;
  outline-width: 1px;
  outline-offset: -3px;
  outline-style: dashed;
  outline-color: #000000;
  text-shadow: none;
  -gtk-icon-shadow: none;
}
window, layout, dialog, messagedialog, .background {
  background-color: #dcdad5;
  background-image: none;
  color: #000000;
}
label { color: #000000; }
label:disabled { color: #9e9a91; text-shadow: 1px 1px #ffffff; }
label selection { background-color: #4b6983; color: #ffffff; }
button {
  min-height: 0;
  min-width: 0;
  padding: 0 2px;
  border-radius: 0;
  border-style: solid;
  border-width: 1px;
  border-color: #ffffff #000000 #000000 #ffffff;
  background-color: #dcdad5;
  background-image: none;
  box-shadow: inset -1px -1px #9e9a91;
  color: #000000;
  transition: none;
}
button:hover { background-color: #eeebe7; }
button:active, button:checked {
  background-color: #c4c2bd;
  border-color: #000000 #ffffff #ffffff #000000;
  box-shadow: inset 1px 1px #9e9a91;
}
button:disabled { background-color: #dcdad5; color: #9e9a91; }
entry {
  min-height: 0;
  min-width: 0;
  padding: 0 2px;
  border-radius: 0;
  border-style: solid;
  border-width: 1px;
  border-color: #9e9a91 #ffffff #ffffff #9e9a91;
  box-shadow: inset 1px 1px #000000;
  background-color: #ffffff;
  background-image: none;
  color: #000000;
  caret-color: #000000;
  transition: none;
}
entry:focus { box-shadow: inset 1px 1px #000000; }
entry selection, textview text selection, treeview:selected, treeview:selected:focus {
  background-color: #4b6983;
  color: #ffffff;
}
combobox button, combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
combobox arrow { min-width: 12px; min-height: 12px; }
scrolledwindow { border-radius: 0; }
scrolledwindow > undershoot, scrolledwindow > overshoot { background: none; box-shadow: none; }
scrolledwindow.frame, frame > border {
  border-style: solid;
  border-width: 1px;
  border-color: #9e9a91 #ffffff #ffffff #9e9a91;
  border-radius: 0;
}
textview, textview text, treeview, treeview.view {
  background-color: #ffffff;
  color: #000000;
}
scrollbar {
  -GtkScrollbar-has-backward-stepper: true;
  -GtkScrollbar-has-forward-stepper: true;
  background-color: #c4c2bd;
  border: none;
  transition: none;
}
scrollbar slider {
  min-width: 12px;
  min-height: 12px;
  border-radius: 0;
  border-style: solid;
  border-width: 1px;
  border-color: #ffffff #000000 #000000 #ffffff;
  background-color: #dcdad5;
  margin: 0;
}
scrollbar button {
  min-width: 12px;
  min-height: 12px;
  padding: 0;
}
scrollbar trough { background-color: #c4c2bd; }
tooltip, tooltip.background {
  background-color: #ffffe1;
  color: #000000;
  border: 1px solid #000000;
  border-radius: 0;
  box-shadow: none;
}
tooltip * { color: #000000; }
menu, .menu, .context-menu {
  background-color: #dcdad5;
  border: 1px solid #9e9a91;
  border-radius: 0;
  padding: 1px;
}
menuitem:hover { background-color: #4b6983; color: #ffffff; }
)css";
  return sheet;
}

}  // namespace tavuno
