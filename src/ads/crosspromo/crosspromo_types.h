#pragma once

namespace holdvane {

void RegisterCrossPromoTypes();

} // namespace holdvane
