#include "async/async_types.h"

namespace QORVX {

void RegisterBasicLeaderboardsTypes() {}

} // namespace QORVX
