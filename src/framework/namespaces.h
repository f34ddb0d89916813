#pragma once

// Each layer uses the names of those below it without qualification.

namespace engine {}

namespace Velmoran {
using namespace engine;
}

namespace QORVX {
using namespace Velmoran;
}

namespace holdvane {
using namespace Velmoran;
}
