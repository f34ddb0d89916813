#pragma once

namespace Velmoran {

/// Registers the window system's types: windows, hierarchy parts, canvases, pools, the service and the controls.
void RegisterUiTypes();

} // namespace Velmoran
