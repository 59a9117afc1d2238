#pragma once
// Debian's ImGui 1.86 is built with 16-bit characters: a character above
// U+FFFF (an emoji, a mathematical letter, CJK extension B) typed or pasted
// into a text edit becomes U+FFFD, so "pass😀word" and "pass🎉word" would be
// one password. ImGui's edit is therefore handed such characters as slots of
// the Private Use Area, one slot for each character, and the text is turned
// back wherever it leaves ImGui: the edited text, the clipboard. Everything
// outside ImGui (the fields' texts, the clipboard, what goes to the service)
// holds the true text. An ImGui built with 32-bit characters
// (IMGUI_USE_WCHAR32) removes this file and its calls.
#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantorel::ui::imgui186 {

// Stands in ImGui's queue of typed characters for one that needs a slot:
// ImGui drops private-use characters typed on the keyboard, so the slot is
// put in place by the text field's character filter (typed_character). A
// noncharacter, kept for a program's internal use.
constexpr char32_t kTypedStandIn = 0xFDD0;

// A one-to-one map between the characters ImGui's edit cannot hold as they
// are and slots of the Private Use Area, handed out from U+F8FF downwards
// (the fonts' own private-use glyphs lie lower) as each character is first
// seen. Characters above U+FFFF need a slot, and so do the area's own
// characters and the stand-in, so that a slot never stands for two.
//
// A slot is given back once nothing holds it: the context's map (below)
// gives back, as every frame ends, each slot that neither a field drawn in
// that frame nor ImGui's edit still holds. So the slots in use are bounded
// by what the screens show at once, a long session never runs out, and a
// character that left every field (a cleared password) leaves no trace here.
class CharSlots {
 public:
  static constexpr std::size_t kAll = 0xF8FF - 0xE000 + 1;
  explicit CharSlots(std::size_t capacity = kAll);

  static bool needs_slot(char32_t c);
  // The character as ImGui's edit holds it: its slot (given now when it has
  // none yet; U+FFFD once none is left, as ImGui shows it), or itself. The
  // slot is in use until the next give_back_unused.
  char32_t to_imgui(char32_t c);
  // The character a slot stands for; any other character is itself.
  char32_t from_imgui(char32_t c) const;
  // The same for UTF-8 texts. Ill-formed bytes pass through unchanged.
  std::string to_imgui(std::string_view utf8);
  std::string from_imgui(std::string_view utf8) const;

  // A character of a text ImGui still holds: when it is a slot, the slot is
  // in use as if to_imgui had given it.
  void keep(char32_t held);
  // Frees every slot not in use since the last call, forgetting the
  // character it stood for; a freed slot may then stand for another.
  void give_back_unused();

  // How many slots stand for a character, and whether `c` has one.
  std::size_t size() const { return slot_of_.size(); }
  bool holds(char32_t c) const { return slot_of_.contains(c); }

 private:
  std::size_t capacity_;
  std::unordered_map<char32_t, char32_t> slot_of_;
  std::vector<char32_t> held_;  // held_[i]: the character in slot U+F8FF - i; 0 while free
  std::vector<bool> in_use_;    // held_[i] was used since the last give_back_unused
  std::vector<std::size_t> free_;  // a min-heap of freed i: the slots nearest U+F8FF go first
};

// Through the current context's map (UI thread). Each context has its own,
// given back as its frames end.
std::string to_imgui(std::string_view utf8);
std::string from_imgui(std::string_view utf8);
// The current context's map as it stands, for tests to see what it holds.
const CharSlots& context_slots();

// The input feed's typed character for ImGui's queue: as itself, or as the
// stand-in, with the character kept for the field's filter.
void add_typed_character(ImGuiIO& io, char32_t c);
// The text field's character filter: a stand-in becomes the slot of the
// character it stands for, in the order they were typed. A character that
// does not `fit` (the field is full) is dropped (0) and takes no slot.
ImWchar typed_character(ImWchar c, bool fits = true);
// ImGui's queue of typed characters as they were typed.
std::vector<char32_t> typed_characters(const ImGuiIO& io);

// Puts the map between ImGui and the clipboard functions the window or a test
// gave it: ImGui copies the true text out and pastes slots in, at most the
// first `longest_paste` characters a field keeps (the clipboard may hold a
// whole book; only what a field can hold takes slots). Call before every
// frame; it wraps functions set since the last call. The clipboard itself
// only ever holds the true text, so no slot is kept for it.
void route_clipboard(ImGuiIO& io, std::size_t longest_paste);

}  // namespace vantorel::ui::imgui186
