// Files, attributes, locks, atomic replacement and removal of folder trees.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace vantorel::platform {

using detail::errc_failure;
using detail::errno_failure;
using detail::open_retrying;

namespace {

Attributes attributes_from(const struct stat& st) {
  Attributes a;
  a.name_surrogate = S_ISLNK(st.st_mode);
  a.directory = S_ISDIR(st.st_mode);
  a.regular = S_ISREG(st.st_mode);
  a.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return a;
}

// Opens without blocking (a FIFO in the place of a file would hang the caller),
// insists on a regular file, then switches back to blocking use.
Result<File, std::error_code> open_regular(const Path& path, int flags, mode_t mode) {
  File file(open_retrying(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode));
  if (!file.is_open()) return errno_failure();
  struct stat st {};
  if (::fstat(file.native(), &st) != 0) return errno_failure();
  if (S_ISDIR(st.st_mode)) return errc_failure(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return errc_failure(std::errc::invalid_argument);
  const int status = ::fcntl(file.native(), F_GETFL);
  if (status < 0 || ::fcntl(file.native(), F_SETFL, status & ~O_NONBLOCK) != 0) return errno_failure();
  return file;
}

std::string without_trailing_slashes(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

namespace detail {

int open_retrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Path containing_folder(const Path& entry) {
  Path parent = Path(without_trailing_slashes(entry.string())).parent_path();
  return parent.empty() ? Path(".") : parent;
}

Status<std::error_code> sync_folder(const Path& folder) {
  File dir(open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.is_open()) return errno_failure();
  auto flushed = dir.flush();
  // Some file systems have nothing to sync for a folder and say so with EINVAL.
  if (!flushed && flushed.error() != std::errc::invalid_argument &&
      flushed.error() != std::errc::read_only_file_system) {
    return flushed;
  }
  return ok_status();
}

}  // namespace detail

// ---------------------------------------------------------------- attributes

Result<Attributes, std::error_code> attributes_of(const Path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno_failure();
  return attributes_from(st);
}

namespace {

// mkdir of one folder, where a folder that is there already is fine (also one reached
// through a link, as on Windows; callers that need a real folder check it). mkdir
// never creates anything through a final link, dangling or not.
Status<std::error_code> make_folder(const std::string& target) {
  if (::mkdir(target.c_str(), 0777) == 0) return ok_status();
  if (errno != EEXIST) return errno_failure();
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ok_status();
  return errc_failure(std::errc::file_exists);
}

}  // namespace

Status<std::error_code> create_directories(const Path& path) {
  const std::string target = without_trailing_slashes(path.string());
  if (target.empty()) return errc_failure(std::errc::no_such_file_or_directory);
  auto made = make_folder(target);
  if (made || made.error() != std::errc::no_such_file_or_directory) return made;
  const Path parent = Path(target).parent_path();
  if (parent.empty() || parent == Path(target)) return made;
  if (auto above = platform::create_directories(parent); !above) return above;
  return make_folder(target);
}

// ---------------------------------------------------------------- File

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

void File::close() {
  // Linux releases the descriptor even when close reports EINTR: never retry.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<Attributes, std::error_code> File::attributes() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno_failure();
  return attributes_from(st);
}

Result<std::size_t, std::error_code> File::read_some(std::span<std::byte> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return errno_failure();
  }
}

Result<std::string, std::error_code> File::read_up_to(std::size_t limit) {
  std::string out;
  std::byte chunk[16384];
  while (out.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - out.size());
    auto got = read_some(std::span<std::byte>(chunk, want));
    if (!got) return fail(got.error());
    if (*got == 0) break;
    out.append(reinterpret_cast<const char*>(chunk), *got);
  }
  return out;
}

Status<std::error_code> File::write_all(std::span<const std::byte> data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_failure();
    }
    if (n == 0) return errc_failure(std::errc::io_error);
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return ok_status();
}

Status<std::error_code> File::write_all(std::string_view data) {
  return write_all(std::as_bytes(std::span<const char>(data.data(), data.size())));
}

Status<std::error_code> File::flush() {
  if (::fsync(fd_) != 0) return errno_failure();
  return ok_status();
}

// ---------------------------------------------------------------- opening

Result<File, std::error_code> open_for_reading(const Path& path) { return open_regular(path, O_RDONLY, 0); }

Result<File, std::error_code> open_lock_file(const Path& path) {
  return open_regular(path, O_WRONLY | O_CREAT, 0644);
}

Result<File, std::error_code> open_directory(const Path& path) {
  File dir(open_retrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.is_open()) return errno_failure();
  return dir;
}

Result<File, std::error_code> enter_directory(const File& parent, std::string_view name) {
  const std::string c(name);
  if (::mkdirat(parent.native(), c.c_str(), 0755) != 0 && errno != EEXIST) return errno_failure();
  File dir(::openat(parent.native(), c.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.is_open()) return errno_failure();
  return dir;
}

Result<File, std::error_code> create_file_in(const File& parent, std::string_view name, bool executable) {
  const std::string c(name);
  File file(::openat(parent.native(), c.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                     executable ? 0755 : 0644));
  if (!file.is_open()) return errno_failure();
  return file;
}

Status<std::error_code> lock_exclusive(File& file, bool wait) {
  // flock locks belong to the open file description: two opens of one file conflict
  // even inside one process, and closing the handle releases the lock, as LockFileEx
  // does. (fcntl record locks would do neither.)
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  for (;;) {
    if (::flock(file.native(), operation) == 0) return ok_status();
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return errc_failure(std::errc::resource_unavailable_try_again);
    return errno_failure();
  }
}

// ---------------------------------------------------------------- replace and remove

Status<std::error_code> replace_file(const Path& from, const Path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno_failure();
  // Every reader sees the new content from here on, and callers act on the result as on
  // the move's (a failure means the old content stayed): flushing the folder is as much
  // as the system allows, never a reason to say the move did not happen.
  (void)detail::sync_folder(detail::containing_folder(to));
  return ok_status();
}

Status<std::error_code> remove_file(const Path& path) {
  if (::unlink(path.c_str()) != 0) return errno_failure();
  return ok_status();
}

namespace {

// One folder on the way down: where it is and which subfolders remain to be removed.
struct Level {
  dev_t dev;
  ino_t ino;
  std::string name;                  // its name in the level above
  std::vector<std::string> folders;  // subfolders still to empty and remove
};

// Removes everything but the subfolders of the open folder; gives their names.
Result<std::vector<std::string>, std::error_code> clear_files(int dir_fd) {
  const int copy = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno_failure();
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int err = errno;
    ::close(copy);
    return errno_failure(err);
  }
  std::vector<std::string> names;
  std::vector<std::string> folders;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int read_err = errno;
  ::closedir(dir);
  if (read_err != 0) return errno_failure(read_err);
  for (auto& name : names) {
    if (::unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    // unlink refuses folders (EISDIR on Linux; EPERM elsewhere); a link to a folder is
    // a plain entry and has gone above.
    if (errno != EISDIR && errno != EPERM) return errno_failure();
    struct stat st {};
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return errno_failure();
    }
    if (!S_ISDIR(st.st_mode)) return errc_failure(std::errc::operation_not_permitted);
    folders.push_back(std::move(name));
  }
  return folders;
}

Result<Level, std::error_code> enter(int fd, std::string name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno_failure();
  auto folders = clear_files(fd);
  if (!folders) return fail(folders.error());
  return Level{st.st_dev, st.st_ino, std::move(name), std::move(*folders)};
}

}  // namespace

Status<std::error_code> remove_tree(const Path& path) {
  auto attributes = attributes_of(path);
  if (!attributes) {
    if (attributes.error() == std::errc::no_such_file_or_directory) return ok_status();
    return fail(attributes.error());
  }
  // A link or a file in the folder's place is removed itself.
  if (!attributes->directory) return remove_file(path);

  // The walk holds one folder open at a time, so any depth fits in the descriptor
  // limit. Each step down opens the subfolder relative to its parent without
  // following a link; each step up opens ".." and checks that it is the folder the
  // walk came from, so a folder moved away meanwhile stops the walk instead of
  // leading it elsewhere.
  auto top_folder = open_directory(path);
  if (!top_folder) return fail(top_folder.error());
  File current = std::move(*top_folder);
  std::vector<Level> levels;
  {
    auto top = enter(current.native(), {});
    if (!top) return fail(top.error());
    levels.push_back(std::move(*top));
  }
  while (true) {
    Level& level = levels.back();
    if (!level.folders.empty()) {
      std::string name = std::move(level.folders.back());
      level.folders.pop_back();
      File child(::openat(current.native(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!child.is_open()) {
        if (errno == ENOENT) continue;
        if (errno == ENOTDIR || errno == ELOOP) {
          // Replaced by a file or a link since it was listed: remove that entry itself.
          if (::unlinkat(current.native(), name.c_str(), 0) == 0 || errno == ENOENT) continue;
        }
        return errno_failure();
      }
      auto next = enter(child.native(), std::move(name));
      if (!next) return fail(next.error());
      current = std::move(child);
      levels.push_back(std::move(*next));
      continue;
    }
    if (levels.size() == 1) break;
    File parent(::openat(current.native(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.is_open()) return errno_failure();
    struct stat st {};
    if (::fstat(parent.native(), &st) != 0) return errno_failure();
    const Level& above = levels[levels.size() - 2];
    if (st.st_dev != above.dev || st.st_ino != above.ino) return errc_failure(std::errc::device_or_resource_busy);
    current = std::move(parent);
    if (::unlinkat(current.native(), level.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      return errno_failure();
    }
    levels.pop_back();
  }
  current.close();
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return errno_failure();
  return ok_status();
}

}  // namespace vantorel::platform
