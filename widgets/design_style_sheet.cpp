/*
 * Supplies a GTK 3 style sheet as one string, built on the first call and shared by later ones.
 * The sheet first strips the listed widgets of margins, borders, shadows and minimum sizes, then
 * gives back what the design wants, kind by kind. Depth comes from one-pixel borders coloured per
 * side together with inset shadows, and a pressed button swaps its light and dark sides. The combo
 * box arrow and the scroll bar steppers have their icons set to none because the program draws
 * those shapes itself; the combo box arrow still reserves the 17 by 9 pixels its drawing fills.
 */
#include "widgets/widget_style.h"

namespace tavuno {

// The classic bevelled look the design was drawn in: flat grey faces, one
// pixel of light above and left, dark below and right, square corners, and
// no padding or minimum size that would push a control past its rectangle.
const std::string& DesignStyleSheet() {
  // Rule order matters here, because between selectors of equal weight the later one wins. The
  // reset has to stay ahead of the plain widget rules, or it would wipe out their borders and
  // padding. A pressed button under the pointer matches both button:hover and button:active, and
  // takes the darker face because :active comes second. Heavier selectors win wherever they stand:
  // "scrollbar button" in the reset keeps stepper padding at 0 against the later "button" rule
  // with its 2px, and the focused selected row stays blue although the grey rule for selected rows
  // follows it.
  static const std::string sheet = R"css(
/* Whatever the user's gtk.css gives these widgets, the design's measures
   and colours stand: every box property a theme could set is set here. */
label, image, button, entry, treeview, textview, textview text, combobox, scrolledwindow,
scrollbar, scrollbar trough, scrollbar slider, scrollbar button, tooltip, tooltip label {
  margin: 0;
  padding: 0;
  border-style: none;
  border-width: 0;
  border-radius: 0;
  box-shadow: none;
  min-width: 0;
  min-height: 0;
  background-color: transparent;
  background-image: none;
  outline-style: none;
  opacity: 1;
  letter-spacing: 0;
  text-decoration-line: none;
  -gtk-icon-transform: none;
  -gtk-icon-effect: none;
  transition: none;
  animation: none;
}
* {
  -gtk-outline-radius: 0;
  outline-width: 1px;
  outline-offset: -3px;
  outline-color: #000000;
  text-shadow: none;
  -gtk-icon-shadow: none;
}
window, dialog, messagedialog, tooltip, menu {
  font-family: "DejaVu Sans", "Noto Sans CJK SC", "Sans";
  font-size: 10pt;
  font-weight: normal;
  font-style: normal;
}
label, image, button, entry, treeview, textview, textview text, combobox, scrolledwindow,
tooltip label, menuitem, scrollbar {
  font-family: inherit;
  font-size: inherit;
  font-weight: inherit;
  font-style: inherit;
}
window, layout, dialog, messagedialog, .background {
  background-color: #dcdad5;
  background-image: none;
  color: #000000;
}
label { color: #000000; }
label:disabled { color: #9e9a91; text-shadow: 1px 1px #ffffff; }
label selection { background-color: #4b6983; color: #ffffff; }
/* The raised button: a white line above and left, a black one below and
   right, and a grey one inside that. */
button {
  padding: 0 2px;
  border-style: solid;
  border-width: 1px;
  border-color: #ffffff #000000 #000000 #ffffff;
  background-color: #dcdad5;
  box-shadow: inset -1px -1px #9e9a91;
  color: #000000;
}
button:hover { background-color: #eeebe7; }
button:active, button:checked {
  background-color: #c4c2bd;
  border-color: #000000 #ffffff #ffffff #000000;
  box-shadow: inset 1px 1px #9e9a91;
}
button:focus { outline-style: dashed; }
button:disabled { background-color: #dcdad5; color: #9e9a91; }
/* The sunken field: grey then black above and left, white then the face
   colour below and right. */
entry, scrolledwindow.frame {
  border-style: solid;
  border-width: 1px;
  border-color: #9e9a91 #ffffff #ffffff #9e9a91;
  box-shadow: inset 1px 1px #000000, inset -1px -1px #dcdad5;
}
entry {
  padding: 1px 3px;
  background-color: #ffffff;
  color: #000000;
  caret-color: #000000;
  -gtk-secondary-caret-color: #000000;
}
scrolledwindow.frame { padding: 1px; }
/* The scroll bars stand outside the sunken frame, three pixels off it. */
scrolledwindow {
  -GtkScrolledWindow-scrollbar-spacing: 3;
  -GtkScrolledWindow-scrollbars-within-bevel: false;
}
entry selection, textview text selection, treeview.view:selected:focus {
  background-color: #4b6983;
  color: #ffffff;
}
/* The chosen row stays marked, in grey, while the focus is elsewhere. */
treeview.view:selected { background-color: #9c9a94; color: #ffffff; }
treeview {
  -GtkTreeView-vertical-separator: 4;
  -GtkTreeView-horizontal-separator: 4;
  -GtkTreeView-grid-line-width: 0;
  -GtkTreeView-tree-line-width: 0;
}
combobox button { padding: 0; min-width: 33px; }
combobox arrow {
  min-width: 17px;
  min-height: 9px;
  -gtk-icon-source: none;
}
scrolledwindow > undershoot, scrolledwindow > overshoot { background: none; box-shadow: none; }
frame > border {
  border-style: solid;
  border-width: 1px;
  border-color: #9e9a91 #ffffff #ffffff #9e9a91;
  border-radius: 0;
}
textview, textview text, treeview, treeview.view {
  background-color: #ffffff;
  color: #000000;
}
/* Sixteen pixels across, a stepper at each end, the slider raised like a
   button in a sunken trough with a border of one pixel. */
scrollbar {
  -GtkScrollbar-has-backward-stepper: true;
  -GtkScrollbar-has-forward-stepper: true;
  -GtkScrollbar-has-secondary-backward-stepper: false;
  -GtkScrollbar-has-secondary-forward-stepper: false;
  border-style: solid;
  border-width: 1px;
  border-color: #8c8982 #fbfbfa #fbfbfa #8c8982;
  background-color: #c4c2bd;
}
scrollbar trough { background-color: #c4c2bd; }
scrollbar slider, scrollbar button {
  border-style: solid;
  border-width: 1px;
  border-color: #ffffff #000000 #000000 #ffffff;
  box-shadow: inset -1px -1px #9e9a91;
  background-color: #dcdad5;
}
scrollbar slider { min-width: 12px; min-height: 12px; }
scrollbar.vertical slider { min-height: 20px; }
scrollbar.horizontal slider { min-width: 20px; }
scrollbar button {
  min-width: 12px;
  min-height: 12px;
  /* The arrows are drawn by the program (stepper_arrows.cpp). */
  -gtk-icon-source: none;
}
scrollbar button:active {
  border-color: #000000 #ffffff #ffffff #000000;
  box-shadow: inset 1px 1px #9e9a91;
}
/* A message box's buttons are 85 by 32 at least, as GTK 2 made them. */
messagedialog box, messagedialog buttonbox { margin: 0; padding: 0; border-style: none; }
messagedialog buttonbox button { min-width: 79px; min-height: 30px; }
/* The default button wears a black ring outside its bevel. */
button.default {
  border-color: #000000;
  box-shadow: inset 1px 1px #ffffff, inset -1px -1px #000000, inset -2px -2px #9e9a91;
}
tooltip, tooltip.background {
  padding: 4px;
  background-color: #ffffe1;
  color: #000000;
  border-style: solid;
  border-width: 1px;
  border-color: #000000;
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
  // The reference stays valid until static objects are destroyed at exit, so callers need not copy
  // the text. When changing sizes in it, remember that GTK adds padding and border outside
  // min-width and min-height. A message box button is 79 + 2 × 2 padding + 2 × 1 border = 85 wide,
  // and 30 + 2 = 32 high. A scroll bar is 12 for the slider + 2 for the slider's border + 2 for
  // its own = 16 across, so changing one border shifts the total.
  return sheet;
}

}  // namespace tavuno
