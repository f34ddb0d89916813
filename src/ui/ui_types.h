#pragma once

namespace Velmoran {

/// The local players, pad glyphs, driving controls, navigable windows and UI scaling.
void RegisterUiInputTypes();

/// Registers the window system's types: windows, hierarchy parts, canvases, pools, the service and the controls.
void RegisterUiTypes();

} // namespace Velmoran
