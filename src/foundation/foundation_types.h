#pragma once

namespace holdvane {

// Each folder of the game's foundation describes its own types; `RegisterFoundationTypes` calls these in order.
void RegisterModulesTypes();

void RegisterFoundationTypes();

} // namespace holdvane
