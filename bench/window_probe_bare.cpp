// The yardstick of the start-up figure: a bare GTK 3 window of the trainer's
// size with a list of the same folder's entries and a text view, ended the
// same way once it has been drawn. With a second argument "--guide" the text
// view shows the installation guide that the trainer's editor starts with,
// so that both windows draw the same Chinese text. With "--design-fonts" the
// window also shows the trainer's captions as plain GTK labels and buttons,
// each in the font the design gives it, so that it pays for the same font
// sizes and styles as the trainer.
#include <gtk/gtk.h>

#include <string>

#include "base/line_breaks.h"
#include "bench/window_probe_exit.h"
#include "widgets/control.h"
#include "window/design_texts.h"

namespace {

GtkWidget* Scrolled(GtkWidget* child, int width, int height) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, width, height);
  gtk_container_add(GTK_CONTAINER(scrolled), child);
  return scrolled;
}

GtkWidget* FolderList(const std::string& folder) {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) {
      GtkTreeIter row;
      gtk_list_store_append(store, &row);
      gtk_list_store_set(store, &row, 0, name, -1);
    }
    g_dir_close(dir);
  }
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "",
                                              gtk_cell_renderer_text_new(), "text", 0, nullptr);
  return view;
}

// A caption of the design, where it stands, and its font.
struct DesignCaption {
  const char* text;
  int left, top;
  tavuno::FontSpec font;
  bool button;
};

const char* const kCjk = tavuno::kChineseFamilies;

const DesignCaption kDesignCaptions[] = {
    {"请输入你要查找的题目内容", 16, 14, {kCjk, -22}, false},
    {"保存", 1088, 175, {kCjk, 0, true}, true},
    {"运行", 1088, 124, {kCjk, 0, true}, true},
    {"删除", 1088, 224, {kCjk, 0, true}, true},
    {"数字填空", 1088, 272, {kCjk, 0, true, true}, true},
    {"字母填空", 1088, 320, {kCjk, 0, true, true}, true},
    {"关键字填空", 1088, 366, {kCjk, 0, true, true}, true},
    {"调试代码", 1088, 411, {kCjk, 0, true, true}, true},
    {"18", 146, 569, {kCjk, -16}, false},
    {"1", 102, 569, {kCjk, -16}, false},
    {"选择代码编辑器", 980, 15, {kCjk, -29}, false},
    {"idle", 1088, 72, {kCjk, -17}, false},
    {"/", 131, 563, {kCjk, -23}, false},
    {"联系作者 ", 1102, 454, {kCjk, -16}, false},
    {"掌握编程技能，你将有机会改变世界！", 472, 15, {kCjk, -29}, false},
    {"AI 云代码", 328, 19, {"Noto Serif Tamil Slanted, Noto Sans CJK SC, Sans", -19}, true},
};

void SetFont(GtkWidget* widget, const tavuno::FontSpec& spec) {
  tavuno::StyleWidget(widget, "font", tavuno::FontDeclarations(spec));
}

// The list, the editor and every caption where the design puts them.
GtkWidget* DesignFontsLayout(GtkWidget* list, GtkWidget* text) {
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, 1204, 606);
  SetFont(list, {kCjk, -21});
  SetFont(text, {"DejaVu Sans Mono, Noto Sans CJK SC", 16});
  gtk_fixed_put(GTK_FIXED(fixed), Scrolled(list, 240, 493), 16, 72);
  gtk_fixed_put(GTK_FIXED(fixed), Scrolled(text, 811, 491), 257, 72);
  for (const DesignCaption& caption : kDesignCaptions) {
    GtkWidget* label = gtk_label_new(caption.text);
    SetFont(label, caption.font);
    GtkWidget* widget = label;
    if (caption.button) {
      widget = gtk_button_new();
      gtk_container_add(GTK_CONTAINER(widget), label);
    }
    gtk_fixed_put(GTK_FIXED(fixed), widget, caption.left, caption.top);
  }
  return fixed;
}

std::string OwnFolder() {
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  gchar* folder = g_path_get_dirname(self ? self : ".");
  std::string path = std::string(folder) + "/";
  g_free(folder);
  g_free(self);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string program_folder = argc > 1 ? argv[1] : OwnFolder();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tavuno");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  const std::string mode = argc > 2 ? argv[2] : "";
  GtkWidget* list = FolderList(program_folder + "ruvocode");
  GtkWidget* text = gtk_text_view_new();
  if (mode == "--guide" || mode == "--design-fonts") {
    const std::string guide = tavuno::JoinLines(tavuno::InstallationGuide());
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), guide.c_str(), -1);
  }
  if (mode == "--design-fonts") {
    gtk_container_add(GTK_CONTAINER(window), DesignFontsLayout(list, text));
  } else {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(row, 1204, 606);
    gtk_box_pack_start(GTK_BOX(row), Scrolled(list, 240, 493), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), Scrolled(text, 811, 491), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), row);
  }
  tavuno::bench::ExitAfterFirstFrame(window);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
