#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

class Protect : public ::testing::Test {
 protected:
  fs::path key_file() const { return *protection_key_file(); }

  TempFolder tmp_;
  ScopedEnv data_{"XDG_DATA_HOME", tmp_.path().string()};
};

constexpr const char* kToken = "vt_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde";

TEST_F(Protect, RoundTripsAndNeverLooksLikeAToken) {
  ASSERT_EQ(protection_key_file(), tmp_ / "Vantorel" / "protect" / "dp1.key");
  const std::string secrets[] = {kToken, "", std::string("with\0zero", 9), "Пароль ✓", std::string(5000, 'x')};
  for (const auto& secret : secrets) {
    auto sealed = protect_secret(secret);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(looks_protected(*sealed));
    EXPECT_EQ(sealed->find(secret.substr(0, 20)), secret.empty() ? 0 : std::string::npos);
    EXPECT_EQ(sealed->substr(0, 4), "dp1:");
    EXPECT_EQ(sealed->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 4),
              std::string::npos);
    EXPECT_EQ(unprotect_secret(*sealed), secret);
  }
  EXPECT_NE(protect_secret(kToken), protect_secret(kToken)) << "each sealing draws its own nonce";
  EXPECT_FALSE(looks_protected(kToken));

  // The key is private to the user.
  EXPECT_EQ(fs::status(key_file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(key_file().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::file_size(key_file()), 32u);
}

TEST_F(Protect, RefusesTamperedOrForeignText) {
  auto sealed = protect_secret(kToken);
  ASSERT_TRUE(sealed.has_value());
  std::string flipped = *sealed;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  const std::string bad[] = {
      flipped,
      sealed->substr(0, sealed->size() - 1),
      sealed->substr(0, sealed->size() - 4),
      *sealed + "AAAA",
      "dp1:",
      "dp1:@@@@",
      "dp1:" + sealed->substr(4) + "=",
      "DP1:" + sealed->substr(4),
      kToken,
  };
  for (const auto& text : bad) EXPECT_FALSE(unprotect_secret(text).has_value()) << text;
}

TEST_F(Protect, AnotherKeyCannotTurnItBack) {
  auto sealed = protect_secret(kToken);
  ASSERT_TRUE(sealed.has_value());
  // Another user's or computer's key: a different key file in the same place.
  fs::remove(key_file());
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());
  EXPECT_FALSE(fs::exists(key_file())) << "turning back never makes a key";
  auto other = protect_secret(kToken);
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());
  EXPECT_EQ(unprotect_secret(*other), kToken);
}

TEST_F(Protect, RefusesAKeyFileOthersCouldReadOrThatIsALink) {
  auto sealed = protect_secret(kToken);
  ASSERT_TRUE(sealed.has_value());
  const std::string key = testing::read_file(key_file());

  fs::permissions(key_file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());
  EXPECT_FALSE(protect_secret(kToken).has_value()) << "a refused key file is not replaced";
  EXPECT_EQ(testing::read_file(key_file()), key);

  fs::rename(key_file(), tmp_ / "elsewhere.key");
  fs::permissions(tmp_ / "elsewhere.key", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(tmp_ / "elsewhere.key", key_file());
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());

  fs::remove(key_file());
  fs::rename(tmp_ / "elsewhere.key", key_file());
  EXPECT_EQ(unprotect_secret(*sealed), kToken);

  // A key folder that others may change is not trusted either.
  fs::permissions(key_file().parent_path(), fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());
}

}  // namespace
}  // namespace vantorel::platform
