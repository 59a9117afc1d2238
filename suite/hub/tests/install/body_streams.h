#pragma once
// Answer bodies for install_from_body, fed from memory, and packages that
// describe them.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "install/download.h"

namespace vantorel::testing {

// A package record whose size and digest are those of `archive`.
Package package_for(const std::string& archive, const std::string& product = "paint",
                    const std::string& version = "1.2.3");

// A build archive with the program's executable and a little more.
std::string build_archive(const std::string& product = "paint", const std::string& extra = "readme");

// Hands out `bytes` in pieces of at most `piece` bytes; fails reading once
// `fail_at` bytes have gone, when given.
class MemoryBody : public BodyStream {
 public:
  explicit MemoryBody(std::string bytes, std::size_t piece = 16 * 1024, std::optional<std::size_t> fail_at = {})
      : bytes_(std::move(bytes)), piece_(piece), fail_at_(fail_at) {}
  std::optional<std::size_t> read(std::span<std::byte> buffer) override {
    if (fail_at_ && at_ >= *fail_at_) return std::nullopt;
    std::size_t n = std::min({buffer.size(), piece_, bytes_.size() - at_});
    if (fail_at_) n = std::min(n, *fail_at_ - at_);
    std::memcpy(buffer.data(), bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::optional<std::size_t> fail_at_;
  std::size_t at_ = 0;
};

}  // namespace vantorel::testing
