#pragma once

namespace holdvane {

/// Whether the pared-down HUD is switched on; false before the framework has started.
bool MinimalUI();

} // namespace holdvane
