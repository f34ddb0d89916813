#include "ads/selectors/jvsdk_selector.h"

#include "ads/selectors/first_ready_selector.h"
#include "ads/selectors/jvsdk_selector_config_node.h"
#include "ads/selectors/selector_types.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements::Selectors {

template <class T>
JvsdkSelector<T>::JvsdkSelector() : adUnitConfig(std::make_shared<JvsdkSelectorAdUnitConfig>()) {}

template <class T>
engine::Task<typename JvsdkSelector<T>::Provider>
JvsdkSelector<T>::SelectProvider(std::span<const Provider> providers, std::string placement, bool /*immediate*/,
                                 engine::Cancellation cancellation) {
    return FirstReadySelector<T>::FirstReadyOver({providers.begin(), providers.end()}, std::move(placement),
                                                 std::move(cancellation));
}

template <class T>
void JvsdkSelector<T>::OnFinished(const std::shared_ptr<T>& /*result*/) {}

template <class T>
void JvsdkSelector<T>::Describe(engine::TypeBuilder<JvsdkSelector>& type) {
    type.Name(SelectorTypes::ClosedName(SelectorTypes::Jvsdk, T::ResultName));
    type.template Base<ISelector<T>>();
}

template class JvsdkSelector<IInterstitialAdResult>;
template class JvsdkSelector<IRewardedAdResult>;
template class JvsdkSelector<IBannerAdResult>;

} // namespace Velmoran::Advertisements::Selectors
