#pragma once

namespace Velmoran {

/// The local players, pad glyphs, driving controls, navigable windows and UI scaling.
void RegisterUiInputTypes();

} // namespace Velmoran
