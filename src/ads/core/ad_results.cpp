/*
 * Turns ad states and ad results into the text used for printing; the results supply their class
 * name through the virtual TypeName.
 */
#include "ads/core/ad_results.h"

#include <fmt/format.h>

#include <array>

namespace Velmoran::Advertisements {

namespace {
// Gives the capitalised words, where fmt would print a bool as "true" or "false".
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
} // namespace

std::string AdStateName(AdState state) {
    // Indexed by the enumerator's value, so the order must follow AdState: 8 gives "Hidden".
    static constexpr std::array<std::string_view, 11> names = {
        "PreInitialization", "Preparing", "PrepareFailed", "Ready",    "WillShow", "Showing",
        "ShowFailed",        "Clicked",   "Hidden",        "Finished", "Default"};
    const auto index = static_cast<std::int32_t>(state);
    // The signed index lets this catch negatives before the cast to size_t; 11 prints as "11".
    if (index < 0 || index >= static_cast<std::int32_t>(names.size()))
        return std::to_string(index);
    return std::string(names[static_cast<std::size_t>(index)]);
}

std::string AdResultBase::ToString() const {
    // Without an error this stays empty, and the line then ends in two spaces.
    const std::string error = ErrorDescription().empty() ? std::string() : "Error: " + ErrorDescription();
    return fmt::format("Result: WasSuccess: {1} Type: {0} Provider: {2} {3} ", TypeName(), BoolText(WasSuccess()),
                       ProviderText(), error);
}

std::string RewardedAdResult::ToString() const {
    return fmt::format("Result: WasSuccess: {1} WasRewarded: {2} Type: {0} Provider: {3}  ", TypeName(),
                       BoolText(WasSuccess()), BoolText(wasRewarded), ProviderText());
}

} // namespace Velmoran::Advertisements
