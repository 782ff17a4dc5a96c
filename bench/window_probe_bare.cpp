// The yardstick of the start-up figure: a bare GTK 2 window of the trainer's
// size with a list of the same folder's entries and a text view, ended the
// same way once it has been drawn. With a second argument "--guide" the text
// view shows the installation guide that the trainer's editor starts with,
// so that both windows draw the same Chinese text.
#include <gtk/gtk.h>

#include <string>

#include "app/design_texts.h"
#include "app/line_breaks.h"
#include "bench/window_probe_exit.h"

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
  GtkWidget* row = gtk_hbox_new(FALSE, 0);
  gtk_widget_set_size_request(row, 1204, 606);
  gtk_box_pack_start(GTK_BOX(row), Scrolled(FolderList(program_folder + "ruvocode"), 240, 493),
                     FALSE, FALSE, 0);
  GtkWidget* text = gtk_text_view_new();
  if (argc > 2 && std::string(argv[2]) == "--guide") {
    const std::string guide = tavuno::JoinLines(tavuno::InstallationGuide());
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), guide.c_str(), -1);
  }
  gtk_box_pack_start(GTK_BOX(row), Scrolled(text, 811, 491), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), row);
  tavuno::bench::ExitAfterFirstDrawn();
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
