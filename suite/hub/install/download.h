#pragma once
// Download, verification and installation of one build: the package record
// and the service address are checked before any request; the answer's status
// and length are decided when its headers end, before any body byte is taken;
// the body streams through one reused 128 KiB block into a temporary archive
// while it is counted and hashed; only a body of the right size and SHA-256 is
// unpacked, and only an unpacked build with a sound executable becomes the
// current one.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "install/progress.h"
#include "platform/platform.h"
#include "platform/result.h"
#include "records/account.h"

namespace vantorel {

class HttpAgent;

inline constexpr std::size_t download_block_size = 128 * 1024;
inline constexpr std::uint64_t max_package_size = std::uint64_t{1} << 31;

// An answer's body, read piece by piece.
class BodyStream {
 public:
  virtual ~BodyStream() = default;
  // Reads up to buffer.size() bytes; 0 when the body has ended; none when
  // reading failed.
  virtual std::optional<std::size_t> read(std::span<std::byte> buffer) = 0;
};

// Checks, downloads and installs the package; on success its build is the
// program's current one. `base` is the client's base address, `token` the
// stored login's. The progress counter climbs to the package size.
Status<std::string> download_and_install(const Package& package, HttpAgent& agent, std::string_view base,
                                         std::string_view token, const std::shared_ptr<InstallProgress>& progress);

// Installs from an accepted answer's body: under the program's lock, into a
// temporary archive, then unpacked into a new build folder. On failure the
// program folder holds what it held before (it is created when missing).
Status<std::string> install_from_body(const platform::Path& program_dir, const Package& package, BodyStream& body,
                                      InstallProgress& progress);

// True when a "Content-Length" header is present and does not state the
// package's size: an optional "+" and decimal digits only, within 64 bits.
bool content_length_mismatch(std::optional<std::string_view> header, const Package& package);

// The message for any failure of the download's HTTP call.
std::string download_connect_error();

// The package checks made before any request; the message when one fails.
Status<std::string> check_package(const Package& package);

}  // namespace vantorel
