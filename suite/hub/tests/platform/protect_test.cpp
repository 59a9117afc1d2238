/*
 * Tests the secret sealing in platform.h: protect_secret turns text into a "dp1:" string,
 * unprotect_secret turns it back, and looks_protected tells the sealed form apart. The Protect
 * fixture gives each test its own data folder through XDG_DATA_HOME and its own list of machine-id
 * files, so the key file and the id are fresh for every test. Members are built in declaration
 * order: tmp_ first, then the environment and the id files that point into it. They are torn down
 * in reverse, so the global id list and the variable are restored before the folder goes away.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

class Protect : public ::testing::Test {
 protected:
  // Dereferences without a check, because XDG_DATA_HOME is always set by the fixture, and the
  // first test asserts that the key path exists.
  fs::path key_file() const { return *protection_key_file(); }

  // Points the machine id at files of the test's own, for the test's duration.
  struct MachineIdFiles {
    // saved is filled by its default initializer before this body runs, so it keeps the previous
    // list before set_machine_id_files replaces it.
    explicit MachineIdFiles(std::vector<fs::path> files) { set_machine_id_files(std::move(files)); }
    ~MachineIdFiles() { set_machine_id_files(saved); }
    std::vector<fs::path> saved = machine_id_files();
  };

  TempFolder tmp_;
  ScopedEnv data_{"XDG_DATA_HOME", tmp_.path().string()};
  MachineIdFiles machine_{{tmp_ / "machine-id"}};

  // The fixture's own machine id, in the one file that machine_ points to.
  void SetUp() override { testing::write_file(tmp_ / "machine-id", "0123456789abcdef0123456789abcdef\n"); }
};

constexpr const char* kToken = "vt_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde";

TEST_F(Protect, RoundTripsAndNeverLooksLikeAToken) {
  ASSERT_EQ(protection_key_file(), tmp_ / "Vantorel" / "protect" / "dp1.key");
  // Covers an empty secret, one with an embedded zero byte (9 bytes, kept by the explicit length),
  // non-ASCII UTF-8 and a 5000-byte secret.
  const std::string secrets[] = {kToken, "", std::string("with\0zero", 9), "Пароль ✓", std::string(5000, 'x')};
  for (const auto& secret : secrets) {
    auto sealed = protect_secret(secret);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(looks_protected(*sealed));
    // For the empty secret, substr gives "" and find("") returns 0. For the others, the first 20
    // bytes of the secret must not appear in the sealed text.
    EXPECT_EQ(sealed->find(secret.substr(0, 20)), secret.empty() ? 0 : std::string::npos);
    EXPECT_EQ(sealed->substr(0, 4), "dp1:");
    // After the 4-character prefix, only the URL-safe base64 alphabet may appear: no padding, no
    // '+' or '/'.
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
  // Index 10 lies in the encoded body past "dp1:". Picking 'B' when the character is already 'A'
  // guarantees a change.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  // Cut by one or four characters, extended by four, an empty body, characters outside the
  // alphabet, a padding '=', a prefix in the wrong case, and unsealed text.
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

  // Adding group read makes the key unusable for both directions. The file is left as it was, with
  // the same bytes.
  fs::permissions(key_file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());
  EXPECT_FALSE(protect_secret(kToken).has_value()) << "a refused key file is not replaced";
  EXPECT_EQ(testing::read_file(key_file()), key);

  // A well-formed 0600 key reached through a symbolic link at the expected path is refused too.
  fs::rename(key_file(), tmp_ / "elsewhere.key");
  fs::permissions(tmp_ / "elsewhere.key", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(tmp_ / "elsewhere.key", key_file());
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());

  // Putting the same key back as a regular file opens the text again, so the refusal above came
  // from the link alone.
  fs::remove(key_file());
  fs::rename(tmp_ / "elsewhere.key", key_file());
  EXPECT_EQ(unprotect_secret(*sealed), kToken);

  // A key folder that others may change is not trusted either.
  fs::permissions(key_file().parent_path(), fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(unprotect_secret(*sealed).has_value());
}

// The machine id is read from the first candidate file that holds one; another
// id does not open what was sealed, and without any id protection still works,
// bound to the key file and the user alone.
TEST_F(Protect, BoundToTheMachineIdWhereThereIsOne) {
  // missing is never written. blank holds only whitespace, which, by the cases below, counts as
  // holding no id.
  const fs::path one = tmp_ / "one", two = tmp_ / "two", blank = tmp_ / "blank", missing = tmp_ / "missing";
  testing::write_file(one, "machine-one\n");
  testing::write_file(two, "machine-two");
  testing::write_file(blank, " \n");
  std::optional<std::string> sealed;
  {
    MachineIdFiles files({one, two});
    sealed = protect_secret(kToken);
    ASSERT_TRUE(sealed);
  }
  // {missing, one} and {blank, one} open because the first two entries are skipped. {two, one}
  // does not, because two now comes first. {missing, blank} and {} give no id at all, which
  // differs from sealing under one.
  const struct {
    std::vector<fs::path> files;
    bool opens;
  } cases[] = {
      {{one, two}, true},
      {{missing, one}, true},
      {{blank, one}, true},
      {{two, one}, false},
      {{two}, false},
      {{missing, blank}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    MachineIdFiles files(c.files);
    EXPECT_EQ(unprotect_secret(*sealed).has_value(), c.opens) << ::testing::PrintToString(c.files);
  }

  // Sealed without any id, the text opens only while there is still no id. Once one appears, it no
  // longer opens.
  MachineIdFiles none({missing, tmp_ / "also-missing"});
  const auto without_id = protect_secret(kToken);
  ASSERT_TRUE(without_id) << "no machine id must not lock the user out";
  EXPECT_EQ(unprotect_secret(*without_id), kToken);
  MachineIdFiles appeared({one});
  EXPECT_FALSE(unprotect_secret(*without_id).has_value());
}

// Another user with the same key file (as root can arrange) does not open it.
TEST_F(Protect, BoundToTheUser) {
  // Changing the effective user needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t other = 4242;
  const auto sealed = protect_secret(kToken);
  ASSERT_TRUE(sealed);
  // lchown does not follow links. The recursive iterator skips tmp_ itself, which is why it is
  // changed separately below.
  for (const auto& entry : fs::recursive_directory_iterator(tmp_.path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), other, other), 0) << entry.path();
  }
  ASSERT_EQ(::chown(tmp_.path().c_str(), other, other), 0);
  std::optional<std::string> as_other, sealed_as_other;
  // Results are only stored while acting as the other user. Assertions run after seteuid(0), so a
  // failing check cannot return early and leave the process as uid 4242.
  ASSERT_EQ(::seteuid(other), 0);
  as_other = unprotect_secret(*sealed);
  sealed_as_other = protect_secret(kToken);
  const auto opened_as_other = sealed_as_other ? unprotect_secret(*sealed_as_other) : std::nullopt;
  ASSERT_EQ(::seteuid(0), 0);
  EXPECT_FALSE(as_other.has_value());
  // Sealing and opening still work as the other user with the same file, so the failure above
  // comes from the user binding.
  EXPECT_EQ(opened_as_other, kToken) << "the key file is usable by the other user";
}

}  // namespace
}  // namespace vantorel::platform
