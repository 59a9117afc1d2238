#pragma once
// The drawing kit: the few immediate-mode routines every screen is built
// from, mapped once onto ImGui. Every routine draws into a rectangle its caller
// computes each frame, keeps nothing between frames beyond what ImGui keeps
// under a widget id, hands every text it draws to note_drawn_text, and records
// one node of the frame's semantic tree with what it painted beside it
// (semantics.h).
//
// Arguments come in one order: area, rectangle, content, style.
//
// ImGui 1.86 lacks a text link, a spinner, a focus ring and Tab stops on
// anything but text inputs; the kit draws and registers those itself, so a
// button, link or check box is reached with Tab in drawing order and
// activated with Space or Enter.
#include <imgui.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ui/palette.h"
#include "ui/price.h"
#include "ui/rect.h"
#include "ui/semantics.h"
#include "ui/type_scale.h"

namespace vantorel::ui {

// ---------------------------------------------------------------- areas

// What the kit asks of the window around it: another frame, for a change that
// shows only then. The screens' frame adapts the application's toolkit to it.
class RepaintRequests {
 public:
  virtual ~RepaintRequests() = default;
  virtual void request_repaint() = 0;
};

// Where a routine draws: a region of the current ImGui window with its clip
// rectangle. A child area shares its parent's window and id; a scroll area
// (begin_scroll_area) is an ImGui child window of its own.
struct Area {
  Rect rect;   // the maximum rectangle
  Rect clip;   // what may be painted: rect ∩ the parent's clip
  ImGuiID id = 0;  // seeds the ids of text fields drawn in it
  bool disabled = false;  // widgets drawn in it are greyed and take no input
  RepaintRequests* repaints = nullptr;  // where repaints go, inherited by children
};

// Asks the window for another frame (a change that shows only then).
void request_repaint(const Area& area);

// The root area of a frame: one borderless ImGui window covering the whole
// display, behind everything else. Pair with end_root_area.
Area begin_root_area(RepaintRequests& repaints);
void end_root_area();

// A child of `area` whose maximum rectangle is `rect` (clipped to the
// parent's clip); it handles no input of its own.
Area child_ui_at(const Area& area, Rect rect);

// The same area, disabled when `disabled` (a disabled parent stays disabled).
Area disabled_if(const Area& area, bool disabled);

// A vertical scroll area filling `rect` (it does not shrink to its content),
// no horizontal scrolling. The id salt names the remembered scroll offset.
// Content inside is laid out top to bottom with allocate_block/add_space.
// Always pair with end_scroll_area.
Area begin_scroll_area(const Area& area, Rect rect, ImGuiID id_salt);
void end_scroll_area();

// Hashes the parts of an id in order (for a scroll area keyed by a tuple).
class IdHash {
 public:
  IdHash& add(std::string_view text);
  IdHash& add(std::uint64_t number);
  ImGuiID value() const { return value_; }

 private:
  ImGuiID value_ = 0x9e3779b9u;
};
ImGuiID id_of(std::string_view text);

// Pushes an id salt for the automatic ids of the widgets drawn while it
// lives (two rows with the same button caption get different ids this way).
class IdScope {
 public:
  explicit IdScope(std::string_view salt);
  ~IdScope();
  IdScope(const IdScope&) = delete;
  IdScope& operator=(const IdScope&) = delete;
};

// Inside a scroll area or menu: the width left for content on the current line.
float available_width(const Area& area);
// Allocates the next block of the vertical layout (the block itself takes no
// input) and gives its rectangle.
Rect allocate_block(Area& area, float width, float height);
// Leaves an empty gap in the vertical layout.
void add_space(Area& area, float height);

// ---------------------------------------------------------------- responses

// What a widget did in this frame.
struct Response {
  ImGuiID id = 0;
  Rect rect;
  bool clicked = false;       // pointer click, or Space/Enter while focused
  bool hovered = false;
  bool focused = false;       // holds keyboard focus
  bool gained_focus = false;  // got keyboard focus in this frame
  bool lost_focus = false;    // gave keyboard focus up in this frame
  bool changed = false;       // a field's text or a check box's value changed

  // Gives this widget keyboard focus (visible from the next frame on).
  void request_focus() const;
};

// While the response's widget is hovered (and enabled), shows `text` as a
// tooltip beside the pointer.
void hover_text(const Response& response, std::string_view text);

// While the widget holds keyboard focus, or when `force`, scrolls the scroll
// area it stands in as little as possible to show `rect`.
void scroll_into_view(const Response& response, Rect rect, bool force = false);

// Adjusts the semantic node of a widget drawn in this frame.
void set_accessible_label(const Response& response, std::string_view label);
void set_role(const Response& response, Role role);
void set_selected(const Response& response, bool selected);
void set_checked(const Response& response, bool checked);
// Announces the label as a live region: assertive for errors, polite otherwise.
void mark_live_region(const Response& response, bool assertive);

// Whether a key went down in this frame (for Enter and Escape of the screens;
// Enter counts the keypad's too).
enum class Key { enter, escape, tab, space };
bool key_pressed(Key key);

// ---------------------------------------------------------------- the routines

// The colour a hovered fill turns to: 9 % toward DARK_TEXT for ACCENT, toward
// ACCENT for every other fill, channel by channel on the 8-bit values.
Colour hover_fill(Colour fill);

// A framed button covering `rect` with its caption centred (13 pt bold).
Response filled_button(const Area& area, Rect rect, std::string_view text, Colour fill, Colour text_colour);

// A text link (13 pt bold ACCENT, underlined while hovered or focused).
bool link_button(const Area& area, Rect rect, std::string_view text);

// A single-line text field editing `text` in place (at most 256 characters),
// named by `key` inside `area`: a changed key is another widget. Taking or
// giving up the keyboard asks for another frame, where the outline follows.
Response text_field(const Area& area, Rect rect, std::string_view key, std::string& text, bool password,
                    std::string_view hint);

// One line of text, cut with an ellipsis when it does not fit.
Response text_in_rect(const Area& area, Rect rect, std::string_view text, TextSize size, bool bold, Colour colour);
// Regular text wrapped at the rect's width, centred in the rect when it fits;
// a text taller than the rect starts at its top and its last shown line ends
// in an ellipsis, the whole text kept in the node and shown on hover.
Response wrapped_text_in_rect(const Area& area, Rect rect, std::string_view text, TextSize size, Colour colour);
// A bold one-line label that assistive technology reads as a heading.
void heading(const Area& area, Rect rect, std::string_view text, TextSize size, Colour colour);
// A message at 13 pt: ACCENT for errors (assertive), SUCCESS otherwise (polite).
void notice_text(const Area& area, Rect rect, std::string_view text, bool error);

// A program's icon texture stretched over `rect` (snapped to whole pixels),
// turned by `angle` radians about its centre, clockwise; recorded as an image
// named by the program id. Nothing without a texture (a null id).
void paint_program_icon(const Area& area, Rect rect, ImTextureID texture, std::string_view program_id,
                        float angle);
// The brand gradient: one mesh of four corner colours.
void paint_brand_gradient(const Area& area, Rect rect);

// ---------------------------------------------------------------- more widgets

// The toolkit's check box bound to `value`, its caption at 13 pt regular, in a
// child area on `rect` centred vertically.
Response check_box(const Area& area, Rect rect, std::string_view caption, bool& value);

// A combo box as wide and as high as `rect`, showing `shown` in the given face
// (also its accessible label); its menu is at most `max_menu_height` high. A
// Tab stop that Space opens. Gives the menu's area while the menu is open:
// draw its rows, then call end_combo_box (only then).
std::optional<Area> begin_combo_box(const Area& area, Rect rect, std::string_view id_salt, std::string_view shown,
                                    TextSize size, bool bold, Colour colour, float max_menu_height);
void end_combo_box();
// Sets the open menu's width (call first inside the menu).
void set_menu_width(Area& menu, float width);
// Closes the menu being drawn.
void close_menu();

// A full-width selectable row of the vertical layout (menu rows, 27 points
// high): framed when selected, else only while hovered or pressed; greyed and
// unclickable when not enabled.
Response selectable(Area& area, std::string_view text, bool selected, bool enabled);

// The toolkit's spinner, coloured, centred in `rect`.
void spinner(const Area& area, Rect rect, Colour colour);
// A progress bar as wide as `rect`, at most 24 high and centred in it,
// `fraction` in 0..1; `text` inside, white over the fill and dark beside it.
void progress_bar(const Area& area, Rect rect, float fraction, std::string_view text, Colour fill);

// ---------------------------------------------------------------- painter

// Shapes painted straight into the area (no input, no semantic node).
void paint_rect(const Area& area, Rect rect, Colour fill, float radius = 0);
// An outline drawn inside the rect's edge.
void paint_rect_outline(const Area& area, Rect rect, Colour colour, float width, float radius = 0);
void paint_line(const Area& area, ImVec2 from, ImVec2 to, Colour colour, float width = 1);
// An open line through the points.
void paint_polyline(const Area& area, std::initializer_list<ImVec2> points, Colour colour, float width);
void paint_circle(const Area& area, ImVec2 centre, float radius, Colour colour);
void paint_circle_outline(const Area& area, ImVec2 centre, float radius, Colour colour, float width);
// Text drawn in full from its top-left corner (not cut); recorded as a label.
void paint_text(const Area& area, ImVec2 top_left, std::string_view text, TextSize size, bool bold, Colour colour);
// Text centred on a point; recorded as a label.
void paint_text_centred(const Area& area, ImVec2 centre, std::string_view text, TextSize size, bool bold,
                        Colour colour);

}  // namespace vantorel::ui
