#include "async/async_types.h"

namespace QORVX {

void RegisterLeaderboardsTypes() {}

} // namespace QORVX
