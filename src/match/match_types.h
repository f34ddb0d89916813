#pragma once

namespace holdvane {

void RegisterMatchTypes();

} // namespace holdvane
