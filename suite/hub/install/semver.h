#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build
// metadata) in the standard grammar, with their precedence order.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated identifiers after "-"; empty for a release.
  std::vector<std::string> pre_release;
  // Dot-separated identifiers after "+"; not in the precedence, but the
  // last key of the update order.
  std::vector<std::string> build;
};

// Parses the whole text. Numeric parts and numeric pre-release identifiers may
// not carry leading zeros; identifiers are non-empty runs of [0-9A-Za-z-];
// major, minor and patch must fit 64 bits. None for anything else (also for
// blanks around the text or a leading "v").
std::optional<SemVer> parse_semver(std::string_view text);

inline bool is_semver(std::string_view text) { return parse_semver(text).has_value(); }

// Precedence: major, minor and patch numerically; a pre-release comes before
// its release; pre-release identifiers left to right, numeric ones by value and
// below alphanumeric ones, alphanumeric ones by ASCII order, and a shorter list
// first when it is a prefix of the other. Build metadata is ignored, so two
// versions that differ only there are equivalent.
std::weak_ordering compare_precedence(const SemVer& a, const SemVer& b);

// The order in which builds replace one another: precedence first, then the
// build metadata, identifier by identifier like the pre-release identifiers (numeric
// ones by value, below alphanumeric ones, a shorter prefix list first), no
// metadata before any. A republished "1.2.0+build.2" thus replaces "+build.1".
std::weak_ordering compare_release_order(const SemVer& a, const SemVer& b);

}  // namespace vantorel
