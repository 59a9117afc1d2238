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

std::weak_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_num = all_digits(a);
  const bool b_num = all_digits(b);
  if (a_num && b_num) {
    // No leading zeros, so the longer number is the larger; this also orders
    // numbers beyond 64 bits correctly.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_num != b_num) return a_num ? std::weak_ordering::less : std::weak_ordering::greater;
  return a.compare(b) <=> 0;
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
  const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); c != 0) return c;
  }
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace vantorel
