#pragma once
// The kit's controls: buttons, links, text fields, check boxes, the combo
// box and its rows, the spinner and the progress bar. Each one is a Tab stop
// where it takes input, and records its node in the frame's semantic tree.
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit_area.h"
#include "ui/kit_response.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/type_scale.h"

namespace vantorel::ui {

// The colour a hovered fill turns to: 9 % toward DARK_TEXT for ACCENT, toward
// ACCENT for every other fill, channel by channel on the 8-bit values.
Colour hover_fill(Colour fill);

// A filled button's colours: its fill and its caption's.
struct ButtonStyle {
  Colour fill;
  Colour text;
};
// A framed button covering `rect` with its caption centred (13 pt bold).
Response filled_button(const Area& area, Rect rect, std::string_view text, ButtonStyle style);

// A text link (13 pt bold ACCENT, underlined while hovered or focused).
Response link_button(const Area& area, Rect rect, std::string_view text);

// What a text field shows of its text: the characters, or one bullet each.
enum class Echo { plain, masked };

// The most characters (code points) a text field holds: typing or pasting
// more is cut off.
inline constexpr int kFieldMaxChars = 256;

// A single-line text field editing `text` in place (at most kFieldMaxChars),
// named by `key` inside `area`: a changed key is another widget. Taking or
// giving up the keyboard asks for another frame, where the outline follows.
// A masked field keeps no undo history, as desktop password fields do, so a
// password cleared from it is gone.
Response text_field(const Area& area, Rect rect, std::string_view key, std::string& text, std::string_view hint,
                    Echo echo = Echo::plain);

// The toolkit's check box bound to `value`, its caption at 13 pt regular, in a
// child area on `rect` centred vertically.
Response check_box(const Area& area, Rect rect, std::string_view caption, bool& value);

// How a combo box looks: the shown text's style, the tallest its menu gets
// and the menu's width (none: as wide as the box).
struct ComboStyle {
  TextStyle text;
  float max_menu_height;
  std::optional<float> menu_width = std::nullopt;
};
// A combo box as wide and as high as `rect`, showing `shown` in the style's
// text (also its accessible label); its menu is as high as its rows, at most
// as the style says, and as wide as the style says. A Tab stop that Space
// opens. Gives the menu's area while the menu is open (recorded as a menu
// node labelled like the box): draw its rows, then call end_combo_box (only
// then).
std::optional<Area> begin_combo_box(const Area& area, Rect rect, std::string_view id_salt, std::string_view shown,
                                    ComboStyle style);
void end_combo_box();
// Closes the menu being drawn.
void close_menu();

// A full-width selectable row of the vertical layout (menu rows, 27 points
// high): framed when selected, else only while hovered or pressed; greyed and
// unclickable when not enabled.
struct RowState {
  bool selected = false;
  bool enabled = true;
};
Response selectable(Area& area, std::string_view text, RowState state);

// The toolkit's spinner, coloured, centred in `rect`. It takes no input: its
// response tells whether the pointer is over it.
Response spinner(const Area& area, Rect rect, Colour colour);
// A progress bar as wide as `rect`, at most 24 high and centred in it,
// `fraction` in 0..1; `text` inside, white over the fill and dark beside it.
// It takes no input: its response tells whether the pointer is over the bar.
Response progress_bar(const Area& area, Rect rect, float fraction, std::string_view text, Colour fill);

}  // namespace vantorel::ui
