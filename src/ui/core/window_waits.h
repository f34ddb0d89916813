#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <string_view>

namespace Velmoran::UI {

class UIElement;

/// Routines to await from others: each asks for the show (or hide) with its transition and ends once the element is
/// visible (hidden), or once nothing is under way any more that could make it so, as when the request was refused.
/// A destroyed element ends them at once.
engine::Routine WaitForWindowShow(engine::Ref<UIElement> element);
engine::Routine WaitForWindowHide(engine::Ref<UIElement> element);
/// The same for the window registered under a key; an unknown key ends them at once.
engine::Routine WaitForWindowShow(std::string_view windowKey);
engine::Routine WaitForWindowHide(std::string_view windowKey);

} // namespace Velmoran::UI
