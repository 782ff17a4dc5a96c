// The main of the window's look tests under a hostile desktop: a user
// gtk.css that reshapes and recolours the common widgets, and GTK_THEME
// naming another theme, both in place before GTK starts, as a pupil's
// desktop would have them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/scratch_home.h"

namespace {

constexpr const char* kHostileUserSheet = R"css(
button, entry, label, treeview, textview, combobox, scrollbar, scrolledwindow {
  padding: 23px 31px;
  margin: 11px;
  border: 9px solid #ff00ff;
  border-radius: 12px;
  min-width: 300px;
  min-height: 80px;
  background-color: #00ff00;
  background-image: linear-gradient(#ff0000, #0000ff);
  color: #ff8800;
  font-size: 40px;
  box-shadow: inset 5px 5px #00ffff;
  -GtkTreeView-vertical-separator: 30;
}
treeview:selected { background-color: #ff0000; }
)css";

}  // namespace

int main(int argc, char** argv) {
  tavuno::testing::ScratchHome home;
  const std::filesystem::path config = std::filesystem::path(std::getenv("HOME")) / ".config";
  std::filesystem::create_directories(config / "gtk-3.0");
  std::ofstream(config / "gtk-3.0" / "gtk.css") << kHostileUserSheet;
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("GTK_THEME", "HighContrast", 1);
  ::setenv("GTK_MODULES", "gail", 1);
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
