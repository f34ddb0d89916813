#pragma once

namespace holdvane {

/// The garage's cars, their configuration and their records.
void RegisterGarageTypes();

} // namespace holdvane
