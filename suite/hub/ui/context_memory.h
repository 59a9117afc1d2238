#pragma once
// Memory the kit keeps per ImGui context for one frame or two (the semantic
// tree, automatic ids, who had focus): ImGui's context hooks turn it over when
// a frame starts and drop it with the context. UI thread only.
#include <imgui.h>
#include <imgui_internal.h>

#include <unordered_map>

namespace vantorel::ui {

// T may have members new_frame(), frame_begun() and end_frame(), called as
// every frame of its context starts, once ImGui has begun it (before anything
// is drawn), and just before ImGui's own end of that frame (after all
// drawing, while the frame's widgets and active item are still in place).
template <class T>
T& context_memory() {
  static std::unordered_map<const ImGuiContext*, T> all;
  ImGuiContext* context = ImGui::GetCurrentContext();
  auto [it, fresh] = all.try_emplace(context);
  if (fresh && context != nullptr) {
    if constexpr (requires(T& t) { t.new_frame(); }) {
      ImGuiContextHook new_frame;
      new_frame.Type = ImGuiContextHookType_NewFramePre;
      new_frame.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all[c].new_frame(); };
      ImGui::AddContextHook(context, &new_frame);
    }
    if constexpr (requires(T& t) { t.frame_begun(); }) {
      ImGuiContextHook begun;
      begun.Type = ImGuiContextHookType_NewFramePost;
      begun.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all[c].frame_begun(); };
      ImGui::AddContextHook(context, &begun);
    }
    if constexpr (requires(T& t) { t.end_frame(); }) {
      ImGuiContextHook end_frame;
      end_frame.Type = ImGuiContextHookType_EndFramePre;
      end_frame.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all[c].end_frame(); };
      ImGui::AddContextHook(context, &end_frame);
    }
    ImGuiContextHook shutdown;
    shutdown.Type = ImGuiContextHookType_Shutdown;
    shutdown.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all.erase(c); };
    ImGui::AddContextHook(context, &shutdown);
  }
  return it->second;
}

}  // namespace vantorel::ui
