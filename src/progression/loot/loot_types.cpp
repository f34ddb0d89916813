#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "progression/loot/timed_booster.h"
#include "progression/progression_types.h"

namespace holdvane {

void RegisterLootTypes() {
    engine::TypeRegistry::Add<TimedBooster>();
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<TimedBooster>>();
}

} // namespace holdvane
