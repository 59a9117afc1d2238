#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "platform/platform.h"
#include "temp_folder.h"

namespace vantorel::platform {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

File locked(const Path& path) {
  auto file = open_lock_file(path);
  EXPECT_TRUE(file.ok());
  if (!file.ok()) return {};
  EXPECT_TRUE(lock_exclusive(*file, false).ok());
  return std::move(*file);
}

// Starts a thread that waits for the lock and reports when it has it.
struct Waiter {
  std::atomic<bool> got{false};
  File file;
  std::thread thread;
  explicit Waiter(const Path& path) {
    auto opened = open_lock_file(path);
    EXPECT_TRUE(opened.ok());
    file = std::move(*opened);
    thread = std::thread([this] { got = lock_exclusive(file, true).ok(); });
  }
  ~Waiter() {
    if (thread.joinable()) thread.join();
  }
};

TEST(Lock, TwoHandlesOfOneProcessConflict) {
  TempFolder tmp;
  const Path path = tmp / "install.lock";
  File holder = locked(path);

  auto second = open_lock_file(path);
  ASSERT_TRUE(second.ok());
  auto refused = lock_exclusive(*second, false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), std::errc::resource_unavailable_try_again);

  holder.close();
  EXPECT_TRUE(lock_exclusive(*second, false).ok());
}

TEST(Lock, BlockingWaiterRunsWhenTheHolderCloses) {
  TempFolder tmp;
  const Path path = tmp / ".account-v2.lock";
  File holder = locked(path);
  Waiter waiter(path);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(waiter.got.load());
  holder.close();
  waiter.thread.join();
  EXPECT_TRUE(waiter.got.load());
}

TEST(Lock, ConflictsWithAnotherProcessUntilItEnds) {
  TempFolder tmp;
  const Path path = tmp / "install.lock";
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other process: take the lock, say so, hold it until told to end.
    ::close(ready[0]);
    ::close(release[1]);
    auto file = open_lock_file(path);
    if (!file.ok() || !lock_exclusive(*file, false).ok()) ::_exit(1);
    char c = 'L';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    while (::read(release[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  auto mine = open_lock_file(path);
  ASSERT_TRUE(mine.ok());
  EXPECT_EQ(lock_exclusive(*mine, false).error(), std::errc::resource_unavailable_try_again);

  Waiter waiter(path);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(waiter.got.load());
  ::close(release[1]);  // the other process ends; its lock goes with it
  waiter.thread.join();
  EXPECT_TRUE(waiter.got.load());

  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
}

TEST(Protect, ConcurrentFirstUsersAgreeOnOneKey) {
  // Hubs that start together each find no key file; whichever of them places it, all
  // must seal with that one. Threads are released together, round after round, so the
  // moment between one's failed read and another's placing the file is actually hit.
  constexpr int kRounds = 100;
  constexpr int kThreads = 8;
  for (int round = 0; round < kRounds; ++round) {
    TempFolder tmp;
    testing::ScopedEnv data("XDG_DATA_HOME", tmp.path().string());
    std::optional<std::string> sealed[kThreads];
    std::latch start(kThreads);
    std::thread threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
      threads[i] = std::thread([&sealed, &start, i, round] {
        start.arrive_and_wait();
        // Scattered starts, so that across the rounds some hub reads just as another
        // moves the file into place.
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919 + round * 104729) % 1500));
        sealed[i] = protect_secret("secret " + std::to_string(i));
      });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      ASSERT_TRUE(sealed[i].has_value()) << "round " << round << ", thread " << i;
      EXPECT_EQ(unprotect_secret(*sealed[i]), "secret " + std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace vantorel::platform
