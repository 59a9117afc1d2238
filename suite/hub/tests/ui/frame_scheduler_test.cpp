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

TEST(FrameSchedulerTest, EachCauseDrawsTheFramesItNeeds) {
  const auto now = Clock::now();
  struct Case {
    const char* cause;
    void (*apply)(FrameScheduler&, Clock::time_point);
    int frames;
  };
  const Case cases[] = {
      // Input: its frame and two more (focus and typed text settle a frame late).
      {"input", [](FrameScheduler& s, Clock::time_point) { s.note_input(); }, 3},
      // A worker's wake-up or a timer: the new state, drawn once.
      {"wake-up", [](FrameScheduler& s, Clock::time_point) { s.note_wake_up(); }, 1},
      {"timer", [](FrameScheduler& s, Clock::time_point t) { s.request_at(t); }, 1},
      // A focus request: the frame that gives the focus and the one that shows it.
      {"focus", [](FrameScheduler& s, Clock::time_point) { s.owe(FrameScheduler::kFramesForFocus); }, 2},
      // Causes together draw what the largest needs, not the sum.
      {"input and wake-up",
       [](FrameScheduler& s, Clock::time_point) {
         s.note_input();
         s.note_wake_up();
       },
       3},
      {"wake-up and timer",
       [](FrameScheduler& s, Clock::time_point t) {
         s.note_wake_up();
         s.request_at(t);
       },
       1},
  };
  for (const Case& c : cases) {
    FrameScheduler s;
    c.apply(s, now);
    EXPECT_EQ(frames_drawn(s, now), c.frames) << c.cause;
    EXPECT_EQ(s.next_wait(now).kind, Wait::forever) << c.cause;
  }
}

TEST(FrameSchedulerTest, WhatAFrameAsksForComesAfterIt) {
  FrameScheduler s;
  const auto now = Clock::now();
  // A wake-up whose frame asks for the focus: that frame, then two for the focus.
  s.note_wake_up();
  ASSERT_TRUE(s.take_frame(now));
  s.owe(FrameScheduler::kFramesForFocus);
  EXPECT_EQ(frames_drawn(s, now), 2);
  // Input during the follow-up frames starts the count again; a wake-up does
  // not cut it short.
  s.note_input();
  ASSERT_TRUE(s.take_frame(now));
  s.note_input();
  s.note_wake_up();
  EXPECT_EQ(frames_drawn(s, now), 3);
  EXPECT_TRUE(s.idle());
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
  EXPECT_EQ(frames_drawn(s, now + 150ms), 1);
  EXPECT_TRUE(s.idle());
}

TEST(FrameSchedulerTest, FollowUpFramesSatisfyEarlierRequests) {
  FrameScheduler s;
  const auto now = Clock::now();
  s.note_input();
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
