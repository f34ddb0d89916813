#pragma once

namespace holdvane {

void RegisterCombatTypes();

} // namespace holdvane
