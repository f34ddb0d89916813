#pragma once

namespace holdvane {

void RegisterTutorialTypes();

} // namespace holdvane
