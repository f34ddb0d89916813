#include "async/async_types.h"
#include "async/modes/qorvx_config.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterAsyncModesTypes() {
    engine::TypeRegistry::Add<QORVXConfig, BettingConfig>();
    engine::TypeRegistry::Add<LeagueConfig, LevellingConfig, LevellingGeneratorConfig, QORVXWindowConfig>();
}

} // namespace QORVX
