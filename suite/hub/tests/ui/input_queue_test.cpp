#include "ui/input_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel::ui {
namespace {

// Events written compactly: "+E" press of key E, "-E" its release, "'a" the
// character a; frames come back as the same words, one string per frame.
std::vector<std::string> frames_of(const std::vector<std::string>& events) {
  InputQueue queue;
  for (const std::string& word : events) {
    const int code = static_cast<unsigned char>(word[1]);
    const InputEvent::Kind kind =
        word[0] == '+' ? InputEvent::press : word[0] == '-' ? InputEvent::release : InputEvent::character;
    queue.push({kind, code});
  }
  std::vector<std::string> frames;
  while (!queue.empty()) {
    std::string frame;
    const std::vector<InputEvent> taken = queue.take_frame();
    if (taken.empty()) return {"stuck"};
    for (const InputEvent& e : taken) {
      if (!frame.empty()) frame += ' ';
      frame += e.kind == InputEvent::press ? '+' : e.kind == InputEvent::release ? '-' : '\'';
      frame += static_cast<char>(e.code);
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

}  // namespace
}  // namespace vantorel::ui
