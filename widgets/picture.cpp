#include "widgets/picture.h"

namespace tavuno {

namespace {

constexpr char kBitmapKey[] = "tavuno-design-bitmap";

// The design's picture is a bitmap of the design's pixels. On a denser
// screen each of them becomes a square of device pixels of its colour:
// GTK would otherwise blow the bitmap up by blending neighbours, and the
// picture would look blurred beside the sharp text.
void ShowAtScreenDensity(GtkWidget* image) {
  auto* bitmap = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(image), kBitmapKey));
  if (!bitmap) return;
  const int scale = gtk_widget_get_scale_factor(image);
  GdkPixbuf* squares = scale == 1 ? GDK_PIXBUF(g_object_ref(bitmap))
                                  : gdk_pixbuf_scale_simple(
                                        bitmap, gdk_pixbuf_get_width(bitmap) * scale,
                                        gdk_pixbuf_get_height(bitmap) * scale, GDK_INTERP_NEAREST);
  cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(squares, scale, nullptr);
  gtk_image_set_from_surface(GTK_IMAGE(image), surface);
  cairo_surface_destroy(surface);
  g_object_unref(squares);
}

void ScaleChanged(GtkWidget* image, GParamSpec*, gpointer) { ShowAtScreenDensity(image); }

}  // namespace

TImage::TImage(std::string name, Bounds bounds, std::string_view image_file_bytes,
               const std::string& description)
    : TControl(std::move(name), gtk_image_new(), bounds) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image_file_bytes.data()),
                          image_file_bytes.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
    picture_width_ = gdk_pixbuf_get_width(pixbuf);
    picture_height_ = gdk_pixbuf_get_height(pixbuf);
    // The widget keeps the bitmap for as long as it lives, to draw it anew
    // when it moves to a screen of another density.
    g_object_set_data_full(G_OBJECT(Outer()), kBitmapKey, g_object_ref(pixbuf), g_object_unref);
    g_signal_connect(Outer(), "notify::scale-factor", G_CALLBACK(ScaleChanged), nullptr);
    ShowAtScreenDensity(Outer());
    gtk_widget_set_size_request(Outer(), picture_width_, picture_height_);
  }
  g_object_unref(loader);
  SetAccessibleName(description);
}

}  // namespace tavuno
