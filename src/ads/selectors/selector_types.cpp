/*
 * Puts the selector classes, closed over each kind of ad, into the type registry and later turns a
 * name stored in the configuration back into a selector. A lookup builds the closed name, asks the
 * registry for it and accepts only a type that derives from ISelectorMarker. The Create template
 * in the header is the typed end: it picks the contract for the kind and casts what CreateErased
 * returns. Register has to run first, since lookups find just what the registry holds.
 */
#include "ads/selectors/selector_types.h"

#include "ads/selectors/first_ready_selector.h"
#include "ads/selectors/jvsdk_selector.h"
#include "engine/reflect/type_builder.h"
#include "framework/util/reflection_utility.h"

#include <fmt/format.h>

namespace Velmoran::Advertisements {

namespace {

template <class T>
void RegisterFirstReadyFamily() {
    engine::TypeRegistry::Add<ISelector<T>, Selectors::FirstReadySelector<T>, Selectors::CrossPromoFirstSelector<T>,
                              Selectors::CrossPromoLastSelector<T>, LevelPlayOnlySelector<T>>();
}

template <class T>
void RegisterFor() {
    RegisterFirstReadyFamily<T>();
    engine::TypeRegistry::Add<Selectors::JvsdkSelector<T>>();
}

} // namespace

// The general Contract template has no definition, so Create links only for the kinds specialised
// here; a new kind of ad needs its own specialisation.
template <>
const engine::TypeInfo& SelectorTypes::Contract<IInterstitialAdResult>() {
    return engine::TypeOf<ISelector<IInterstitialAdResult>>();
}
template <>
const engine::TypeInfo& SelectorTypes::Contract<IRewardedAdResult>() {
    return engine::TypeOf<ISelector<IRewardedAdResult>>();
}
template <>
const engine::TypeInfo& SelectorTypes::Contract<IBannerAdResult>() {
    return engine::TypeOf<ISelector<IBannerAdResult>>();
}

template <>
const engine::TypeInfo& SelectorTypes::Contract<IMoreGamesAdResult>() {
    return engine::TypeOf<ISelector<IMoreGamesAdResult>>();
}

bool SelectorTypes::Knows(std::string_view storedName) {
    // The more-games kind can be left out: its selector classes are all registered for these three
    // kinds too.
    for (const std::string_view result :
         {IInterstitialAdResult::ResultName, IRewardedAdResult::ResultName, IBannerAdResult::ResultName})
        if (Find(storedName, result))
            return true;
    return false;
}

std::string SelectorTypes::ClosedName(std::string_view storedName, std::string_view resultName) {
    return fmt::format("{}[{}]", storedName, resultName);
}

const engine::TypeInfo* SelectorTypes::Find(std::string_view storedName, std::string_view resultName) {
    const engine::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(ClosedName(storedName, resultName));
    return type && type->Is(engine::TypeOf<ISelectorMarker>()) ? type : nullptr;
}

std::shared_ptr<void> SelectorTypes::CreateErased(std::string_view storedName, std::string_view resultName,
                                                  const engine::TypeInfo& contract) {
    // Create casts the erased pointer statically to the kind's ISelector, so the instance has to
    // be made against that same contract.
    const engine::TypeInfo* type = Find(storedName, resultName);
    return type ? ReflectionUtility::CreateInstance(*type, contract) : nullptr;
}

void SelectorTypes::Register() {
    engine::TypeRegistry::Add<ISelectorMarker>();
    RegisterFor<IInterstitialAdResult>();
    RegisterFor<IRewardedAdResult>();
    RegisterFor<IBannerAdResult>();
    // The more-games page has no mediation behind it, so it has no waterfall to choose from.
    RegisterFirstReadyFamily<IMoreGamesAdResult>();
}

} // namespace Velmoran::Advertisements
