// A Weston module that gives a headless Weston a seat with a keyboard and a
// pointer. A headless Weston has no input devices and so no seat at all,
// which no desktop lacks and GTK does not expect: it complains on every key
// and focus change. With the seat the compositor also hands its windows the
// keyboard focus, as a desktop does.
extern "C" {
#include <libweston/libweston.h>

// libweston's, from its private backend header, which Debian does not
// install; unchanged since Weston 2.
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor,
                      const char* seat_name);
void weston_seat_release(struct weston_seat* seat);
void weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
}

#include <new>

namespace {

struct TestSeat {
  weston_seat seat{};
  wl_listener compositor_destroyed{};
};

void ReleaseSeat(wl_listener* listener, void*) {
  TestSeat* test_seat = wl_container_of(listener, test_seat, compositor_destroyed);
  wl_list_remove(&test_seat->compositor_destroyed.link);
  weston_seat_release(&test_seat->seat);
  delete test_seat;
}

}  // namespace

extern "C" WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int*, char*[]) {
  auto* test_seat = new (std::nothrow) TestSeat;
  if (!test_seat) return -1;
  weston_seat_init(&test_seat->seat, compositor, "default");
  weston_seat_init_pointer(&test_seat->seat);
  // The compositor's own keymap, from the rules it was given (US by default).
  if (weston_seat_init_keyboard(&test_seat->seat, nullptr) < 0) {
    weston_seat_release(&test_seat->seat);
    delete test_seat;
    return -1;
  }
  test_seat->compositor_destroyed.notify = ReleaseSeat;
  wl_signal_add(&compositor->destroy_signal, &test_seat->compositor_destroyed);
  return 0;
}
