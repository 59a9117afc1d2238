// The headless harness itself: clicks land on the release frame after the
// warm-up, typed text reaches a focused field, keys are seen as pressed.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <imgui_internal.h>

#include "ui_harness.h"

namespace vantorel::testing {
namespace {

void full_window(const char* name) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
}

TEST(HarnessTest, ClickRegistersOnceOnTheReleaseFrame) {
  UiHarness ui;
  int clicks = 0;
  int frame = 0;
  int clicked_in = -1;
  auto body = [&] {
    ++frame;
    full_window("click");
    ImGui::SetCursorPos(ImVec2(100, 100));
    if (ImGui::Button("Войти", ImVec2(120, 40))) {
      ++clicks;
      clicked_in = frame;
    }
    ImGui::End();
  };
  ui.frame(body);  // the window exists before the pointer arrives
  ui.click(body, ImVec2(150, 120));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicked_in, frame) << "the click counts in the release frame";
  ui.click(body, ImVec2(500, 500));
  EXPECT_EQ(clicks, 1) << "a click beside the button";
}

TEST(HarnessTest, TypedTextReachesTheFocusedFieldAndEnterIsPressed) {
  UiHarness ui;
  char text[64] = "";
  bool focus = true;
  bool entered = false;
  auto body = [&] {
    full_window("type");
    if (focus) {
      ImGui::SetKeyboardFocusHere();
      focus = false;
    }
    ImGui::InputText("##login", text, sizeof text);
    entered |= ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    ImGui::End();
  };
  // A focus request takes effect one frame later: characters typed before
  // that are lost, as in the window (which draws two frames after a wake-up).
  ui.frame(body);
  ui.frame(body);
  ui.type_text("Пётр");
  ui.frame(body);
  EXPECT_EQ(std::string(text), "Пётр");
  EXPECT_FALSE(entered);
  ui.press_key(body, ImGuiKey_Enter);
  EXPECT_TRUE(entered);
}

TEST(HarnessTest, FocusIsReportedAndGivenBackThroughTheToolkit) {
  UiHarness ui;
  ImGuiID field = 0, back = 0;
  bool focus_field = true;
  char text[16] = "";
  auto body = [&] {
    full_window("focus");
    if (focus_field) {
      ImGui::SetKeyboardFocusHere();
      focus_field = false;
    }
    ImGui::InputText("##field", text, sizeof text);
    field = ImGui::GetItemID();
    ImGui::Button("Назад");
    back = ImGui::GetItemID();
    ImGui::End();
  };
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(ui.toolkit().focused_widget(), field);

  ui.toolkit().focus_widget(back);
  ui.frame(body);
  ui.frame(body);
  EXPECT_EQ(ui.toolkit().focused_widget(), back);
  EXPECT_EQ(ui.toolkit().focus_requests, std::vector<WidgetId>{back});
}

TEST(HarnessTest, RecordingToolkitKeepsEveryRequestAndCountsWakeUpsFromAnyThread) {
  UiHarness ui;
  auto& toolkit = ui.toolkit();
  toolkit.request_repaint_after(std::chrono::milliseconds(15000));
  toolkit.request_repaint_after(std::chrono::milliseconds(150));
  EXPECT_EQ(toolkit.repaints.size(), 2u);
  EXPECT_EQ(toolkit.earliest_repaint(), std::chrono::milliseconds(150));
  auto waker = toolkit.repaint_handle();
  std::thread([waker] { waker->wake(); }).join();
  EXPECT_EQ(toolkit.wakes->load(), 1);
}

}  // namespace
}  // namespace vantorel::testing
