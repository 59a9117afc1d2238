#include "ui/imgui186/wide_chars.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

#include "records/unicode.h"
#include "ui/context_memory.h"

namespace vantorel::ui::imgui186 {
namespace {

constexpr char32_t kFirstSlot = 0xE000;
constexpr char32_t kLastSlot = 0xF8FF;
constexpr char32_t kReplacement = 0xFFFD;

// Each character of the text through `map`; ill-formed bytes one by one, as they are.
template <class Map>
std::string map_text(std::string_view utf8, Map map) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = unicode::utf8_sequence(utf8, &c);
    if (length == 0) {
      out += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    unicode::append_utf8(out, map(c));
    utf8.remove_prefix(length);
  }
  return out;
}

// What one context's edits keep between frames: the map, the characters
// typed as stand-ins, and the clipboard functions ImGui had before
// route_clipboard.
struct EditMemory {
  CharSlots slots;
  // Characters typed as stand-ins, in order, while ImGui's queue holds them.
  std::deque<char32_t> waiting;
  const char* (*get)(void*) = nullptr;
  void (*set)(void*, const char*) = nullptr;
  std::size_t longest_paste = 0;
  std::string pasted;  // the text last handed to ImGui's paste, with slots

  void end_frame();
};

EditMemory& memory() { return context_memory<EditMemory>(); }

template <class T>
void wipe(ImVector<T>& v) {
  if (v.Data != nullptr) std::fill(v.Data, v.Data + v.Capacity, T{});
}

void wipe(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

void keep_text(CharSlots& slots, std::string_view utf8) {
  while (!utf8.empty()) {
    char32_t c = 0;
    utf8.remove_prefix(std::max<std::size_t>(unicode::utf8_sequence(utf8, &c), 1));
    slots.keep(c);
  }
}

// ImGui's edit of the field that holds the keyboard: its text, the text it
// puts back on Escape, and its undo and redo history, all with slots.
void keep_edit(CharSlots& slots, const ImGuiInputTextState& edit) {
  for (int i = 0; i < edit.CurLenW && i < edit.TextW.Size; ++i) slots.keep(edit.TextW[i]);
  if (edit.TextAIsValid) keep_text(slots, std::string_view(edit.TextA.Data, std::min(edit.CurLenA, edit.TextA.Size)));
  if (!edit.InitialTextA.empty()) keep_text(slots, edit.InitialTextA.Data);
  const ImStb::StbUndoState& undo = edit.Stb.undostate;
  for (int i = 0; i < undo.undo_char_point; ++i) slots.keep(undo.undo_char[i]);
  for (int i = std::max(undo.redo_char_point, 0); i < STB_TEXTEDIT_UNDOCHARCOUNT; ++i) slots.keep(undo.undo_char[i]);
}

// ImGui keeps the edit of the field that last had the keyboard, with its
// undo history, until another field takes the keyboard, and would bring it
// back (slots and all) when the field takes it again. Once no field holds
// the keyboard the edit is dropped: the field starts afresh from its text,
// and nothing of it (a password) stays in ImGui's memory.
void forget_edit(ImGuiInputTextState& edit) {
  wipe(edit.TextW);
  wipe(edit.TextA);
  wipe(edit.InitialTextA);
  edit.ClearFreeMemory();
  edit.ID = 0;
  edit.CurLenW = edit.CurLenA = 0;
  edit.TextAIsValid = false;
  edit.ScrollX = 0;
  std::memset(&edit.Stb, 0, sizeof edit.Stb);
}

void EditMemory::end_frame() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiInputTextState& edit = g.InputTextState;
  if (edit.ID != 0 && edit.ID == g.ActiveId) {
    keep_edit(slots, edit);
  } else if (edit.ID != 0) {
    forget_edit(edit);
  }
  // ImGui copied the paste into its edit at once.
  wipe(pasted);
  slots.give_back_unused();
}

// What ImGui's paste is handed of the clipboard's text: up to the
// `longest`-th character a single-line edit keeps of it (control characters,
// which ImGui drops, are not counted; a NUL ends it), through the slots, and
// with every byte that starts no well-formed character as U+FFFD. Another
// program may have put any bytes there, and ImGui 1.86 decodes a paste
// without its end in view: a sequence cut short at the end of the text would
// be read on past the terminator, into whatever memory follows.
std::string paste_text(CharSlots& slots, std::string_view text, std::size_t longest) {
  std::string out;
  for (std::size_t kept = 0; !text.empty() && kept < longest;) {
    char32_t c = 0;
    const std::size_t length = unicode::utf8_sequence(text, &c);
    if (length == 0) c = kReplacement;
    if (c == 0) break;
    unicode::append_utf8(out, slots.to_imgui(c));
    text.remove_prefix(std::max<std::size_t>(length, 1));
    if (c >= 0x20) ++kept;
  }
  return out;
}

const char* get_clipboard(void* data) {
  EditMemory& m = memory();
  const char* text = m.get != nullptr ? m.get(data) : nullptr;
  if (text == nullptr) return nullptr;
  m.pasted = paste_text(m.slots, text, m.longest_paste);
  return m.pasted.c_str();
}

void set_clipboard(void* data, const char* text) {
  EditMemory& m = memory();
  if (m.set != nullptr) m.set(data, m.slots.from_imgui(text != nullptr ? text : "").c_str());
}

}  // namespace

CharSlots::CharSlots(std::size_t capacity) : capacity_(std::min(capacity, kAll)) {}

bool CharSlots::needs_slot(char32_t c) { return c > 0xFFFF || (c >= kFirstSlot && c <= kLastSlot) || c == kTypedStandIn; }

char32_t CharSlots::to_imgui(char32_t c) {
  if (!needs_slot(c)) return c;
  if (const auto it = slot_of_.find(c); it != slot_of_.end()) {
    in_use_[kLastSlot - it->second] = true;
    return it->second;
  }
  std::size_t index = held_.size();
  if (!free_.empty()) {
    std::pop_heap(free_.begin(), free_.end(), std::greater<>());
    index = free_.back();
    free_.pop_back();
  } else if (held_.size() < capacity_) {
    held_.push_back(0);
    in_use_.push_back(false);
  } else {
    return kReplacement;
  }
  const char32_t slot = kLastSlot - static_cast<char32_t>(index);
  held_[index] = c;
  in_use_[index] = true;
  slot_of_.emplace(c, slot);
  return slot;
}

char32_t CharSlots::from_imgui(char32_t c) const {
  if (c < kFirstSlot || c > kLastSlot) return c;
  const std::size_t index = kLastSlot - c;
  return index < held_.size() && held_[index] != 0 ? held_[index] : c;
}

std::string CharSlots::to_imgui(std::string_view utf8) {
  return map_text(utf8, [this](char32_t c) { return to_imgui(c); });
}

std::string CharSlots::from_imgui(std::string_view utf8) const {
  return map_text(utf8, [this](char32_t c) { return from_imgui(c); });
}

void CharSlots::keep(char32_t held) {
  if (held < kFirstSlot || held > kLastSlot) return;
  const std::size_t index = kLastSlot - held;
  if (index < held_.size() && held_[index] != 0) in_use_[index] = true;
}

void CharSlots::give_back_unused() {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (held_[i] != 0 && !in_use_[i]) {
      slot_of_.erase(held_[i]);
      held_[i] = 0;
      free_.push_back(i);
      std::push_heap(free_.begin(), free_.end(), std::greater<>());
    }
    in_use_[i] = false;
  }
}

std::string to_imgui(std::string_view utf8) { return memory().slots.to_imgui(utf8); }
std::string from_imgui(std::string_view utf8) { return memory().slots.from_imgui(utf8); }
const CharSlots& context_slots() { return memory().slots; }

void add_typed_character(ImGuiIO& io, char32_t c) {
  if (c == 0) return;
  std::deque<char32_t>& waiting = memory().waiting;
  // ImGui empties its queue as every frame ends, and what stood in it with it.
  if (io.InputQueueCharacters.empty()) waiting.clear();
  if (!CharSlots::needs_slot(c)) {
    io.AddInputCharacter(c);
    return;
  }
  waiting.push_back(c);
  io.AddInputCharacter(kTypedStandIn);
}

ImWchar typed_character(ImWchar c, bool fits) {
  if (c != kTypedStandIn) return fits ? c : 0;
  EditMemory& m = memory();
  if (m.waiting.empty()) return fits ? static_cast<ImWchar>(kReplacement) : 0;
  const char32_t typed = m.waiting.front();
  m.waiting.pop_front();
  return fits ? static_cast<ImWchar>(m.slots.to_imgui(typed)) : 0;
}

std::vector<char32_t> typed_characters(const ImGuiIO& io) {
  const std::deque<char32_t>& waiting = memory().waiting;
  std::vector<char32_t> out;
  std::size_t next = 0;
  for (const ImWchar c : io.InputQueueCharacters) {
    if (c == kTypedStandIn) {
      out.push_back(next < waiting.size() ? waiting[next++] : kReplacement);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void route_clipboard(ImGuiIO& io, std::size_t longest_paste) {
  EditMemory& m = memory();
  m.longest_paste = longest_paste;
  if (io.GetClipboardTextFn != get_clipboard) {
    m.get = io.GetClipboardTextFn;
    io.GetClipboardTextFn = get_clipboard;
  }
  if (io.SetClipboardTextFn != set_clipboard) {
    m.set = io.SetClipboardTextFn;
    io.SetClipboardTextFn = set_clipboard;
  }
}

}  // namespace vantorel::ui::imgui186
