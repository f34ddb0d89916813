#pragma once

namespace holdvane {

void RegisterHudTypes();

} // namespace holdvane
