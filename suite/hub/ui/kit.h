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
// One header per job, all of them here for the screens: areas and ids
// (kit_area.h), what a widget did (kit_response.h), keyboard focus (focus.h), the controls
// (kit_widgets.h), labels (kit_text.h) and the painter (kit_painter.h). What
// ImGui 1.86 lacks (a text link, a spinner, a focus ring, Tab stops on
// anything but text inputs, pointer capture for hand-made ids) the kit makes
// itself in ui/imgui186/.
#include "ui/focus.h"
#include "ui/kit_area.h"
#include "ui/kit_painter.h"
#include "ui/kit_response.h"
#include "ui/kit_text.h"
#include "ui/kit_widgets.h"
#include "ui/price.h"
