#include "async/async_types.h"

namespace QORVX {

void RegisterCareerTypes() {}

} // namespace QORVX
