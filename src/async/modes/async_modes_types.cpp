/*
 * Enters the configuration, statistics and vanity item types of these modes, and one class from
 * another namespace, in the engine's type registry, and gives the property codecs one more, for
 * shared pointers to a vanity item.
 */
#include "async/async_types.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/ostiv_async_multiplayer_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_item.h"
#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterAsyncModesTypes() {
    engine::TypeRegistry::Add<QORVXConfig, BettingConfig, Stats, VanityItem, VanityItemsGroup>();
    engine::TypeRegistry::Add<LeagueConfig, LevellingConfig, LevellingGeneratorConfig, QORVXWindowConfig>();
    engine::TypeRegistry::Add<holdvane::ShowElementWithOstivAsyncMultiplayerAvailable>();
    // A group's chosen item is stored as a whole record.
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<VanityItem>>();
}

} // namespace QORVX
