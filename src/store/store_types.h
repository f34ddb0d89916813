#pragma once

namespace holdvane {

/// The store's services, catalogue and records.
void RegisterStoreTypes();

} // namespace holdvane
