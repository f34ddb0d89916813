/*
 * Turns each configured feature flag into a live integer value and a tracker that reads it as on
 * or off. `Init` builds the value from the default, attaches the tracker and, for remotely
 * controlled flags, subscribes to parameter updates. Forcing from code and from remote values adds
 * modifiers at the same top priority, so the one added last decides. `Init` has to come first:
 * before it, forcing does nothing and the flag reads as off.
 */
#include "foundation/properties/feature_set_config_node.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/properties/complex_value.h"
#include "foundation/properties/property_state_tracker.h"
#include "framework/util/text_utility.h"
#include "services/remoteconfig/remote_parameters.h"

namespace Velmoran {

namespace {

constexpr int ForcePriority = static_cast<int>(ComplexValueTiers::Output);

// The function ignores its input, so what lower priorities computed has no effect on the result.
std::shared_ptr<IntModifier> Constant(std::int32_t value) {
    return IntModifier::CustomModifier([value](std::int32_t) { return value; }, "");
}

/// Remote values force with modifiers of their own, so that replacing one leaves what code forced alone.
const std::shared_ptr<IntModifier>& RemoteForceOn() {
    // One instance serves all features. Removal compares pointers, so the object taken out must be
    // the very one that was added.
    static const std::shared_ptr<IntModifier> modifier = Constant(1);
    return modifier;
}
const std::shared_ptr<IntModifier>& RemoteForceOff() {
    static const std::shared_ptr<IntModifier> modifier = Constant(0);
    return modifier;
}

// Gives nothing for blank text or any other word, so "1" or "yes" decides nothing.
std::optional<bool> ParseTruth(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    // A non-blank character is known to exist here, so the search from the end succeeds: " true "
    // has first 1 and last 4, which gives length 4.
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    const std::string lower = TextUtility::ToLower(text);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

} // namespace

const std::shared_ptr<IntModifier>& FeatureSetConfigNode::ForceOn() {
    static const std::shared_ptr<IntModifier> modifier = Constant(1);
    return modifier;
}

const std::shared_ptr<IntModifier>& FeatureSetConfigNode::ForceOff() {
    static const std::shared_ptr<IntModifier> modifier = Constant(0);
    return modifier;
}

std::vector<std::string> FeatureSetConfigNode::GetAllIDs() const {
    std::vector<std::string> ids;
    // Null entries are skipped, so a position in the result need not match one in `Predefined`.
    for (const auto& feature : Predefined)
        if (feature)
            ids.push_back(feature->ID);
    return ids;
}

FeatureSetConfigNode::Feature::Feature() = default;
FeatureSetConfigNode::Feature::~Feature() = default;

void FeatureSetConfigNode::Feature::Init(bool) {
    bool start = DefaultValue;
    for (const SteamBranchValue& branch : SteamBranchValues)
        start = branch.GetValue(start);
    Value = ComplexInt::GetComplexInt(start ? 1 : 0);
    State = std::make_shared<PropertyStateTracker>(*Value, 0, PropertyStateTracker::CompareType::Greater);
    if (debug) {
        State->StateChanged.Add(this, [this](bool state) { DebugStateChange(state); });
        // The tracker announces only changes, so the starting state is logged by hand.
        DebugStateChange(State->State());
    }
    if (RemoteControl) {
        // Leaving before subscribing keeps a repeated `Init` from handling each update twice.
        holdvane::RemoteParametersUtility::ParametersUpdated.RemoveAll(this);
        holdvane::RemoteParametersUtility::ParametersUpdated.Add(this, [this] { RVChanged(); });
        // Picks up a parameter that was delivered before this subscription.
        RVChanged();
    }
}

// Adding the same modifier twice makes two entries, but a single removal takes out both.
void FeatureSetConfigNode::Feature::Force(const std::shared_ptr<IntModifier>& modifier, bool add) {
    if (!Value)
        return;
    if (add)
        Value->Add(ForcePriority, modifier, false);
    else
        Value->Remove(modifier, false);
    // The edits above hold back their own refresh; this forced one recomputes once, and a changed
    // result reaches the tracker through the value's event.
    Value->RefreshValue(true);
}

void FeatureSetConfigNode::Feature::SetForceOn(bool on) {
    Force(ForceOn(), on);
}

// With both forcings present the later one decides: on, then off gives 0, and withdrawing off
// gives 1 again.
void FeatureSetConfigNode::Feature::SetForceOff(bool off) {
    Force(ForceOff(), off);
}

bool FeatureSetConfigNode::Feature::Enabled() const {
    return State && State->State();
}

void FeatureSetConfigNode::Feature::DebugStateChange(bool state) const {
    engine::LogError("#### FEATURE {} >> {}", ID, state ? "True" : "False");
}

void FeatureSetConfigNode::Feature::RVChanged() {
    // Only a delivered value overrides: forcing the current state would freeze the feature against its other sources.
    if (const std::optional<std::string> remote = holdvane::RemoteParametersUtility::GetParameter("FTR" + ID))
        ApplyRemoteValue(*remote);
}

void FeatureSetConfigNode::Feature::ApplyRemoteValue(std::string_view text) {
    const std::optional<bool> truth = ParseTruth(text);
    if (!truth || !Value)
        return;
    engine::LogError("{} REMOTE OVERRIDE: {}", ID, *truth ? "True" : "False");
    // The old forcing goes and the new one joins the end of its priority, so a remote "false" also
    // beats an earlier `ForceOn`. Neither step refreshes, so listeners never see the value between
    // the two.
    if (remoteForcing)
        Value->Remove(remoteForcing, false);
    remoteForcing = *truth ? RemoteForceOn() : RemoteForceOff();
    Value->Add(ForcePriority, remoteForcing, false);
    Value->RefreshValue(true);
}

void FeatureSetConfigNode::SteamBranchValue::Describe(engine::TypeBuilder<SteamBranchValue>& type) {
    type.Field("BranchName", &SteamBranchValue::BranchName);
    type.Field("DefaultValue", &SteamBranchValue::DefaultValue);
}

void FeatureSetConfigNode::Feature::Describe(engine::TypeBuilder<Feature>& type) {
    type.Field("ID", &Feature::ID);
    type.Field("DefaultValue", &Feature::DefaultValue);
    type.Field("DefaultValueInEditor", &Feature::DefaultValueInEditor);
    type.Field("RemoteControl", &Feature::RemoteControl);
    type.Field("debug", &Feature::debug);
    type.Field("SteamBranchValues", &Feature::SteamBranchValues);
}

void FeatureSetConfigNode::Describe(engine::TypeBuilder<FeatureSetConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("Predefined", &FeatureSetConfigNode::Predefined);
    type.Field("ProductionInEditor", &FeatureSetConfigNode::ProductionInEditor);
}

} // namespace Velmoran
