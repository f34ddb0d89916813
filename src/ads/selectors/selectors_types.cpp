/*
 * Registers the selectors' settings types and then the selector classes, so one call makes both
 * known to the type registry.
 */
#include "ads/selectors/selectors_types.h"

#include "ads/selectors/jvsdk_selector_config_node.h"
#include "ads/selectors/selector_types.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements {

void RegisterSelectorTypes() {
    using namespace Selectors;
    engine::TypeRegistry::Add<CrossPromoAdMode, JvsdkSelectorAdUnitConfig, JvsdkSelectorConfigNode>();
    SelectorTypes::Register();
}

} // namespace Velmoran::Advertisements
