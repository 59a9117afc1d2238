#include "install/semver.h"

#include <algorithm>

#include "records/json.h"

namespace vantorel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// A numeric identifier: "0" or digits without a leading zero.
bool is_numeric_identifier(std::string_view s) {
  return !s.empty() && all_digits(s) && (s.size() == 1 || s[0] != '0');
}

// Splits at "."; every identifier must be non-empty and made of [0-9A-Za-z-].
std::optional<std::vector<std::string>> split_identifiers(std::string_view s) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t dot = s.find('.');
    const std::string_view part = s.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return std::nullopt;
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    s.remove_prefix(dot + 1);
  }
}

std::string_view without_leading_zeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

std::weak_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_num = all_digits(a);
  const bool b_num = all_digits(b);
  if (a_num && b_num) {
    // Without leading zeros (build metadata may carry them) the longer number
    // is the larger; this also orders numbers beyond 64 bits correctly.
    const std::string_view x = without_leading_zeros(a), y = without_leading_zeros(b);
    if (x.size() != y.size()) return x.size() <=> y.size();
    return x.compare(y) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::weak_ordering::less : std::weak_ordering::greater;
  return a.compare(b) <=> 0;
}

// Identifier lists left to right; a list that is a prefix of the other comes first.
std::weak_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  return a.size() <=> b.size();
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  std::string_view core = text;
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = split_identifiers(text.substr(plus + 1));
    if (!build) return std::nullopt;
    v.build = std::move(*build);
    core = text.substr(0, plus);
  }
  const std::size_t dash = core.find('-');
  if (dash != std::string_view::npos) {
    auto pre = split_identifiers(core.substr(dash + 1));
    if (!pre) return std::nullopt;
    for (const std::string& id : *pre) {
      if (all_digits(id) && !is_numeric_identifier(id)) return std::nullopt;
    }
    v.pre_release = std::move(*pre);
    core = core.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = core.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    // Major, minor and patch follow the count-key rule exactly: digits, no
    // leading zero, within 64 bits.
    const auto number = json::parse_count_key(core.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    core = i < 2 ? core.substr(dot + 1) : std::string_view();
  }
  return v;
}

std::weak_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // A release outranks any of its pre-releases.
    return a.pre_release.empty() <=> b.pre_release.empty();
  }
  return compare_identifiers(a.pre_release, b.pre_release);
}

std::weak_ordering compare_release_order(const SemVer& a, const SemVer& b) {
  if (auto c = compare_precedence(a, b); c != 0) return c;
  if (a.build.empty() || b.build.empty()) return b.build.empty() <=> a.build.empty();
  return compare_identifiers(a.build, b.build);
}

}  // namespace vantorel
