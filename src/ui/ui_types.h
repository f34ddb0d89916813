#pragma once

namespace Velmoran {

/// Each folder of the UI describes its own types; `RegisterUiTypes` calls these in this order.
void RegisterUiInputTypes();

void RegisterUiTypes();

} // namespace Velmoran
