/*
 * Hands the store's records, config nodes, services and screen components to the engine's type
 * registry in a single call.
 */
#include "store/store_types.h"

#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "store/coin_store_window.h"
#include "store/currency_menus.h"
#include "store/in_app_purchases_service.h"
#include "store/limited_time_button.h"
#include "store/special_offer_config.h"
#include "store/special_offer_popup.h"
#include "store/store_service.h"
#include "store/video_ad_window.h"
#include "store/video_for_currency.h"
#include "store/video_reward_multiplier.h"
#include "store/video_skip_time.h"

namespace holdvane {

void RegisterStoreTypes() {
    // Records are listed ahead of the types that hold them, as BindingParameter and CurrencyCost
    // are before StoreItem, and VideoForCurrencyOffer before its config node. CurrencyBinding is
    // not in the list: it has no Describe, and items refer to it by the text in bindingClassName.
    engine::TypeRegistry::Add<Velmoran::BindingParameter, Velmoran::CurrencyCost, Velmoran::Currency,
                              Velmoran::StoreItem, StoreConfigNode, StoreService, IInAppPurchasesService,
                              InAppPurchasesService, VideoSkipTimeEntry, VideoSkipTimeConfigNode,
                              VideoRewardMultiplierEntry, VideoRewardMultiplierConfigNode, VideoForCurrencyOffer,
                              VideoForCurrencyConfigNode, VideoAdWindow, CurrencyMenus, CustomerSpendingTiers,
                              SpecialOfferData, SpecialOfferConfigNode, SpecialOfferPopup, CoinStoreEntry, CoinStoreRow,
                              CoinStoreWindow, CoinStoreWindowSlidingButton, LimitedTimeButton>();
}

} // namespace holdvane
