// The random source and temporary files and folders.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/internal.h"
#include "platform/platform.h"

namespace vantorel::platform {

using detail::errc_failure;
using detail::errno_failure;

namespace {
// How many taken names are drawn again before giving up. With 62^6 names a folder
// would need millions of entries of one prefix for this to matter.
constexpr int kNameAttempts = 100;
constexpr std::size_t kRandomChars = 6;

// Move assignment of an owner of a temporary entry. A move leaves its source holding
// nothing, so: what `self` held leaves with `released`, which removes it unless kept,
// and `self` is then built anew from `other`.
template <class Owner>
Owner& take_over(Owner& self, Owner&& other) noexcept {
  if (&self != &other) {
    Owner released(std::move(self));
    std::destroy_at(&self);
    std::construct_at(&self, std::move(other));
  }
  return self;
}
}  // namespace

void random_bytes(std::span<std::byte> out) {
  while (!out.empty()) {
    const ssize_t n = ::getrandom(out.data(), out.size(), 0);
    if (n > 0) {
      out = out.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The kernel refused (no getrandom, or a seccomp filter). Every caller needs
    // bytes no one can guess (file names, request ids, keys and nonces), and there is
    // no honest substitute: end the process rather than hand out predictable ones.
    std::abort();
  }
}

std::string random_alphanumeric(std::size_t count) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kSize = sizeof kAlphabet - 1;            // 62
  constexpr unsigned kLimit = 256 - 256 % kSize;             // 248: keeps every letter equally likely
  std::string out;
  out.reserve(count);
  std::byte pool[64];
  while (out.size() < count) {
    random_bytes(pool);
    for (std::byte b : pool) {
      const auto v = static_cast<unsigned>(b);
      if (v >= kLimit) continue;
      out.push_back(kAlphabet[v % kSize]);
      if (out.size() == count) break;
    }
  }
  return out;
}

// ---------------------------------------------------------------- TempFile

Result<TempFile, std::error_code> TempFile::create(const Path& folder, std::string_view suffix) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    Path path = folder / (".tmp" + random_alphanumeric(kRandomChars) + std::string(suffix));
    const int fd =
        detail::open_retrying(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd >= 0) return TempFile(File(fd), std::move(path));
    if (errno != EEXIST) return errno_failure();
  }
  return errc_failure(std::errc::file_exists);
}

TempFile::TempFile(TempFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::exchange(other.path_, {})), keep_(other.keep_) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept { return take_over(*this, std::move(other)); }

TempFile::~TempFile() {
  file_.close();
  if (!keep_ && !path_.empty()) ::unlink(path_.c_str());
}

Status<std::error_code> TempFile::persist(const Path& target) {
  if (path_.empty()) return errc_failure(std::errc::invalid_argument);
  if (file_.is_open()) {
    if (auto flushed = file_.flush(); !flushed) return flushed;
    file_.close();
  }
  if (auto moved = replace_file(path_, target); !moved) return moved;
  // The name is the target's now: nothing of ours is left to remove.
  path_.clear();
  return ok_status();
}

// ---------------------------------------------------------------- TempDir

Result<TempDir, std::error_code> TempDir::create(const Path& folder, std::string_view prefix) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    Path path = folder / (std::string(prefix) + random_alphanumeric(kRandomChars));
    if (::mkdir(path.c_str(), 0755) == 0) return TempDir(std::move(path));
    if (errno != EEXIST) return errno_failure();
  }
  return errc_failure(std::errc::file_exists);
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})), keep_(other.keep_) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept { return take_over(*this, std::move(other)); }

TempDir::~TempDir() {
  if (!keep_ && !path_.empty()) (void)remove_tree(path_);
}

}  // namespace vantorel::platform
