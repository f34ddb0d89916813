#pragma once

namespace QORVX {

// Each folder of the async-multiplayer client describes its own types; `RegisterAsyncTypes` calls these in this
// order.
void RegisterAsyncClientTypes();
void RegisterAsyncModesTypes();

void RegisterAsyncTypes();

} // namespace QORVX
