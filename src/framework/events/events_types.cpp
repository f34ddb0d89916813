#include "engine/reflect/type_builder.h"
#include "framework/events/inspector_event.h"
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterEventsTypes() {
    using namespace Events;
    engine::TypeRegistry::Add<EventParameterComponent, EventActionParameters, EventActionBase, EventAction, Event,
                              TypedEvent<bool>, TypedEvent<float>>();
}

} // namespace Velmoran
