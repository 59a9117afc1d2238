#pragma once
// Creation of the application, once, when the window and its drawing context
// exist and before the first frame.
#include <memory>

#include "main/toolkit.h"
#include "ui/window_shell.h"

namespace vantorel {

// Installs the fonts and the style, turns the program icons into textures and
// returns the application the window drives.
std::unique_ptr<App> create_app(ui::CreationContext& context);

}  // namespace vantorel
