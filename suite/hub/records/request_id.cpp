/*
 * Makes a request id: 16 random bytes from the platform written as 32 lower-case hex digits.
 */
#include <array>
#include <cstddef>

#include "platform/platform.h"
#include "records/credentials.h"

namespace vantorel {

std::string new_request_id() {
  std::array<std::byte, 16> bytes{};
  platform::random_bytes(bytes);
  static constexpr char hex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (const std::byte b : bytes) {
    // High nibble first, so byte 0x3a gives "3a".
    id.push_back(hex[std::to_integer<unsigned>(b) >> 4]);
    id.push_back(hex[std::to_integer<unsigned>(b) & 15]);
  }
  return id;
}

}  // namespace vantorel
