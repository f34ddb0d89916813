#include "async/async_types.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_item.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterAsyncModesTypes() {
    engine::TypeRegistry::Add<QORVXConfig, BettingConfig, Stats, VanityItem, VanityItemsGroup>();
    engine::TypeRegistry::Add<LeagueConfig, LevellingConfig, LevellingGeneratorConfig, QORVXWindowConfig>();
}

} // namespace QORVX
