#include "store/store_types.h"

#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "store/in_app_purchases_service.h"
#include "store/store_service.h"
#include "store/video_reward_multiplier.h"
#include "store/video_skip_time.h"

namespace holdvane {

void RegisterStoreTypes() {
    engine::TypeRegistry::Add<Velmoran::BindingParameter, Velmoran::CurrencyCost, Velmoran::Currency,
                              Velmoran::StoreItem, StoreConfigNode, StoreService, IInAppPurchasesService,
                              InAppPurchasesService, VideoSkipTimeEntry, VideoSkipTimeConfigNode,
                              VideoRewardMultiplierEntry, VideoRewardMultiplierConfigNode>();
}

} // namespace holdvane
