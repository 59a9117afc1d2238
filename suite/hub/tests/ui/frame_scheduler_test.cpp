#include "ui/frame_scheduler.h"

#include <gtest/gtest.h>

namespace vantorel::ui {
namespace {

using namespace std::chrono_literals;
using Clock = FrameScheduler::Clock;
using Wait = FrameScheduler::Wait;

int frames_drawn(FrameScheduler& s, Clock::time_point now) {
  int n = 0;
  while (s.next_wait(now).kind == Wait::poll && s.take_frame(now)) ++n;
  return n;
}

TEST(FrameSchedulerTest, IdleBlocksUntilAnEvent) {
  FrameScheduler s;
  const auto now = Clock::now();
  EXPECT_EQ(s.next_wait(now).kind, Wait::forever);
  EXPECT_FALSE(s.take_frame(now));
  EXPECT_TRUE(s.idle());
}

TEST(FrameSchedulerTest, AWakeUpDrawsItsFrameAndTwoMore) {
  FrameScheduler s;
  const auto now = Clock::now();
  s.notify();
  EXPECT_EQ(frames_drawn(s, now), 3);
  EXPECT_EQ(s.next_wait(now).kind, Wait::forever);
  // Input during the follow-up frames starts the count again.
  s.notify();
  ASSERT_TRUE(s.take_frame(now));
  s.notify();
  EXPECT_EQ(frames_drawn(s, now), 3);
}

TEST(FrameSchedulerTest, ATimedRepaintWaitsUntilItsTimeThenDraws) {
  FrameScheduler s;
  const auto now = Clock::now();
  s.request_at(now + 15s);
  s.request_at(now + 150ms);  // the earliest request wins
  s.request_at(now + 1s);
  const Wait wait = s.next_wait(now);
  EXPECT_EQ(wait.kind, Wait::at_most);
  EXPECT_EQ(wait.limit, 150ms);
  EXPECT_FALSE(s.take_frame(now + 149ms));
  EXPECT_EQ(frames_drawn(s, now + 150ms), 3);
  EXPECT_TRUE(s.idle());
}

TEST(FrameSchedulerTest, FollowUpFramesSatisfyEarlierRequests) {
  FrameScheduler s;
  const auto now = Clock::now();
  s.notify();
  ASSERT_TRUE(s.take_frame(now));
  s.request_at(now + 150ms);  // asked for by the frame being drawn
  ASSERT_TRUE(s.take_frame(now));
  ASSERT_TRUE(s.take_frame(now));
  // The follow-up frames satisfied it; the logic asks again in each frame it runs.
  EXPECT_TRUE(s.idle());
  s.request_at(now + 150ms);
  EXPECT_EQ(s.next_wait(now).kind, Wait::at_most);
}

}  // namespace
}  // namespace vantorel::ui
