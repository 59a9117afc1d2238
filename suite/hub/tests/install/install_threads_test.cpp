// The install worker against other threads: the progress counter read while it
// climbs, and a second install of the same program while the first holds the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "body_streams.h"
#include "install/download.h"
#include "install/messages.h"
#include "install_fixture.h"
#include "zip_writer.h"

namespace vantorel {
namespace {

using testing::ZipEntry;

// Builds an archive from the test executable and a text file of comma-separated numbers. The loop
// tests the length before each append, so the text stops at the first length of at least 1,048,576
// + 12,345 = 1,060,921 bytes, which spans many download blocks.
std::string large_archive() {
  std::string payload;
  for (int i = 0; payload.size() < (1u << 20) + 12345; ++i) payload += std::to_string(i * 7919) + ",";
  return testing::make_zip({ZipEntry::file("vantorel-paint.exe", testing::windows_executable()),
                            ZipEntry::file("data.txt", payload)});
}

using InstallThreadsTest = testing::ProgramFolderTest;

// A second thread samples the counter in a busy loop while the install runs on the test thread,
// and keeps each value that differs from the last one it saw. Every sample must then rise and be
// either a whole number of blocks or the archive size.
TEST_F(InstallThreadsTest, ProgressClimbsBlockByBlockToTheSize) {
  const std::string archive = large_archive();
  auto progress = new_progress();
  std::atomic<bool> done{false};
  std::vector<std::uint64_t> seen;
  // Only the reader writes seen, and the test thread reads it only after join, which orders the
  // two.
  std::thread reader([&] {
    while (!done.load()) {
      const std::uint64_t v = progress->bytes.load(std::memory_order_relaxed);
      if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
  });
  testing::MemoryBody body(archive, 16 * 1024);
  const auto result = install_from_body(folder(), testing::package_for(archive), body, *progress);
  // Set only after the install returns, so the last samples can include the final size.
  done = true;
  reader.join();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(progress->bytes.load(), archive.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(seen[i], seen[i - 1]);
    }
    // With a block size B, a sample of 2B passes, and one of 2B + 100 fails unless it equals the
    // archive size, whose last block may be partial.
    EXPECT_TRUE(seen[i] % download_block_size == 0 || seen[i] == archive.size()) << seen[i];
  }
}

// Before each piece it hands out, notes whether the counter shows every whole
// block handed out so far (and nothing of the block still being filled).
class WatchedBody : public BodyStream {
 public:
  WatchedBody(std::string bytes, const InstallProgress& progress) : inner_(std::move(bytes)), progress_(progress) {}
  std::optional<std::size_t> read(std::span<std::byte> buffer) override {
    const std::uint64_t shown = progress_.bytes.load(std::memory_order_relaxed);
    // The expected value is handed_ rounded down to whole blocks. After 2.5 blocks have been
    // handed out, the counter must show exactly 2 blocks: not the half block still being filled,
    // and not less.
    if (shown != handed_ / download_block_size * download_block_size) mismatches_.push_back({handed_, shown});
    const auto n = inner_.read(buffer);
    // A read that returns nothing adds nothing to the count.
    if (n) handed_ += *n;
    return n;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> mismatches_;  // (handed out, shown)

 private:
  testing::MemoryBody inner_;
  const InstallProgress& progress_;
  std::uint64_t handed_ = 0;
};

TEST_F(InstallThreadsTest, ProgressCountsEachBlockAsItIsStored) {
  const std::string archive = large_archive();
  auto progress = new_progress();
  WatchedBody body(archive, *progress);
  const auto result = install_from_body(folder(), testing::package_for(archive), body, *progress);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(body.mismatches_.empty()) << ::testing::PrintToString(body.mismatches_);
  EXPECT_EQ(progress->bytes.load(), archive.size());
}

// Hands out its first piece, then waits until it is let go.
class GatedBody : public BodyStream {
 public:
  explicit GatedBody(std::string bytes) : inner_(std::move(bytes)) {}
  std::optional<std::size_t> read(std::span<std::byte> buffer) override {
    // The count is tested before the increment, so the first read passes straight through, the
    // second blocks, and later reads pass again.
    if (reads_++ == 1) {
      std::unique_lock lock(mutex_);
      waiting_ = true;
      changed_.notify_all();
      // waiting_ is set and announced before sleeping. The predicate lets a release that came
      // before this wait still get through, and it also guards against spurious wake-ups.
      changed_.wait(lock, [&] { return released_; });
    }
    return inner_.read(buffer);
  }
  // Blocks the test thread until the install thread is parked inside its second read.
  void wait_until_waiting() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
  }
  void release() {
    // The flag is set under the mutex, so it cannot slip between the install thread's predicate
    // check and its sleep.
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  testing::MemoryBody inner_;
  // Touched only by the install thread, so it needs no lock.
  int reads_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false;
  bool released_ = false;
};

TEST_F(InstallThreadsTest, TwoInstallsOfOneProgramAtOnce) {
  const std::string archive = large_archive();
  const Package package = testing::package_for(archive);
  GatedBody first_body(archive);
  // Starts as a failure so that, if the thread never stores its result, the check below fails with
  // that text. The thread writes it, and the test reads it only after join.
  Status<std::string> first = fail("not run");
  std::thread first_install([&] {
    InstallProgress progress;
    first = install_from_body(folder(), package, first_body, progress);
  });
  // Without this wait, the second install could take the program's lock before the first one
  // reaches it.
  first_body.wait_until_waiting();

  testing::MemoryBody second_body(archive);
  InstallProgress second_progress;
  const auto second = install_from_body(folder(), package, second_body, second_progress);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), install_messages::install_running);
  // The refused install counted no bytes at all.
  EXPECT_EQ(second_progress.bytes.load(), 0u);

  const std::string other = testing::build_archive("ortica");
  testing::MemoryBody other_body(other);
  InstallProgress other_progress;
  // A different program's install succeeds while the first still holds its own program's lock.
  EXPECT_TRUE(install_from_body(folder("ortica"), testing::package_for(other, "ortica"), other_body, other_progress));

  first_body.release();
  first_install.join();
  EXPECT_TRUE(first) << first.error();
  EXPECT_EQ(installed_version("paint"), "1.2.3");
}

}  // namespace
}  // namespace vantorel
