#pragma once

namespace holdvane {

void RegisterLevelTypes();

} // namespace holdvane
