#pragma once
// What a widget did in a frame, and what a screen may do with it afterwards:
// a tooltip, scrolling it into view, adjusting its semantic node.
#include <imgui.h>

#include <string_view>

#include "ui/rect.h"
#include "ui/semantics.h"

namespace vantorel::ui {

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
};

// While the response's widget is hovered (and enabled), shows `text` as a
// tooltip beside the pointer.
void hover_text(const Response& response, std::string_view text);

// When scroll_into_view scrolls: only while the widget holds keyboard focus,
// or in any case.
enum class Reveal { while_focused, always };
// Scrolls the scroll area the widget stands in as little as possible to show
// `rect`, when `reveal` says so.
void scroll_into_view(const Response& response, Rect rect, Reveal reveal = Reveal::while_focused);

// Adjusts the semantic node of a widget drawn in this frame.
void set_accessible_label(const Response& response, std::string_view label);
void set_role(const Response& response, Role role);
void set_selected(const Response& response, bool selected);
void set_checked(const Response& response, bool checked);
// Announces the label as a live region: assertive for errors, polite otherwise.
enum class Urgency { polite, assertive };
void mark_live_region(const Response& response, Urgency urgency);

// Whether a key went down in this frame (for Enter and Escape of the screens;
// Enter counts the keypad's too).
enum class Key { enter, escape, tab, space };
bool key_pressed(Key key);

}  // namespace vantorel::ui
