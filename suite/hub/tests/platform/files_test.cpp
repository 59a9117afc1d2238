#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/platform.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Whether a name is `prefix`, six ASCII letters or digits and `suffix`.
bool is_random_name(const std::string& name, std::string_view prefix, std::string_view suffix) {
  if (name.size() != prefix.size() + 6 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return false;
  }
  return std::all_of(name.begin() + prefix.size(), name.end() - suffix.size(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool closes_on_exec(const File& file) { return (::fcntl(file.native(), F_GETFD) & FD_CLOEXEC) != 0; }

// The lowest descriptor number that is free now.
int lowest_free_descriptor() {
  const int probe = ::dup(0);
  ::close(probe);
  return probe;
}

// While it lives, no descriptor at or above `limit` can be opened: with every one below
// it in use, each open fails (EMFILE) while renames, which need none, still work.
class DescriptorCap {
 public:
  explicit DescriptorCap(int limit) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit cap = saved_;
    cap.rlim_cur = static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_NOFILE, &cap);
  }
  ~DescriptorCap() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorCap(const DescriptorCap&) = delete;
  DescriptorCap& operator=(const DescriptorCap&) = delete;

 private:
  struct rlimit saved_ {};
};

TEST(Attributes, AreThoseOfThePathItself) {
  TempFolder tmp;
  write_file(tmp / "file", "12345");
  fs::create_directory(tmp / "folder");
  fs::create_directory_symlink(tmp / "folder", tmp / "link-to-folder");
  fs::create_symlink(tmp / "nowhere", tmp / "dangling");

  auto file = attributes_of(tmp / "file");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file->regular);
  EXPECT_FALSE(file->directory);
  EXPECT_EQ(file->size, 5u);

  auto folder = attributes_of(tmp / "folder");
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(is_real_directory(*folder));

  for (const char* link : {"link-to-folder", "dangling"}) {
    auto a = attributes_of(tmp / link);
    ASSERT_TRUE(a.ok()) << link;
    EXPECT_TRUE(a->name_surrogate) << link;
    EXPECT_FALSE(a->directory) << link;
    EXPECT_FALSE(is_real_directory(*a)) << link;
  }

  auto missing = attributes_of(tmp / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

  auto opened = open_for_reading(tmp / "file");
  ASSERT_TRUE(opened.ok());
  auto of_handle = opened->attributes();
  ASSERT_TRUE(of_handle.ok());
  EXPECT_TRUE(of_handle->regular);
  EXPECT_EQ(of_handle->size, 5u);
}

TEST(CreateDirectories, MakesEveryMissingParentAndAcceptsAnExistingFolder) {
  TempFolder tmp;
  EXPECT_TRUE(platform::create_directories(tmp / "a" / "b" / "c/").ok());
  EXPECT_TRUE(fs::is_directory(tmp / "a" / "b" / "c"));
  EXPECT_TRUE(platform::create_directories(tmp / "a" / "b").ok());

  write_file(tmp / "file", "x");
  EXPECT_FALSE(platform::create_directories(tmp / "file").ok());
  EXPECT_FALSE(platform::create_directories(tmp / "file" / "below").ok());

  // A dangling link is never followed into creating its target.
  fs::create_symlink(tmp / "target", tmp / "dangling");
  EXPECT_FALSE(platform::create_directories(tmp / "dangling").ok());
  EXPECT_FALSE(fs::exists(tmp / "target"));
  // A link to a folder is a folder that is there; whether it is a real one is the
  // caller's question.
  fs::create_directory_symlink(tmp / "a", tmp / "link-to-a");
  EXPECT_TRUE(platform::create_directories(tmp / "link-to-a").ok());
}

TEST(OpenFile, ReadingRefusesLinksFoldersAndFifos) {
  TempFolder tmp;
  write_file(tmp / "file", "0123456789");
  fs::create_symlink(tmp / "file", tmp / "link");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);

  EXPECT_FALSE(open_for_reading(tmp / "link").ok());
  auto folder = open_for_reading(tmp.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), std::errc::is_a_directory);
  EXPECT_FALSE(open_for_reading(tmp / "fifo").ok());  // and does not hang waiting for a writer
  EXPECT_EQ(open_for_reading(tmp / "missing").error(), std::errc::no_such_file_or_directory);

  auto file = open_for_reading(tmp / "file");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(closes_on_exec(*file));
  auto head = file->read_up_to(4);
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(*head, "0123");
  auto rest = file->read_up_to(100);
  ASSERT_TRUE(rest.ok());
  EXPECT_EQ(*rest, "456789");
}

TEST(OpenFile, LockFileIsCreatedNeverTruncatedAndNeverALink) {
  TempFolder tmp;
  {
    auto created = open_lock_file(tmp / "new.lock");
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(closes_on_exec(*created));
  }
  EXPECT_TRUE(fs::is_regular_file(tmp / "new.lock"));

  write_file(tmp / "kept.lock", "content");
  EXPECT_TRUE(open_lock_file(tmp / "kept.lock").ok());
  EXPECT_EQ(read_file(tmp / "kept.lock"), "content");

  write_file(tmp / "target", "untouched");
  fs::create_symlink(tmp / "target", tmp / "link.lock");
  fs::create_symlink(tmp / "absent", tmp / "dangling.lock");
  EXPECT_FALSE(open_lock_file(tmp / "link.lock").ok());
  EXPECT_FALSE(open_lock_file(tmp / "dangling.lock").ok());
  EXPECT_FALSE(fs::exists(tmp / "absent"));
  EXPECT_FALSE(open_lock_file(tmp / "missing-folder" / "x.lock").ok());
}

TEST(OpenFile, DirectoryRefusesALink) {
  TempFolder tmp;
  fs::create_directory(tmp / "folder");
  fs::create_directory_symlink(tmp / "folder", tmp / "link");
  auto dir = open_directory(tmp / "folder");
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(closes_on_exec(*dir));
  EXPECT_FALSE(open_directory(tmp / "link").ok());
}

TEST(ReplaceAndRemove, ReplaceMovesOverTheTargetAndRemoveDeletesOneFile) {
  TempFolder tmp;
  write_file(tmp / "new", "new");
  write_file(tmp / "target", "old");
  ASSERT_TRUE(replace_file(tmp / "new", tmp / "target").ok());
  EXPECT_EQ(read_file(tmp / "target"), "new");
  EXPECT_FALSE(fs::exists(tmp / "new"));
  EXPECT_EQ(replace_file(tmp / "new", tmp / "target").error(), std::errc::no_such_file_or_directory);

  EXPECT_TRUE(remove_file(tmp / "target").ok());
  EXPECT_EQ(remove_file(tmp / "target").error(), std::errc::no_such_file_or_directory);
  fs::create_directory(tmp / "folder");
  EXPECT_FALSE(remove_file(tmp / "folder").ok());
  EXPECT_TRUE(fs::is_directory(tmp / "folder"));
}

TEST(ReplaceAndRemove, AMoveThatHappenedIsReportedEvenWhenTheFolderCannotBeFlushed) {
  // Callers take a failure to mean that the target kept its old content (the installer
  // then deletes the build that a new record would name): once the move has been made,
  // failing to flush the folder after it must not say otherwise.
  TempFolder tmp;
  write_file(tmp / "new", "new");
  write_file(tmp / "target", "old");
  {
    DescriptorCap cap(lowest_free_descriptor());
    EXPECT_TRUE(replace_file(tmp / "new", tmp / "target").ok());
  }
  EXPECT_EQ(read_file(tmp / "target"), "new");

  auto temp = TempFile::create(tmp.path());
  ASSERT_TRUE(temp.ok());
  ASSERT_TRUE(temp->file().write_all("newer").ok());
  {
    // The temporary file's own descriptor is the last one below the cap; persist closes it
    // before the move, and it stays out of reach.
    DescriptorCap cap(temp->file().native());
    EXPECT_TRUE(temp->persist(tmp / "target").ok());
  }
  EXPECT_EQ(read_file(tmp / "target"), "newer");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(RemoveTree, RemovesLinksButNeverWhatTheyPointTo) {
  TempFolder tmp;
  fs::create_directories(tmp / "outside" / "inner");
  write_file(tmp / "outside" / "inner" / "keep.txt", "keep");
  write_file(tmp / "outside-file", "keep");

  const fs::path tree = tmp / "tree";
  fs::create_directories(tree / "a" / "b");
  write_file(tree / "a" / "b" / "f", "x");
  write_file(tree / "top", "x");
  fs::create_directory_symlink(tmp / "outside", tree / "a" / "to-outside");
  fs::create_symlink(tmp / "outside-file", tree / "to-file");
  fs::create_symlink(tmp / "nowhere", tree / "a" / "b" / "dangling");
  ASSERT_EQ(::mkfifo((tree / "fifo").c_str(), 0600), 0);

  ASSERT_TRUE(remove_tree(tree).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(read_file(tmp / "outside" / "inner" / "keep.txt"), "keep");
  EXPECT_EQ(read_file(tmp / "outside-file"), "keep");

  EXPECT_TRUE(remove_tree(tree).ok()) << "a missing folder is fine";

  // A link in the folder's own place goes, its target stays.
  fs::create_directory_symlink(tmp / "outside", tmp / "link-tree");
  ASSERT_TRUE(remove_tree(tmp / "link-tree").ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "link-tree")));
  EXPECT_TRUE(fs::exists(tmp / "outside" / "inner" / "keep.txt"));
}

TEST(RemoveTree, HandlesDeepAndWideTrees) {
  TempFolder tmp;
  // Deeper than the usual descriptor limit would allow with one open folder per level.
  const fs::path tree = tmp / "deep";
  std::string relative = "deep";
  for (int i = 0; i < 1500; ++i) relative += "/d";
  ASSERT_TRUE(platform::create_directories(tmp.path() / relative).ok());
  write_file(tmp.path() / relative / "leaf", "x");
  for (int i = 0; i < 300; ++i) fs::create_directory(tree / ("w" + std::to_string(i)));
  ASSERT_TRUE(remove_tree(tree).ok());
  EXPECT_FALSE(fs::exists(tree));
}

// What both owners of temporary entries promise: a moved-from owner removes nothing, an
// owner assigned over lets go of the entry it held, a dropped owner removes its entry
// with everything in it, and a kept one stays (its path goes to `kept`). `create` makes a
// new owner whose entry has something in it.
template <class Create>
void expect_removed_when_dropped_unless_kept(Create create, fs::path& kept) {
  fs::path path;
  {
    auto first = create();
    ASSERT_TRUE(first.ok());
    path = first->path();
    auto moved = std::move(*first);  // the moved-from object must not remove it
    EXPECT_TRUE(fs::exists(path));

    auto second = create();
    ASSERT_TRUE(second.ok());
    const fs::path second_path = second->path();
    moved = std::move(*second);
    EXPECT_FALSE(fs::exists(path)) << "an owner assigned over keeps its old entry";
    EXPECT_TRUE(fs::exists(second_path));
    path = second_path;
  }
  EXPECT_FALSE(fs::exists(path));

  {
    auto owner = create();
    ASSERT_TRUE(owner.ok());
    path = owner->path();
    owner->keep();
  }
  EXPECT_TRUE(fs::exists(path));
  kept = path;
}

TEST(TempFile, NamedCreatedPrivateAndRemovedWhenDropped) {
  TempFolder tmp;
  {
    auto temp = TempFile::create(tmp.path(), ".zip");
    ASSERT_TRUE(temp.ok());
    const fs::path path = temp->path();
    EXPECT_EQ(path.parent_path(), tmp.path());
    EXPECT_TRUE(is_random_name(path.filename().string(), ".tmp", ".zip")) << path;
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(closes_on_exec(temp->file()));
  }
  {
    auto plain = TempFile::create(tmp.path());
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(is_random_name(plain->path().filename().string(), ".tmp", "")) << plain->path();
  }
  fs::path kept;
  expect_removed_when_dropped_unless_kept(
      [&] {
        auto temp = TempFile::create(tmp.path(), ".zip");
        if (temp.ok()) {
          EXPECT_TRUE(temp->file().write_all("data").ok());
        }
        return temp;
      },
      kept);
  EXPECT_TRUE(fs::is_regular_file(kept));

  EXPECT_FALSE(TempFile::create(tmp / "missing").ok());
}

TEST(TempFile, PersistReplacesTheTargetWhole) {
  TempFolder tmp;
  write_file(tmp / "active.json", "old");
  fs::path path;
  {
    auto temp = TempFile::create(tmp.path());
    ASSERT_TRUE(temp.ok());
    path = temp->path();
    ASSERT_TRUE(temp->file().write_all("new content").ok());
    ASSERT_TRUE(temp->persist(tmp / "active.json").ok());
  }
  EXPECT_EQ(read_file(tmp / "active.json"), "new content");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);

  // A move that fails leaves the target alone and the temporary file to its owner,
  // who removes it.
  fs::create_directories(tmp / "busy" / "inside");
  {
    auto temp = TempFile::create(tmp.path());
    ASSERT_TRUE(temp.ok());
    path = temp->path();
    ASSERT_TRUE(temp->file().write_all("x").ok());
    EXPECT_FALSE(temp->persist(tmp / "busy").ok());
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(tmp / "busy" / "inside"));
}

TEST(TempDir, NamedWithPrefixAndRemovedWithContent) {
  TempFolder tmp;
  {
    auto dir = TempDir::create(tmp.path(), "build-");
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir->path().parent_path(), tmp.path());
    EXPECT_TRUE(is_random_name(dir->name(), "build-", "")) << dir->name();
  }
  fs::path kept;
  expect_removed_when_dropped_unless_kept(
      [&] {
        auto dir = TempDir::create(tmp.path(), "build-");
        if (dir.ok()) {
          fs::create_directories(dir->path() / "sub");
          write_file(dir->path() / "sub" / "file", "x");
        }
        return dir;
      },
      kept);
  EXPECT_TRUE(fs::is_directory(kept));
}

TEST(Random, AlphanumericDrawsFromTheWholeAlphabet) {
  const std::string text = random_alphanumeric(4000);
  ASSERT_EQ(text.size(), 4000u);
  std::set<char> seen(text.begin(), text.end());
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  EXPECT_EQ(seen.size(), 62u);  // each of the 62 is missing from 4000 draws with p < 1e-25
  EXPECT_EQ(random_alphanumeric(0), "");
  EXPECT_NE(random_alphanumeric(16), random_alphanumeric(16));
}

}  // namespace
}  // namespace vantorel::platform
