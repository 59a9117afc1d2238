#pragma once
// Installation of one accepted answer's body (internal to the installer).
#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "install/progress.h"
#include "platform/platform.h"
#include "platform/result.h"
#include "records/account.h"

namespace vantorel::detail {

struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The body arrives either pulled into the block (install_from_body) or pushed
// in pieces by the HTTP client (download_and_install); both gather into the
// same single block of download_block_size bytes.
class BodyInstaller {
 public:
  BodyInstaller(platform::Path program_dir, const Package& package, InstallProgress& progress)
      : dir_(std::move(program_dir)), package_(package), progress_(progress) {}

  // Program folder, lock and temporary archive.
  Status<std::string> begin();
  // The unfilled rest of the block, for a reader to fill and commit().
  std::span<std::byte> space() { return std::span(block_).subspan(filled_); }
  // `count` more bytes are in the block; a full block is stored at once.
  Status<std::string> commit(std::size_t count);
  // A piece pushed by the HTTP client, copied into the block.
  Status<std::string> take(std::span<const std::byte> piece);
  // The body has ended whole: last block, size and digest, unpacking, the
  // executable, the new record and the removal of replaced builds.
  Status<std::string> finish();

 private:
  Status<std::string> store_block();
  std::string digest_hex();

  platform::Path dir_;
  const Package& package_;
  InstallProgress& progress_;
  // Destroyed in reverse order: the temporary archive goes before the lock.
  platform::File lock_;
  std::optional<platform::TempFile> archive_;
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest_;
  std::vector<std::byte> block_;
  std::size_t filled_ = 0;
  // Every byte taken, stored or still in the block.
  std::uint64_t received_ = 0;
};

}  // namespace vantorel::detail
