#include "ads/service/ad_type_catalogue.h"

#include <algorithm>
#include <map>

namespace Velmoran::Advertisements {

namespace {
struct Catalogue {
    std::vector<AdTypeCatalogue::Kind> kinds;
    std::vector<AdTypeCatalogue::ControllerEntry> controllers;
    std::vector<AdTypeCatalogue::ProviderEntry> providers;
    std::map<std::string, std::function<std::shared_ptr<ISelectorMarker>(std::string_view)>, std::less<>> selectors;
};

Catalogue& Entries() {
    static Catalogue catalogue;
    return catalogue;
}

/// Registering the same class twice, as a second registration of every type does, replaces the first.
template <class Entry>
void Replace(std::vector<Entry>& list, Entry entry) {
    const auto same = std::find_if(list.begin(), list.end(), [&](const Entry& known) {
        return known.resultName == entry.resultName && known.typeName == entry.typeName;
    });
    if (same != list.end())
        *same = std::move(entry);
    else
        list.push_back(std::move(entry));
}

std::string_view KnownUnitName(std::string_view resultName) {
    if (resultName == IBannerAdResult::ResultName)
        return IBannerAdResult::AdUnitName;
    if (resultName == IInterstitialAdResult::ResultName)
        return IInterstitialAdResult::AdUnitName;
    if (resultName == IRewardedAdResult::ResultName)
        return IRewardedAdResult::AdUnitName;
    if (resultName == "IMoreGamesAdResult")
        return "CrossPromoMoreGames";
    return {};
}
} // namespace

void AdTypeCatalogue::AddKind(Kind kind) {
    auto& kinds = Entries().kinds;
    if (std::none_of(kinds.begin(), kinds.end(),
                     [&](const Kind& known) { return known.resultName == kind.resultName; }))
        kinds.push_back(std::move(kind));
}

void AdTypeCatalogue::Add(ControllerEntry entry) {
    Replace(Entries().controllers, std::move(entry));
}

void AdTypeCatalogue::Add(ProviderEntry entry) {
    Replace(Entries().providers, std::move(entry));
}

void AdTypeCatalogue::AddSelectorFactory(std::string storedName, SelectorFactory factory) {
    Entries().selectors.insert_or_assign(std::move(storedName), std::move(factory));
}

std::vector<AdTypeCatalogue::Kind> AdTypeCatalogue::KindsWithControllers() {
    return Entries().kinds;
}

std::vector<AdTypeCatalogue::ControllerEntry> AdTypeCatalogue::ControllersOf(std::string_view resultName) {
    std::vector<ControllerEntry> found;
    for (const ControllerEntry& entry : Entries().controllers)
        if (entry.resultName == resultName)
            found.push_back(entry);
    return found;
}

std::vector<AdTypeCatalogue::ProviderEntry> AdTypeCatalogue::ProvidersOf(std::string_view resultName) {
    std::vector<ProviderEntry> found;
    for (const ProviderEntry& entry : Entries().providers)
        if (entry.resultName == resultName)
            found.push_back(entry);
    return found;
}

bool AdTypeCatalogue::HasDummyProviders() {
    const auto& providers = Entries().providers;
    return std::any_of(providers.begin(), providers.end(), [](const ProviderEntry& entry) { return entry.dummy; });
}

bool AdTypeCatalogue::HasSelector(std::string_view storedName) {
    return Entries().selectors.contains(storedName);
}

std::shared_ptr<ISelectorMarker> AdTypeCatalogue::CreateSelector(std::string_view storedName,
                                                                 std::string_view resultName) {
    const auto& selectors = Entries().selectors;
    const auto found = selectors.find(storedName);
    return found == selectors.end() ? nullptr : found->second(resultName);
}

std::string AdTypeCatalogue::UnitNameOf(std::string_view resultName) {
    const std::string_view known = KnownUnitName(resultName);
    return std::string(known.empty() ? resultName : known);
}

void AdTypeCatalogue::Clear() {
    Entries() = {};
}

} // namespace Velmoran::Advertisements
