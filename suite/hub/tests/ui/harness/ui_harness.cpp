/*
 * Runs a real ImGui context without a window: the constructor creates the context, points its
 * clipboard at a string the harness owns and, by default, borrows one font atlas baked once per
 * process. Each frame() makes the context current, rebakes noted glyphs, lets the input feed hand
 * over queued events, applies a pending toolkit focus request, runs the body and renders. The
 * pointer, key and text helpers only queue events; click, press_key, hover and the node-based
 * helpers then draw the frames that deliver them, finding rects and focus in the last frame's
 * semantic tree. HarnessToolkit records repaint, focus and texture requests instead of carrying
 * them out.
 */
#include "ui_harness.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "records/unicode.h"
#include "ui/focus.h"
#include "ui/fonts.h"
#include "ui/imgui186/wide_chars.h"
#include "ui/kit_widgets.h"

namespace vantorel::testing {
namespace {

// A repaint handle that only counts: it shares ownership of the counter, so a handle kept by
// another thread still has a counter to bump after the toolkit is gone.
class CountingWaker final : public RepaintHandle {
 public:
  explicit CountingWaker(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {}
  void wake() override { count_->fetch_add(1); }

 private:
  std::shared_ptr<std::atomic<int>> count_;
};

// Baked on first use as the window bakes it, then shared by every harness
// (baking takes longer than most tests).
ImFontAtlas& shared_atlas() {
  // The lambda runs on the first call only, and the atlas is released from its owner and kept for
  // the whole process, so it outlives every context that borrows it.
  static ImFontAtlas* atlas = [] {
    // bake_fonts wants no current context.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    ImFontAtlas* shared = ui::bake_fonts(1.0f).release();
    ImGui::SetCurrentContext(previous);
    // The caller's context has already been restored, so a throw here leaves it current.
    if (shared->TexPixelsRGBA32 == nullptr) throw std::runtime_error("the font atlas has no pixels");
    // Draw commands that use the font then name font_texture() rather than a real texture.
    shared->SetTexID(UiHarness::font_texture());
    return shared;
  }();
  return *atlas;
}

}  // namespace

// Each handle shares `wakes`, so clear() also resets the count for handles given out earlier.
std::shared_ptr<RepaintHandle> HarnessToolkit::repaint_handle() { return std::make_shared<CountingWaker>(wakes); }

std::optional<WidgetId> HarnessToolkit::focused_widget() const { return ui::keyboard_focus(); }

Texture HarnessToolkit::create_texture(std::string_view name, int width, int height,
                                         std::span<const std::uint8_t> rgba) {
  // A bad size or a buffer that is not exactly width × height × 4 bytes gives an empty Texture,
  // with nothing recorded; a 2 × 3 texture needs 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return {};
  // The first texture is 1000 and the second 1001, apart from the font's id 1.
  const std::uintptr_t id = 1000 + textures.size();
  textures.push_back({std::string(name), width, height, id});
  return {id, width, height};
}

std::optional<std::chrono::milliseconds> HarnessToolkit::earliest_repaint() const {
  if (repaints.empty()) return std::nullopt;
  return *std::min_element(repaints.begin(), repaints.end());
}

ImTextureID UiHarness::font_texture() { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)); }

UiHarness::UiHarness(ImVec2 display_size, Fonts fonts) {
  // With Fonts::none, the null atlas makes ImGui give the context an empty atlas of its own.
  ImFontAtlas* atlas = fonts == Fonts::shared ? &shared_atlas() : nullptr;
  // Remembered so the destructor can make the caller's context current again.
  previous_ = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext(atlas);
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null names stop ImGui from writing settings or log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size;
  // A fixed 60 frames per second makes frame counts stand for time: 30 frames are half a second of
  // key repeat or hover delay.
  io.DeltaTime = 1.0f / 60.0f;
  ui::set_up_input(io);
  ui::map_window_keys(io);
  // The harness's clipboard stands for the window system's.
  io.ClipboardUserData = &clipboard_;
  io.GetClipboardTextFn = [](void* data) { return static_cast<std::string*>(data)->c_str(); };
  io.SetClipboardTextFn = [](void* data, const char* text) { *static_cast<std::string*>(data) = text; };
  // The shared atlas already holds the fonts: only the context's settings and the style are made.
  if (atlas != nullptr) ui::install_fonts(1.0f);
}

UiHarness::~UiHarness() {
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_ == context_ ? nullptr : previous_);
}

void UiHarness::set_display_size(ImVec2 size) {
  // Several harnesses can exist at once, so each method that touches ImGui makes this context
  // current first.
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DisplaySize = size;
}

ImDrawData& UiHarness::frame(const std::function<void()>& body) {
  ImGui::SetCurrentContext(context_);
  // Characters the last frame drew without their glyphs, as the window bakes them.
  if (ui::bake_noted_glyphs()) ImGui::GetIO().Fonts->SetTexID(font_texture());
  input_.feed(ImGui::GetIO());
  ImGui::NewFrame();
  // This runs after NewFrame and before the body, as the window does, and exchange clears the
  // request so it applies only once.
  if (toolkit_.pending_focus) ui::give_keyboard_focus(*std::exchange(toolkit_.pending_focus, std::nullopt));
  body();
  input_.carry_text(ImGui::GetIO());
  ImGui::Render();
  // The draw data belongs to the context and is replaced by the next Render.
  return *ImGui::GetDrawData();
}

std::function<void()> UiHarness::steps_of(App& app) {
  // The function keeps a reference to `app`, so the app must outlive it.
  return [this, &app] {
    app.process_events(toolkit_);
    app.draw_frame(toolkit_);
  };
}

ImDrawData& UiHarness::frame(App& app) { return frame(steps_of(app)); }

void UiHarness::frames(App& app, int count) {
  for (int i = 0; i < count; ++i) frame(app);
}

void UiHarness::push(ui::InputEvent event) { input_.push(event); }

int UiHarness::code_of(ImGuiKey key) const {
  ImGui::SetCurrentContext(context_);
  // The old key map turns an ImGuiKey into the window's key code, the same code the feed receives
  // from the window system.
  return ImGui::GetIO().KeyMap[key];
}

void UiHarness::move_pointer(ImVec2 position) {
  system_pointer_ = position;
  push({ui::InputEvent::move, 0, position.x, position.y});
}
void UiHarness::pointer_leaves() {
  // A point off the window, unlike the -FLT_MAX that means no position has been known yet.
  system_pointer_ = ImVec2(-1, -1);  // anywhere outside
  input_.pointer_left();
}
void UiHarness::pointer_returns(ImVec2 position) {
  system_pointer_ = position;
  input_.pointer_entered();
}
void UiHarness::pointer_down() { push({ui::InputEvent::press, ui::mouse_code(0)}); }
void UiHarness::pointer_up() { push({ui::InputEvent::release, ui::mouse_code(0)}); }
void UiHarness::wheel(float notches) { push({ui::InputEvent::wheel, 0, 0, notches}); }
void UiHarness::key_down(ImGuiKey key) { push({ui::InputEvent::press, code_of(key)}); }
void UiHarness::key_up(ImGuiKey key) { push({ui::InputEvent::release, code_of(key)}); }

void UiHarness::drain(const std::function<void()>& body) {
  // Each frame takes at least one event; the bound only guards a stuck queue.
  for (int i = 0; i < 64 && input_.waiting(); ++i) frame(body);
  if (input_.waiting()) throw std::runtime_error("queued input did not reach ImGui");
}

void UiHarness::click(const std::function<void()>& body, ImVec2 position, int hold) {
  move_pointer(position);
  frame(body);
  frame(body);
  pointer_down();
  // A hold of zero or less still keeps the button down for one frame, so a press is never lost.
  for (int i = 0; i < std::max(hold, 1); ++i) frame(body);
  pointer_up();
  frame(body);
}

void UiHarness::click(App& app, ImVec2 position, int hold) { click(steps_of(app), position, hold); }

void UiHarness::press_key(const std::function<void()>& body, ImGuiKey key, Modifiers modifiers) {
  if (modifiers.ctrl) push({ui::InputEvent::press, GLFW_KEY_LEFT_CONTROL});
  if (modifiers.shift) push({ui::InputEvent::press, GLFW_KEY_LEFT_SHIFT});
  // The modifiers each take a frame of their own; the key goes down in the last.
  key_down(key);
  drain(body);
  key_up(key);
  // The modifiers go up in the same drain as the key, so a release of the key is never seen
  // without them.
  if (modifiers.ctrl) push({ui::InputEvent::release, GLFW_KEY_LEFT_CONTROL});
  if (modifiers.shift) push({ui::InputEvent::release, GLFW_KEY_LEFT_SHIFT});
  drain(body);
}

void UiHarness::press_key(App& app, ImGuiKey key, Modifiers modifiers) {
  press_key(steps_of(app), key, modifiers);
}

// No frame is drawn here, and decoding stops at the first ill-formed sequence, so the rest of the
// text is dropped.
void UiHarness::type_text(std::string_view utf8) {
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  // ImGui's own decoder would turn characters above U+FFFF into U+FFFD.
  while (p < end) {
    char32_t c = 0;
    const std::size_t length = unicode::utf8_sequence(std::string_view(p, end - p), &c);
    if (length == 0) break;
    p += length;
    push({ui::InputEvent::character, static_cast<int>(c)});
  }
}

const ui::SemanticTree& UiHarness::semantics() const {
  ImGui::SetCurrentContext(context_);
  return ui::frame_semantics();
}

const ui::SemanticNode& UiHarness::node(ui::Role role, std::string_view label) const {
  if (const ui::SemanticNode* found = semantics().find(role, label)) return *found;
  std::ostringstream message;
  message << "no " << ui::role_name(role) << " \"" << label << "\" in the last frame; it held:";
  for (const ui::SemanticNode& n : semantics().nodes()) message << "\n  " << ui::role_name(n.role) << " \"" << n.label << "\"";
  throw std::runtime_error(message.str());
}

std::string UiHarness::focused_label() const {
  for (const ui::SemanticNode& n : semantics().nodes()) {
    if (n.focused) return n.label;
  }
  return {};
}

std::optional<std::string> UiHarness::field_edit(std::string_view key) const {
  const ui::SemanticNode* field = semantics().find(ui::Role::text_field, key);
  const ImGuiContext& g = *context_;
  const ImGuiInputTextState& edit = g.InputTextState;
  // Returns nothing unless the field exists, ImGui has an edit open, the edit belongs to this
  // field, and this field is the active item.
  if (field == nullptr || edit.ID == 0 || edit.ID != field->id || g.ActiveId != edit.ID) return std::nullopt;
  std::string utf8;
  // Each of the edit's CurLenW wide units becomes UTF-8, and from_imgui then turns the result back
  // into the field's text.
  for (int i = 0; i < edit.CurLenW; ++i) unicode::append_utf8(utf8, edit.TextW[i]);
  return ui::imgui186::from_imgui(utf8);
}

void UiHarness::click(const std::function<void()>& body, ui::Role role, std::string_view label, int hold) {
  // A node that is still missing after this extra frame makes node() throw with what the frame
  // held.
  if (!has(role, label)) frame(body);  // nothing drawn yet, or the control came with the last change
  const ui::Rect r = node(role, label).rect;
  click(body, ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2), hold);
}

void UiHarness::hover(const std::function<void()>& body, ui::Role role, std::string_view label) {
  if (!has(role, label)) frame(body);
  const ui::Rect r = node(role, label).rect;
  move_pointer(ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2));
  frame(body);
  frame(body);
}

void UiHarness::focus_field(const std::function<void()>& body, std::string_view key) {
  click(body, ui::Role::text_field, key);
  frame(body);
}

void UiHarness::type_into(const std::function<void()>& body, std::string_view key, std::string_view utf8) {
  focus_field(body, key);
  type_text(utf8);
  frame(body);
}

void UiHarness::paste(const std::function<void()>& body, std::string_view utf8) {
  clipboard_ = std::string(utf8);
  // The text reaches the field through the harness clipboard, which Ctrl+V reads with
  // GetClipboardTextFn.
  press_key(body, ImGuiKey_V, Modifiers{.ctrl = true});
}

std::string distinct_wide_chars(std::size_t count, char32_t first) {
  std::string out;
  // For example, a count of 3 gives U+20000, U+20001 and U+20002: three characters in 12 bytes.
  for (std::size_t i = 0; i < count; ++i) unicode::append_utf8(out, first + static_cast<char32_t>(i));
  return out;
}

std::string field_text_fault(std::string_view text) {
  std::vector<char32_t> decoded;
  // The checks run in this order and only the first fault is reported.
  if (!unicode::decode_utf8(text, decoded)) return "ill-formed UTF-8";
  if (text.find('\0') != std::string_view::npos) return "a NUL in the text";
  // This counts characters, not bytes: 10 characters above U+FFFF take 40 bytes but count as 10.
  if (decoded.size() > static_cast<std::size_t>(ui::kFieldMaxChars)) {
    return std::to_string(decoded.size()) + " characters, more than a field holds";
  }
  return {};
}

std::vector<ImTextureID> UiHarness::drawn_textures() const {
  std::vector<ImTextureID> out;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // Unlike the other methods, this one makes the caller's context current again before it returns.
  ImGui::SetCurrentContext(context_);
  if (const ImDrawData* data = ImGui::GetDrawData(); data != nullptr && data->Valid) {
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
        // Callback commands and commands that draw nothing are skipped, so only texture ids that
        // are actually drawn are listed.
        if (cmd.UserCallback == nullptr && cmd.ElemCount > 0) out.push_back(cmd.GetTexID());
      }
    }
  }
  ImGui::SetCurrentContext(previous);
  return out;
}

}  // namespace vantorel::testing
