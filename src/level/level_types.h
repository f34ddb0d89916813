#pragma once

namespace holdvane {

/// Registers every type of the level's elements.
void RegisterLevelTypes();

} // namespace holdvane
