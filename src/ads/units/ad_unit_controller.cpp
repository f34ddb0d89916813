#include "ads/units/ad_unit_controller.h"

namespace Velmoran::Advertisements {

engine::Task<> NextFrame(engine::Cancellation cancellation) {
    return engine::Delay(0, cancellation);
}

} // namespace Velmoran::Advertisements
