// A class folder on a server that stops answering, as a gvfs or sshfs mount
// does when the network goes: a FUSE file system that passes everything
// through to a folder until it gets SIGUSR1, and from then on takes every
// request and never answers it. A process waiting for such an answer cannot
// be killed; ending this program (any signal that ends it, SIGKILL too)
// gives every waiting call an error and frees them.
//   hung-share FOLDER MOUNTPOINT
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

std::string g_folder;
std::atomic<bool> g_hung{false};

void Hang(int) { g_hung = true; }

// Every request goes through here first: once hung, it is never answered.
std::string Real(const char* path) {
  while (g_hung) ::pause();
  return g_folder + path;
}

int Result(int value) { return value < 0 ? -errno : value; }

int GetAttr(const char* path, struct stat* status, fuse_file_info*) {
  return Result(::lstat(Real(path).c_str(), status));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = ::opendir(Real(path).c_str());
  if (!dir) return -errno;
  while (dirent* entry = ::readdir(dir))
    fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
  ::closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  const int fd = ::open(Real(path).c_str(), file->flags);
  if (fd < 0) return -errno;
  file->fh = static_cast<uint64_t>(fd);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
  const int fd = ::open(Real(path).c_str(), file->flags, mode);
  if (fd < 0) return -errno;
  file->fh = static_cast<uint64_t>(fd);
  return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  Real(path);
  return Result(static_cast<int>(::pread(static_cast<int>(file->fh), buffer, size, offset)));
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  Real(path);
  return Result(static_cast<int>(::pwrite(static_cast<int>(file->fh), buffer, size, offset)));
}

int Release(const char*, fuse_file_info* file) {
  ::close(static_cast<int>(file->fh));
  return 0;
}

int Flush(const char* path, fuse_file_info*) {
  Real(path);
  return 0;
}

int Sync(const char* path, int, fuse_file_info* file) {
  Real(path);
  return Result(::fsync(static_cast<int>(file->fh)));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (flags) return -EINVAL;
  return Result(::rename(Real(from).c_str(), Real(to).c_str()));
}

int Unlink(const char* path) { return Result(::unlink(Real(path).c_str())); }
int MakeDir(const char* path, mode_t mode) { return Result(::mkdir(Real(path).c_str(), mode)); }
int RemoveDir(const char* path) { return Result(::rmdir(Real(path).c_str())); }

int ChangeMode(const char* path, mode_t mode, fuse_file_info*) {
  return Result(::chmod(Real(path).c_str(), mode));
}

int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return Result(::lchown(Real(path).c_str(), uid, gid));
}

int Truncate(const char* path, off_t size, fuse_file_info* file) {
  if (file) {
    Real(path);
    return Result(::ftruncate(static_cast<int>(file->fh), size));
  }
  return Result(::truncate(Real(path).c_str(), size));
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info*) {
  return Result(::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int StatFs(const char* path, struct statvfs* status) {
  return Result(::statvfs(Real(path).c_str(), status));
}

int Access(const char* path, int mode) { return Result(::access(Real(path).c_str(), mode)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: hung-share FOLDER MOUNTPOINT\n", stderr);
    return 2;
  }
  g_folder = argv[1];
  struct sigaction hang {};
  hang.sa_handler = &Hang;
  ::sigaction(SIGUSR1, &hang, nullptr);

  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.open = Open;
  operations.create = Create;
  operations.read = Read;
  operations.write = Write;
  operations.release = Release;
  operations.flush = Flush;
  operations.fsync = Sync;
  operations.rename = Rename;
  operations.unlink = Unlink;
  operations.mkdir = MakeDir;
  operations.rmdir = RemoveDir;
  operations.chmod = ChangeMode;
  operations.chown = ChangeOwner;
  operations.truncate = Truncate;
  operations.utimens = SetTimes;
  operations.statfs = StatFs;
  operations.access = Access;
  // In the foreground, so that the test ends it by its pid; every account
  // may use it, as every pupil uses a class folder; the kernel checks the
  // modes as on the server.
  char* fuse_argv[] = {argv[0],
                       const_cast<char*>("-f"),
                       const_cast<char*>("-o"),
                       const_cast<char*>("allow_other,default_permissions"),
                       argv[2],
                       nullptr};
  return fuse_main(5, fuse_argv, &operations, nullptr);
}
