/*
 * Keeps the throw-or-log switch in step with one configuration leaf, by applying its value at once
 * and again on each change.
 */
#include "framework/core/exceptions.h"

#include "engine/core/log.h"
#include "framework/config/property_tree.h"

#include <algorithm>

namespace Velmoran {

void Exceptions::Initialize(const PropertyTree* diagnosticsConfig) {
    // Drops the handler on an earlier leaf, so that a repeated call leaves only one subscription.
    Deinitialize();
    if (diagnosticsConfig)
        leaf = diagnosticsConfig->GetProperty("throwExceptions");
    if (!leaf)
        leaf = std::make_shared<SmartProperty<std::string>>("true");
    leaf->ValueChanged.AddStatic(&Exceptions::Apply);
    Apply(leaf->Value());
}

void Exceptions::Deinitialize() {
    if (leaf)
        leaf->ValueChanged.RemoveStatic(&Exceptions::Apply);
    leaf.reset();
}

void Exceptions::Apply(const std::string& value) {
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Case does not matter, so "True" turns throwing on; other text, such as "1" or "yes", turns
    // it off.
    throwExceptions = lower == "true";
}

void Exceptions::Report(const std::exception& error) {
    WouldThrow.Raise(error);
    engine::LogError("Exception has not been thrown! {}", error.what());
}

} // namespace Velmoran
