#pragma once

namespace holdvane {

void RegisterVehicleTypes();

} // namespace holdvane
