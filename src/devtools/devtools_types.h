#pragma once

namespace Velmoran {

/// Registers the developer tools' types.
void RegisterDevtoolsTypes();

} // namespace Velmoran
