/*
 * Checks a package record, then streams its body through BodyInstaller into a temporary archive
 * while counting and hashing it, and turns a verified archive into the program's current build.
 * The calls must come in order: begin() creates the folder, lock, archive, SHA-256 context and
 * block; commit() or take() fill the block, and store_block() writes each full block and feeds it
 * to the digest; finish() stores the tail, compares size and digest, unpacks, checks the
 * executable, rewrites active.json and removes replaced builds. install_from_body is the pulling
 * driver of this sequence.
 */
#include "install/download.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "install/archive.h"
#include "install/body_installer.h"
#include "install/folders.h"
#include "install/messages.h"
#include "install/semver.h"

namespace vantorel {
namespace {

using platform::Path;

bool is_lower_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

namespace detail {

Status<std::string> BodyInstaller::begin() {
  // The folder must exist first, because the lock file lives inside it and acquire_install_lock
  // does not create it.
  if (!platform::create_directories(dir_)) return fail(install_messages::write_failed);
  auto lock = acquire_install_lock(dir_);
  if (!lock) return fail(lock.error());
  lock_ = std::move(*lock);
  auto archive = platform::TempFile::create(dir_, ".zip");
  if (!archive) return fail(install_messages::write_failed);
  archive_.emplace(std::move(*archive));
  // A failure to set up SHA-256 is reported like a write failure.
  digest_.reset(EVP_MD_CTX_new());
  if (!digest_ || EVP_DigestInit_ex(digest_.get(), EVP_sha256(), nullptr) != 1) {
    return fail(install_messages::write_failed);
  }
  // The block is sized once here; before begin() space() is empty.
  block_.resize(download_block_size);
  return ok_status();
}

Status<std::string> BodyInstaller::commit(std::size_t count) {
  // The count grows before the check, so an overstep fails before anything is stored: with size
  // 100, commits of 60 then 50 reach 110 and fail while those 50 bytes are still only in the
  // block.
  received_ += count;
  // Nothing past the announced size is ever written.
  if (received_ > package_.size) return fail(install_messages::invalid_build);
  filled_ += count;
  // Storing at once empties the block, so space() is never empty when a reader or take() asks for
  // it next.
  if (filled_ == block_.size()) return store_block();
  return ok_status();
}

Status<std::string> BodyInstaller::take(std::span<const std::byte> piece) {
  while (!piece.empty()) {
    // n is never 0, since the block always has room here. For example, a 300 KiB piece into an
    // empty block stores two 128 KiB blocks and leaves 44 KiB in the block.
    const std::size_t n = std::min(piece.size(), space().size());
    std::memcpy(space().data(), piece.data(), n);
    piece = piece.subspan(n);
    if (auto stored = commit(n); !stored) return stored;
  }
  return ok_status();
}

Status<std::string> BodyInstaller::finish() {
  if (filled_ > 0) {
    if (auto stored = store_block(); !stored) return stored;
  }
  // Short-circuit: digest_hex(), which finalizes the context, is reached only when the size
  // matches.
  if (received_ != package_.size || digest_hex() != package_.sha256) {
    return fail(install_messages::digest_mismatch);
  }
  auto build = platform::TempDir::create(dir_, "build-");
  if (!build) return fail(install_messages::write_failed);
  if (auto unpacked = extract_build(archive_->path(), build->path()); !unpacked) return unpacked;
  const auto executable = find_executable(build->path(), package_.product, package_.platform);
  if (!executable) return fail(install_messages::invalid_build);
  // The folder is kept only after active.json names it, so every return before keep() leaves it
  // un-kept.
  if (auto checked = check_windows_executable(*executable, package_.platform); !checked) return checked;

  // The new previous is the old record's launchable build: its current if that still has an
  // executable, else its previous.
  const auto old = read_active_file(dir_);
  std::optional<Build> previous;
  if (old) {
    if (auto launchable = launchable_build_of(dir_, *old, package_.product, package_.platform)) {
      previous = std::move(launchable->build);
    }
  }
  const Build current{build->name(), package_.version};
  if (auto written = write_active_file(dir_, Selection{current, previous}); !written) return written;
  build->keep();

  if (old) {
    // Old builds that are neither the new current nor the kept previous are removed, and removal
    // failures are ignored. Example: old {A, B} with A launchable gives {C, A} and removes B; if
    // only B is launchable, it gives {C, B} and removes A. build_dir_path refuses bad names and
    // links.
    for (const std::optional<Build>& replaced : {std::optional(old->current), old->previous}) {
      if (!replaced || replaced->directory == current.directory) continue;
      if (previous && replaced->directory == previous->directory) continue;
      if (const auto folder = build_dir_path(dir_, *replaced)) (void)platform::remove_tree(*folder);
    }
  }
  return ok_status();
}

Status<std::string> BodyInstaller::store_block() {
  const std::span<const std::byte> data = std::span(block_).first(filled_);
  if (!archive_->file().write_all(data)) return fail(install_messages::write_failed);
  if (EVP_DigestUpdate(digest_.get(), data.data(), data.size()) != 1) return fail(install_messages::write_failed);
  filled_ = 0;
  // The block is empty again, so every byte received is stored.
  progress_.bytes.store(received_, std::memory_order_relaxed);
  return ok_status();
}

std::string BodyInstaller::digest_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Finalization failure gives an empty text.
  if (EVP_DigestFinal_ex(digest_.get(), digest, &length) != 1) return {};
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, then low, giving lowercase hex like the package record's.
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace detail

Status<std::string> check_package(const Package& package) {
  // The URL must be exactly the path built from the product and digest, so the request can reach
  // no other resource.
  const bool sound = package.platform == "windows" && package.architecture == "x64" &&
                     package.filename.ends_with(".zip") && package.sha256.size() == 64 &&
                     is_lower_hex(package.sha256) && package.size >= 1 && package.size <= max_package_size &&
                     is_semver(package.version) &&
                     package.url == "/v2/packages/" + package.product + "/windows/" + package.sha256;
  if (!sound) return fail(install_messages::invalid_build);
  return ok_status();
}

// An absent header is no mismatch. Empty text, a lone "+", any non-digit or overflow counts as a
// mismatch. "+0042" with size 42 gives false.
bool content_length_mismatch(std::optional<std::string_view> header, const Package& package) {
  if (!header) return false;
  std::string_view digits = *header;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return true;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // This guarantees value * 10 + digit stays within 64 bits before it is computed.
    if (value > (UINT64_MAX - digit) / 10) return true;
    value = value * 10 + digit;
  }
  return value != package.size;
}

std::string download_connect_error() { return std::string(install_messages::connect_failed); }

// The installer, and with it the lock and temporary archive, lives until this function returns.
Status<std::string> install_from_body(const Path& program_dir, const Package& package, BodyStream& body,
                                      InstallProgress& progress) {
  detail::BodyInstaller installer(program_dir, package, progress);
  if (auto begun = installer.begin(); !begun) return begun;
  while (true) {
    const auto count = body.read(installer.space());
    // none means reading failed; 0 means the body ended.
    if (!count) return fail(install_messages::download_interrupted);
    if (*count == 0) break;
    if (auto taken = installer.commit(*count); !taken) return taken;
  }
  return installer.finish();
}

}  // namespace vantorel
