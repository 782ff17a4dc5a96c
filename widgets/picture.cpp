/*
 * Decodes an image file held in memory and shows it at its own size, which replaces the designed
 * width and height. Bytes that yield no picture leave both sizes at 0.
 */
#include "widgets/picture.h"

namespace tavuno {

TImage::TImage(std::string name, Bounds bounds, std::string_view image_file_bytes,
               const std::string& description)
    : TControl(std::move(name), gtk_image_new(), bounds) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image_file_bytes.data()),
                          image_file_bytes.size(), nullptr);
  // Tells the loader that the data is complete.
  gdk_pixbuf_loader_close(loader, nullptr);
  if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
    picture_width_ = gdk_pixbuf_get_width(pixbuf);
    picture_height_ = gdk_pixbuf_get_height(pixbuf);
    gtk_image_set_from_pixbuf(GTK_IMAGE(Outer()), pixbuf);
    gtk_widget_set_size_request(Outer(), picture_width_, picture_height_);
  }
  // The pixbuf belongs to the loader; the image widget holds its own reference by now.
  g_object_unref(loader);
  SetAccessibleName(description);
}

}  // namespace tavuno
