#pragma once

namespace holdvane {

void RegisterMultiplayerTypes();

} // namespace holdvane
