#include "ui/input_queue.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "ui/input_feed.h"

namespace vantorel::ui {
namespace {

// Events written compactly: "+E" press of key E, "-E" its release, "+M" and
// "-M" the left mouse button's, "'a" the character a, ">" a pointer move, "~"
// a wheel turn; frames come back as the same words, one string per frame.
std::vector<std::string> frames_of(const std::vector<std::string>& events) {
  InputQueue queue;
  for (const std::string& word : events) {
    const int code = word.size() < 2 ? 0 : word[1] == 'M' ? mouse_code(0) : static_cast<unsigned char>(word[1]);
    const InputEvent::Kind kind = word[0] == '+'   ? InputEvent::press
                                  : word[0] == '-' ? InputEvent::release
                                  : word[0] == '>' ? InputEvent::move
                                  : word[0] == '~' ? InputEvent::wheel
                                                   : InputEvent::character;
    queue.push({kind, code});
  }
  std::vector<std::string> frames;
  while (!queue.empty()) {
    std::string frame;
    const std::vector<InputEvent> taken = queue.take_frame();
    if (taken.empty()) return {"stuck"};
    for (const InputEvent& e : taken) {
      if (!frame.empty()) frame += ' ';
      switch (e.kind) {
        case InputEvent::press: frame += '+'; break;
        case InputEvent::release: frame += '-'; break;
        case InputEvent::character: frame += '\''; break;
        case InputEvent::move: frame += '>'; break;
        case InputEvent::wheel: frame += '~'; break;
      }
      if (e.code == mouse_code(0)) {
        frame += 'M';
      } else if (e.code != 0) {
        frame += static_cast<char>(e.code);
      }
    }
    frames.push_back(frame);
  }
  return frames;
}

TEST(InputQueueTest, SpreadsInputOverFramesInTheOrderItHappened) {
  struct Case {
    const char* what;
    std::vector<std::string> events;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      // A tap between two frames: down for one frame, up in the next.
      {"tap", {"+E", "-E"}, {"+E", "-E"}},
      // A key's text goes with its press.
      {"typed letter", {"+a", "'a", "-a"}, {"+a 'a", "-a"}},
      // The same key twice: seen up in between.
      {"double tap", {"+E", "-E", "+E", "-E"}, {"+E", "-E", "+E", "-E"}},
      // Backspace, then a letter: the letter's text must not reach the field
      // before the Backspace (ImGui takes a frame's text before its keys).
      {"backspace then letter", {"+B", "-B", "+x", "'x", "-x"}, {"+B", "-B +x 'x", "-x"}},
      // A letter, then Ctrl+letter: the first letter is not seen with Ctrl.
      {"letter then ctrl chord", {"+a", "'a", "-a", "+C", "+b", "-b", "-C"}, {"+a 'a", "-a +C", "+b", "-b -C"}},
      // Rolled keys: one press per frame, releases join the next press.
      {"rollover", {"+a", "'a", "+b", "'b", "-a", "-b"}, {"+a 'a", "+b 'b", "-a -b"}},
      // Characters with no press of their own (a paste through the input
      // method) go together.
      {"bare characters", {"'x", "'y", "-q"}, {"'x 'y -q"}},
      // A held key's repeated text keeps coming behind its press.
      {"held key", {"+a", "'a", "'a", "'a", "-a"}, {"+a 'a 'a 'a", "-a"}},
      // The pointer goes down where it was moved to, in a frame after the
      // one that shows it there; moving on waits for the next frame, with the
      // release, so the press is seen where it happened.
      {"click while moving", {">", ">", "+M", ">", "-M", ">"}, {"> >", "+M", "> -M >"}},
      // A key behind a move goes with it: what it does is not where the pointer is.
      {"key behind a move", {">", "+E", "-E"}, {"> +E", "-E"}},
      // A wheel turn behind a press waits too.
      {"press then wheel", {"~", "+M", "~", "-M"}, {"~ +M", "~ -M"}},
  };
  for (const Case& c : cases) EXPECT_EQ(frames_of(c.events), c.frames) << c.what;
}

TEST(InputQueueTest, MouseButtonsAndKeysWithTheSameNumberAreDistinct) {
  InputQueue queue;
  queue.push({InputEvent::release, 0});
  queue.push({InputEvent::press, mouse_code(0)});
  queue.push({InputEvent::release, mouse_code(0)});
  // Pressing button 0 is not a second change of key 0; its release waits.
  EXPECT_EQ(queue.take_frame(),
            (std::vector<InputEvent>{{InputEvent::release, 0}, {InputEvent::press, mouse_code(0)}}));
  EXPECT_EQ(queue.take_frame(), (std::vector<InputEvent>{{InputEvent::release, mouse_code(0)}}));
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(queue.take_frame().empty());
}

TEST(InputFeedTest, AHeldKeyAsksForTheFrameOfItsNextRepeat) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  map_window_keys(io);
  io.KeyRepeatDelay = 0.275f;
  io.KeyRepeatRate = 0.050f;
  const int backspace = io.KeyMap[ImGuiKey_Backspace];
  InputFeed feed;
  EXPECT_EQ(feed.next_repeat(io), std::nullopt);
  io.KeysDown[backspace] = true;
  struct Case {
    float held;  // seconds
    long long next;  // milliseconds
  };
  for (const Case c : {Case{0.0f, 275}, Case{0.1f, 175}, Case{0.3f, 25}, Case{1.01f, 15}}) {
    io.KeysDownDuration[backspace] = c.held;
    const auto next = feed.next_repeat(io);
    ASSERT_TRUE(next.has_value());
    EXPECT_LE(std::llabs(next->count() - c.next), 1) << c.held;  // rounded up to whole milliseconds
  }
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantorel::ui
