/*
 * Turns owed frames and an optional repaint deadline into how the event loop waits and whether it
 * draws now.
 */
#include "ui/frame_scheduler.h"

namespace vantorel::ui {

FrameScheduler::Wait FrameScheduler::next_wait(Clock::time_point now) const {
  if (owed_ > 0) return {Wait::poll, {}};
  if (!deadline_) return {Wait::forever, {}};
  if (*deadline_ <= now) return {Wait::poll, {}};
  return {Wait::at_most, *deadline_ - now};
}

bool FrameScheduler::take_frame(Clock::time_point now) {
  // A due deadline counts as one owed frame; when frames are already owed, drawing one of them
  // clears the deadline below instead.
  if (owed_ == 0 && deadline_ && *deadline_ <= now) owed_ = 1;
  if (owed_ == 0) return false;
  --owed_;
  deadline_.reset();
  return true;
}

}  // namespace vantorel::ui
