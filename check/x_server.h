#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "check/sandbox_command.h"

namespace tavuno {

class ChildProcess;

// The bytes of an Xauthority file that holds `cookie` as the
// MIT-MAGIC-COOKIE-1 for display :0 on any host name.
std::string XauthorityFor(std::string_view cookie);

// A cookie no one can guess: 16 bytes from the kernel's random source;
// empty when the kernel gives none.
std::string NewCookie();

// One Xvfb for one program of one check, and for nothing else: its own
// cookie, its socket in a host folder only Tavuno's account (or, as root,
// the sandbox's) can enter, its own network namespace, its memory bounded.
// Ended, with its folder, when this object goes, and when Tavuno ends by
// exit() (as on SIGTERM) with it still there; the server also ends with
// Tavuno however that ends.
class XServer {
 public:
  // Starts the server; none when it cannot (no bwrap, no folder). One that
  // fails once started (no Xvfb, say) ends and is never Ready.
  static std::unique_ptr<XServer> Start(const SandboxSettings& host);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Whether its socket is there: a client that connects from then on is
  // served once the server has started.
  bool Ready() const;
  bool Running() const;
  // `changed` is called from the main loop whenever its socket appears or
  // it ends, until it is given another or none: a check need not look.
  void WhenChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  XServerFiles Files() const { return files_; }
  // Kills it and removes its folder on the spot: for an exit handler.
  void EndNow();

 private:
  XServer();
  static void SocketFolderChanged(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event,
                                  gpointer self);
  void TellChanged();

  std::string folder_;
  XServerFiles files_;
  std::unique_ptr<ChildProcess> child_;
  GFileMonitor* socket_folder_ = nullptr;
  std::function<void()> changed_;
};

}  // namespace tavuno
