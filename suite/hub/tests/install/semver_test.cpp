/*
 * Checks which version strings is_semver accepts, the fields parse_semver splits out and the order
 * compare_precedence gives, including build metadata that does not count and numeric identifiers
 * too large for 64 bits.
 */
#include "install/semver.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(SemVer, Grammar) {
  // The largest 64-bit value is allowed as the major version, and a 23-digit numeric pre-release
  // identifier is accepted although it exceeds 64 bits.
  for (const char* good : {"0.0.0", "1.2.3", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7",
                           "1.0.0-x.7.z.92", "1.0.0-x-y-z.--", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
                           "1.0.0+21AF26D3----117B344092BD", "1.0.0-rc.1+build.001", "1.0.0-0alpha",
                           "18446744073709551615.0.0", "1.0.0-99999999999999999999999"}) {
    EXPECT_TRUE(is_semver(good)) << good;
  }
  // Rejected here: leading zeros in the core or in a numeric pre-release, empty identifiers,
  // surrounding blanks, a second plus, underscore or non-ASCII characters, and a major version one
  // above the 64-bit maximum.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+",
                          "1.2.3-01", "1.2.3-alpha..1", "1.2.3-alpha_1", "1.2.3+a+b", "1.2.3 ", " 1.2.3", "1.2.-3",
                          "18446744073709551616.0.0", "a.b.c", "1.2.3-é", "-1.2.3", "+1.2.3", "1..3"}) {
    EXPECT_FALSE(is_semver(bad)) << bad;
  }
  const auto v = parse_semver("1.20.300-rc.1+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 20u);
  EXPECT_EQ(v->patch, 300u);
  // Pre-release and build parts are split at dots into string identifiers.
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "7"}));
}

TEST(SemVer, Precedence) {
  // The standard's own chain, in ascending order.
  const std::vector<std::string> chain = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                          "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                                          "1.0.1",        "1.1.0",         "2.0.0",            "10.0.0"};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    for (std::size_t j = 0; j < chain.size(); ++j) {
      const auto order = compare_precedence(*parse_semver(chain[i]), *parse_semver(chain[j]));
      // Every ordered pair is compared, so the chain must be strictly ascending, each version
      // equivalent to itself, and each result the mirror of its reverse.
      EXPECT_EQ(order, i <=> j) << chain[i] << " vs " << chain[j];
    }
  }
  // Versions differing only in build metadata are equivalent, which is why the result is a weak
  // ordering.
  EXPECT_EQ(compare_precedence(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b")), std::weak_ordering::equivalent);
  // Numeric identifiers compare as numbers, so 9 comes before 10 although "10" sorts first as
  // text.
  EXPECT_EQ(compare_precedence(*parse_semver("1.0.0-9"), *parse_semver("1.0.0-10")), std::weak_ordering::less);
  // A numeric identifier too large for 64 bits still ranks below an alphanumeric one.
  EXPECT_EQ(compare_precedence(*parse_semver("1.0.0-99999999999999999999"), *parse_semver("1.0.0-a")),
            std::weak_ordering::less);
}

}  // namespace
}  // namespace vantorel
