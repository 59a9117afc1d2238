#pragma once
// Memory the kit keeps per ImGui context for one frame or two (the semantic
// tree, automatic ids, who had focus): ImGui's context hooks turn it over when
// a frame starts and drop it with the context. UI thread only.
#include <imgui.h>
#include <imgui_internal.h>

#include <unordered_map>

namespace vantorel::ui {

// T has a member new_frame(), called as every frame of its context starts.
template <class T>
T& context_memory() {
  static std::unordered_map<const ImGuiContext*, T> all;
  ImGuiContext* context = ImGui::GetCurrentContext();
  auto [it, fresh] = all.try_emplace(context);
  if (fresh && context != nullptr) {
    ImGuiContextHook new_frame;
    new_frame.Type = ImGuiContextHookType_NewFramePre;
    new_frame.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all[c].new_frame(); };
    ImGui::AddContextHook(context, &new_frame);
    ImGuiContextHook shutdown;
    shutdown.Type = ImGuiContextHookType_Shutdown;
    shutdown.Callback = [](ImGuiContext* c, ImGuiContextHook*) { all.erase(c); };
    ImGui::AddContextHook(context, &shutdown);
  }
  return it->second;
}

}  // namespace vantorel::ui
