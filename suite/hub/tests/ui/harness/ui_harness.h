#pragma once
// Headless ImGui frames for tests: no X, no GL. A real ImGui context with the
// hub's fonts (baked by bake_fonts, with real atlas pixels) and style, a
// simulated pointer and keyboard, and a toolkit that records what the
// application asked of it.
//
// Input goes through the window's own feed (ui/input_feed.h): queued as
// events and handed to ImGui one frame's worth at a time, as a person's
// input reaches the window, with frames passing between press and release.
// Pointer clicks follow ImGui's timing: hovering comes from the previous
// frame's windows, so click() draws two frames with the pointer in place, then
// holds the button down for `hold` frames (one by default) and draws a frame
// with it up; buttons report the click in that last frame.
#include <imgui.h>

#include <atomic>
#include <cfloat>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/textures.h"
#include "main/toolkit.h"
#include "ui/icons.h"
#include "ui/input_feed.h"
#include "ui/kit.h"
#include "ui/semantics.h"

namespace vantorel::testing {

// Records what the application and the kit ask of the toolkit. Focus questions are
// answered from the harness's real ImGui context, and a focus request is
// applied at the start of the next harness frame, as the window does.
class HarnessToolkit final : public Toolkit, public ui::RepaintRequests, public ui::TextureMaker {
 public:
  struct CreatedTexture {
    std::string name;
    int width = 0;
    int height = 0;
    std::uintptr_t id = 0;
  };

  // request_repaint() is recorded as a repaint after 0 ms.
  void request_repaint() override { repaints.push_back(std::chrono::milliseconds(0)); }
  void request_repaint_after(std::chrono::milliseconds delay) override { repaints.push_back(delay); }
  // Counts into `wakes`, from any thread.
  std::shared_ptr<RepaintHandle> repaint_handle() override;
  std::optional<WidgetId> focused_widget() const override;
  void focus_widget(WidgetId id) override {
    focus_requests.push_back(id);
    pending_focus = id;
  }
  // Hands out fresh ids (from 1000 on); nothing is uploaded.
  Texture create_texture(std::string_view name, int width, int height, std::span<const std::uint8_t> rgba) override;

  // The earliest repaint asked for since the last clear, if any.
  std::optional<std::chrono::milliseconds> earliest_repaint() const;
  void clear() {
    repaints.clear();
    focus_requests.clear();
    wakes->store(0);
  }

  std::vector<std::chrono::milliseconds> repaints;  // every request, in order
  // Wake-ups through repaint handles, from any thread.
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  std::vector<WidgetId> focus_requests;  // every focus_widget call, in order
  std::optional<WidgetId> pending_focus;  // applied by the next frame
  std::vector<CreatedTexture> textures;  // every texture made, in order
};

struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
};

class UiHarness {
 public:
  enum class Fonts {
    shared,  // the hub's fonts, baked once per process by bake_fonts and shared
    none,    // an empty atlas of the context's own: the test installs fonts
             // itself (as create_app does) before the first frame
  };
  // A fresh ImGui context of the given size in points.
  explicit UiHarness(ImVec2 display_size = ImVec2(1110, 750), Fonts fonts = Fonts::shared);
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  HarnessToolkit& toolkit() { return toolkit_; }
  ImGuiContext* context() const { return context_; }

  void set_display_size(ImVec2 size);

  // One frame around `body`; the returned draw data stays valid until the next frame.
  ImDrawData& frame(const std::function<void()>& body);
  // One frame of the application: process_events, then draw_frame.
  ImDrawData& frame(App& app);
  void frames(App& app, int count);

  // Pointer input for the following frames, queued as the window queues it.
  void move_pointer(ImVec2 position);
  // The pointer leaving the window, and coming back into it at `position`, as
  // the window system reports them: word that it entered, with no position,
  // and no move when it comes back to the pixel it left from. Where it is, the
  // feed asks the window system, as the window asks GLFW.
  void pointer_leaves();
  void pointer_returns(ImVec2 position);
  void pointer_down();
  void pointer_up();
  // A turn of the mouse wheel (positive: away from the person, scrolling up).
  void wheel(float notches);
  // Two frames hovering `position`, the button down for `hold` frames, a
  // frame released.
  void click(App& app, ImVec2 position, int hold = 1);
  void click(const std::function<void()>& body, ImVec2 position, int hold = 1);

  // Keys (ImGuiKey_ values): one frame down, one frame up; the modifiers go
  // down before the key and come up with it, as fingers press them.
  using Modifiers = KeyModifiers;
  void press_key(App& app, ImGuiKey key, Modifiers modifiers = Modifiers());
  void press_key(const std::function<void()>& body, ImGuiKey key, Modifiers modifiers = Modifiers());
  // A key going down or up, delivered by the next frames (for keys held
  // across frames, or pressed together with something else).
  void key_down(ImGuiKey key);
  void key_up(ImGuiKey key);
  // Draws frames until every queued event has reached ImGui.
  void drain(const std::function<void()>& body);
  // UTF-8 text delivered as typed characters in the next frame. Only a field
  // that already holds focus takes them: a focus request (SetKeyboardFocusHere)
  // applies one frame after the frame that made it.
  void type_text(std::string_view utf8);

  // ---- the semantic tree of the last frame (what the drawing kit recorded)
  const ui::SemanticTree& semantics() const;
  // The node of that role and label; throws std::runtime_error naming what
  // the frame held when there is none.
  const ui::SemanticNode& node(ui::Role role, std::string_view label) const;
  bool has(ui::Role role, std::string_view label) const { return semantics().find(role, label) != nullptr; }
  // The label of the control that holds the keyboard in the last frame; empty when none does.
  std::string focused_label() const;
  // What ImGui's own edit of the text field keyed `key` holds (its wide
  // characters put back), while that field holds the keyboard; none otherwise.
  std::optional<std::string> field_edit(std::string_view key) const;

  // Clicks the centre of a node of the last frame (ImGui's click timing, see
  // click()); when the last frame has no such node, draws one frame first.
  void click(const std::function<void()>& body, ui::Role role, std::string_view label, int hold = 1);
  // Rests the pointer on the centre of a node for two frames (hover texts show).
  void hover(const std::function<void()>& body, ui::Role role, std::string_view label);
  // Clicks a text field (by its key) so it takes the keyboard, then one more
  // frame so the field holds focus as a frame begins.
  void focus_field(const std::function<void()>& body, std::string_view key);
  // Focuses the field and types the text into it (one frame).
  void type_into(const std::function<void()>& body, std::string_view key, std::string_view utf8);
  // Ctrl+V with `utf8` on the clipboard, into the field that holds focus.
  void paste(const std::function<void()>& body, std::string_view utf8);
  // What the clipboard holds (the harness stands in for the window system's).
  const std::string& clipboard() const { return clipboard_; }

  // Texture ids used by the draw commands of the last frame, in draw order.
  std::vector<ImTextureID> drawn_textures() const;

  // What the font atlas's texture id is set to (not a real texture).
  static ImTextureID font_texture();

 private:
  // The application's two per-frame steps, as the window runs them.
  std::function<void()> steps_of(App& app);

  // Pushes an event for the next frames.
  void push(ui::InputEvent event);
  // The window's key code of an ImGui key.
  int code_of(ImGuiKey key) const;

  HarnessToolkit toolkit_;
  // Where the window system has the pointer: the last move, or where it came back.
  ImVec2 system_pointer_{-FLT_MAX, -FLT_MAX};
  ui::InputFeed input_{[this] { return system_pointer_; }};
  std::string clipboard_;
  ImGuiContext* context_ = nullptr;
  ImGuiContext* previous_ = nullptr;
};

// `count` distinct characters above U+FFFF from `first` on (CJK extension B
// by default): a page of rare text, each character of which needs a slot of
// its own in ImGui's edit (ui/imgui186/wide_chars.h).
std::string distinct_wide_chars(std::size_t count, char32_t first = 0x20000);

// What is wrong with a text field's text: ill-formed UTF-8, a NUL, more
// characters than a field holds. Empty when nothing is.
std::string field_text_fault(std::string_view text);

}  // namespace vantorel::testing
