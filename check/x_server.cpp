#include "check/x_server.h"

#include <glib.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "process/child_process.h"

namespace tavuno {
namespace {

// Xauthority's family for "any address": the sandbox's host name is no
// business of the cookie's.
constexpr unsigned kFamilyWild = 0xFFFF;
constexpr std::size_t kCookieBytes = 16;

void AddCounted(std::string& out, std::string_view field) {
  out.push_back(static_cast<char>((field.size() >> 8) & 0xFF));
  out.push_back(static_cast<char>(field.size() & 0xFF));
  out.append(field);
}

bool WriteOwnFile(const std::string& path, std::string_view content,
                  std::optional<unsigned> owner) {
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing writes the buffer out, which can fail too.
  file.close();
  if (!file) return false;
  std::error_code error;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read, error);
  return !error && (!owner || chown(path.c_str(), *owner, *owner) == 0);
}

// The servers still there, for the exit handler: Tavuno may end by exit()
// while a check or the servers started ahead wait, and each folder holds a
// socket. Never destroyed: a runner made before the first server, such as
// a static one, still takes its servers out of it when it goes at exit.
std::set<XServer*>& LiveServers() {
  static auto* live = new std::set<XServer*>;
  return *live;
}

void EndServersOnExit() {
  for (XServer* server : LiveServers()) server->EndNow();
}

}  // namespace

std::string XauthorityFor(std::string_view cookie) {
  std::string out;
  out.push_back(static_cast<char>(kFamilyWild >> 8));
  out.push_back(static_cast<char>(kFamilyWild & 0xFF));
  AddCounted(out, "");
  AddCounted(out, "0");
  AddCounted(out, "MIT-MAGIC-COOKIE-1");
  AddCounted(out, cookie);
  return out;
}

std::string NewCookie() {
  std::array<char, kCookieBytes> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // A kernel without the call still has the device.
      std::ifstream device("/dev/urandom", std::ios::binary);
      device.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (device.gcount() != static_cast<std::streamsize>(bytes.size())) return {};
      break;
    }
  }
  return std::string(bytes.data(), bytes.size());
}

std::unique_ptr<XServer> XServer::Start(const SandboxSettings& host) {
  if (host.tools.bwrap.empty()) return nullptr;
  std::unique_ptr<XServer> server(new XServer());
  GError* error = nullptr;
  gchar* folder = g_dir_make_tmp("tavuno-x-XXXXXX", &error);
  if (!folder) {
    g_clear_error(&error);
    return nullptr;
  }
  server->folder_ = folder;
  g_free(folder);
  const std::optional<unsigned> owner = SandboxUser(host);
  // A server without a cookie no one can guess is open to any local
  // program.
  const std::string cookie = NewCookie();
  if (cookie.empty()) return nullptr;
  const std::string sockets = server->folder_ + "/sockets";
  server->files_.socket = sockets + "/X0";
  server->files_.xauthority = server->folder_ + "/xauthority";
  std::error_code made;
  std::filesystem::create_directory(sockets, made);
  if (made ||
      (owner && (chown(server->folder_.c_str(), *owner, *owner) != 0 ||
                 chown(sockets.c_str(), *owner, *owner) != 0)) ||
      !WriteOwnFile(server->files_.xauthority, XauthorityFor(cookie), owner))
    return nullptr;

  // Watched before the server starts, so that its socket cannot come
  // unseen.
  GFile* socket_folder = g_file_new_for_path(sockets.c_str());
  server->socket_folder_ =
      g_file_monitor_directory(socket_folder, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(socket_folder);
  if (server->socket_folder_) {
    g_signal_connect(server->socket_folder_, "changed", G_CALLBACK(&XServer::SocketFolderChanged),
                     server.get());
  }

  ChildOptions options;
  options.argv = XServerArgv(host, sockets, server->files_.xauthority);
  options.empty_environment = true;
  options.user = owner;
  options.output_limit = 0;
  options.error_limit = 0;
  options.end_with_parent = true;
  options.address_space_limit = kXServerAddressSpaceBytes;
  server->child_ = std::make_unique<ChildProcess>();
  XServer* started = server.get();
  if (!server->child_->Start(std::move(options),
                             [started](ChildResult) { started->TellChanged(); }))
    return nullptr;
  return server;
}

XServer::XServer() {
  LiveServers().insert(this);
  static const bool registered = std::atexit(&EndServersOnExit) == 0;
  (void)registered;
}

XServer::~XServer() {
  changed_ = nullptr;
  if (socket_folder_) {
    g_signal_handlers_disconnect_by_data(socket_folder_, this);
    g_file_monitor_cancel(socket_folder_);
    g_object_unref(socket_folder_);
  }
  EndNow();
  child_.reset();
  LiveServers().erase(this);
}

void XServer::EndNow() {
  // Its lock file is in its own /tmp, gone with it; what it leaves in the
  // socket folder goes with the folder.
  if (child_) child_->Kill();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void XServer::SocketFolderChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event,
                                  gpointer self) {
  if (event == G_FILE_MONITOR_EVENT_CREATED) static_cast<XServer*>(self)->TellChanged();
}

void XServer::TellChanged() {
  // Called back, the check may give the server up: the callback is kept
  // alive for the call.
  if (!changed_) return;
  std::function<void()> changed = changed_;
  changed();
}

bool XServer::Ready() const {
  std::error_code ignored;
  return Running() && std::filesystem::exists(files_.socket, ignored);
}

bool XServer::Running() const { return child_ && child_->Running(); }

}  // namespace tavuno
