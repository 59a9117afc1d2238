// The stored login on real files in a private temporary folder, with
// LOCALAPPDATA and the per-user data folder pointed there.
#include "records/stored_login.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "assets/settings.h"
#include "temp_folder.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::read_file;
using testing::write_file;

std::string service_token(char fill = 'A') { return std::string(settings::token_prefix) + std::string(43, fill); }

Saved sample(char fill = 'A') {
  return Saved{"anna", service_token(fill), std::string(settings::service_origin) + "/", 4'102'444'800};
}

// A plain-token file as an older hub might have left it.
std::string plain_file(const Saved& s) { return session_file_text(s); }

class StoredLogin : public ::testing::Test {
 protected:
  TempFolder temp;
  ScopedEnv home{"HOME", temp.path().string()};
  ScopedEnv data{"XDG_DATA_HOME", (temp / "data").string()};
  ScopedEnv local{"LOCALAPPDATA", (temp / "local").string()};

  fs::path profile() const { return temp / "local" / "Vantorel"; }
  fs::path session() const { return profile() / "account-v2"; }
  fs::path legacy() const { return profile() / "hub" / "account-v2"; }

  void put(const fs::path& folder, const std::string& bytes) const {
    fs::create_directories(folder);
    write_file(folder / "session.json", bytes);
  }
};

TEST_F(StoredLogin, SessionDirNeedsAnAbsoluteLocalAppData) {
  EXPECT_EQ(session_dir(), session());
  for (const char* value : {"", "relative/folder", "C:name", "C:\\Users\\anna", "\\Users\\anna", "."}) {
    ScopedEnv bad("LOCALAPPDATA", std::string(value));
    EXPECT_FALSE(session_dir()) << value;
    EXPECT_FALSE(save_session(sample())) << value;
    EXPECT_FALSE(forget_session(sample().token)) << value;
    EXPECT_FALSE(load_session()) << value;
    EXPECT_FALSE(load_session_primary()) << value;
  }
  EXPECT_FALSE(fs::exists(temp / "C:name"));
}

TEST_F(StoredLogin, SavesTheCompactFormWithTheTokenProtected) {
  Saved s = sample();
  s.login = "an\"na\\";
  s.origin = "https://хаб.example/\t\x01";
  ASSERT_TRUE(save_session(s));

  const std::string text = read_file(session() / "session.json");
  EXPECT_EQ(text.find(s.token), std::string::npos) << "token stored in the clear";
  const std::string head = R"({"login":"an\"na\\","token":")";
  ASSERT_TRUE(text.starts_with(head)) << text;
  const auto token_end = text.find('"', head.size());
  const std::string stored_token = text.substr(head.size(), token_end - head.size());
  EXPECT_TRUE(platform::looks_protected(stored_token));
  EXPECT_EQ(text.substr(token_end),
            "\",\"origin\":\"https://хаб.example/\\t\\u0001\",\"expires_at\":4102444800}");

  EXPECT_EQ(load_session(), s);
  EXPECT_EQ(load_session_primary(), s);
  // Nothing but the file itself is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(session())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"session.json"});
  EXPECT_TRUE(fs::exists(profile() / ".account-v2.lock"));

  // A later sign-in replaces it whole.
  Saved next = sample('B');
  next.expires_at = -5;
  ASSERT_TRUE(save_session(next));
  EXPECT_EQ(load_session(), next);
}

// A store whose final move fails leaves no temporary file behind.
TEST_F(StoredLogin, FailedStoreLeavesNoTemporaryFile) {
  fs::create_directories(session() / "session.json" / "inside");
  EXPECT_FALSE(save_session(sample()));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(session())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"session.json"});
  EXPECT_TRUE(fs::is_directory(session() / "session.json" / "inside"));
}

TEST_F(StoredLogin, ReadsAnyJsonTheReaderAcceptsAndAPlainServiceToken) {
  const Saved s = sample();
  const std::string token = s.token;
  const struct {
    std::string text;
    bool reads;
  } cases[] = {
      {plain_file(s), true},
      {"\n { \"expires_at\" : 4102444800 ,\r\n\t\"origin\":\"" + s.origin + "\", \"extra\": [1, {\"x\": null}],"
       "\"token\":\"" + token + "\",\"login\":\"anna\" }\n\n",
       true},
      {R"(["anna",")" + token + R"(",")" + s.origin + R"(",4102444800])", true},
      {R"({"login":"anna","token":")" + token + R"(","expires_at":4102444800})", false},  // no origin
      {"\xEF\xBB\xBF" + plain_file(s), false},                                            // byte-order mark
      {plain_file(s) + "x", false},
      {R"({"login":"anna","token":"not-a-token","origin":"o","expires_at":1})", false},  // neither protected nor plain
      {R"({"login":"anna","token":"dp1:AAAA","origin":"o","expires_at":1})", false},     // damaged protection
      {"", false},
  };
  for (const auto& c : cases) {
    put(session(), c.text);
    const auto read = load_session();
    EXPECT_EQ(read.has_value(), c.reads) << c.text;
    if (read && c.reads) {
      EXPECT_EQ(*read, s);
    }
  }
}

TEST_F(StoredLogin, SizeLimitIsExactly8192Bytes) {
  std::string text = plain_file(sample());
  text.append(session_file_limit - text.size(), ' ');
  put(session(), text);
  EXPECT_TRUE(load_session());
  put(session(), text + " ");
  EXPECT_FALSE(load_session());
  // Forgetting keeps a file it cannot read, and succeeds.
  EXPECT_TRUE(forget_session(sample().token));
  EXPECT_TRUE(fs::exists(session() / "session.json"));
}

TEST_F(StoredLogin, ProtectedTokenOfAnotherComputerReadsAsNone) {
  ASSERT_TRUE(save_session(sample()));
  ASSERT_TRUE(load_session());
  // Another per-user data folder holds another protection key, as on another
  // computer or for another user.
  ScopedEnv elsewhere("XDG_DATA_HOME", (temp / "elsewhere").string());
  EXPECT_FALSE(load_session());
}

TEST_F(StoredLogin, LegacyFolderIsReadOnlyUntilTheSessionFolderExists) {
  put(legacy(), plain_file(sample('L')));
  EXPECT_EQ(load_session(), sample('L'));
  EXPECT_FALSE(load_session_primary());

  // An empty session folder hides the legacy file.
  fs::create_directories(session());
  EXPECT_FALSE(load_session());
  fs::remove(session());

  // Forgetting with any token creates the session folder and ends the legacy file's use.
  EXPECT_TRUE(forget_session("whatever"));
  EXPECT_TRUE(fs::is_directory(session()));
  EXPECT_FALSE(load_session());
  EXPECT_TRUE(fs::exists(legacy() / "session.json"));
  // A store never writes the legacy folder.
  ASSERT_TRUE(save_session(sample()));
  EXPECT_EQ(read_file(legacy() / "session.json"), plain_file(sample('L')));
}

TEST_F(StoredLogin, ForgetDeletesOnlyItsOwnToken) {
  ASSERT_TRUE(save_session(sample('A')));
  EXPECT_TRUE(forget_session(sample('B').token));
  EXPECT_EQ(load_session(), sample('A'));
  EXPECT_TRUE(forget_session(sample('A').token));
  EXPECT_FALSE(fs::exists(session() / "session.json"));
  EXPECT_FALSE(load_session());
  EXPECT_TRUE(forget_session(sample('A').token));  // already gone

  put(session(), "{damaged");
  EXPECT_TRUE(forget_session(sample('A').token));
  EXPECT_EQ(read_file(session() / "session.json"), "{damaged");
}

TEST_F(StoredLogin, LinksAreRefused) {
  const fs::path real = temp / "real";
  fs::create_directories(real);
  write_file(real / "session.json", plain_file(sample()));
  fs::create_directories(profile());

  // The session folder is a link: nothing is read, stored or forgotten through it.
  fs::create_directory_symlink(real, session());
  EXPECT_FALSE(load_session());
  EXPECT_FALSE(save_session(sample('B')));
  EXPECT_FALSE(forget_session(sample().token));
  EXPECT_EQ(read_file(real / "session.json"), plain_file(sample()));
  fs::remove(session());

  // "session.json" is a link, or a folder.
  fs::create_directories(session());
  fs::create_symlink(real / "session.json", session() / "session.json");
  EXPECT_FALSE(load_session());
  fs::remove(session() / "session.json");
  fs::create_directories(session() / "session.json");
  EXPECT_FALSE(load_session());
  fs::remove(session() / "session.json");

  // The legacy folder is a link.
  fs::remove(session());
  fs::create_directories(profile() / "hub");
  fs::create_directory_symlink(real, legacy());
  EXPECT_FALSE(load_session());

  // The profile folder is a link.
  fs::remove_all(profile());
  fs::create_directory_symlink(real, profile());
  EXPECT_FALSE(save_session(sample()));
  EXPECT_FALSE(fs::exists(real / ".account-v2.lock"));
}

// A second process holds the profile lock; a store or forget waits for it and
// writes nothing meanwhile.
TEST_F(StoredLogin, WritersWaitForAnotherProcessHoldingTheLock) {
  for (const bool store : {true, false}) {
    if (!store) {
      ASSERT_TRUE(save_session(sample()));
    }
    int locked[2], verdict[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(verdict), 0);
    const std::string before = read_file(session() / "session.json");
    // Timed from before the child exists, so that a parent slow to run again
    // (a busy machine) still counts the whole hold.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto lock = lock_profile(profile());
      char c = lock ? 'L' : 'E';
      (void)!write(locked[1], &c, 1);
      usleep(400'000);
      // While the lock is held, the waiting writer must not have touched the file.
      c = read_file(session() / "session.json") == before ? 'Y' : 'N';
      (void)!write(verdict[1], &c, 1);
      _exit(0);  // closing the handle releases the lock
    }
    char c = 0;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    EXPECT_TRUE(store ? save_session(sample('B')) : forget_session(sample().token));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_EQ(read(verdict[0], &c, 1), 1);
    EXPECT_EQ(c, 'Y');
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(load_session_primary().has_value(), store);
    for (int fd : {locked[0], locked[1], verdict[0], verdict[1]}) close(fd);
  }
}

}  // namespace
}  // namespace vantorel
