#pragma once

#include "framework/config/config_node.h"

#include <memory>
#include <optional>

namespace Velmoran {

class ComplexInt;
class IntModifier;
class PropertyStateTracker;

/// The game's feature flags, under "battleGame_FeatureSet". Each flag is an integer built from prioritised modifiers
/// and is on while that is above 0: its default gives 1 or 0, and code or a remote value "FTR" + its ID forces it
/// with a modifier of top priority.
class FeatureSetConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view configKey = "battleGame_FeatureSet";
    static constexpr std::string_view defaultNodeFileName = "FeatureSetConfig";

    /// A default per distribution branch; it never changes the value.
    struct SteamBranchValue {
        std::string BranchName;
        bool DefaultValue = false;

        bool GetValue(bool defaultValue) const { return defaultValue; }
        static void Describe(engine::TypeBuilder<SteamBranchValue>& type);
    };

    class Feature : public engine::Tracked {
    public:
        Feature();
        ~Feature() override;
        Feature(const Feature&) = delete;
        Feature& operator=(const Feature&) = delete;

        /// Makes the value and its state from `DefaultValue`, once.
        void Init(bool productionInEditor);
        /// Adds or removes the top-priority modifier that makes the value 1.
        void SetForceOn(bool on);
        /// Adds or removes the top-priority modifier that makes the value 0.
        void SetForceOff(bool off);
        bool Enabled() const;

        /// Reads "FTR" + `ID` from the remote parameters and applies it.
        void RVChanged();
        /// A remote "True" or "False" (any case, white space ignored) forces the flag; a new remote value replaces
        /// the forcing of the one before it and leaves what code forced alone. Anything else is ignored.
        void ApplyRemoteValue(std::string_view text);
        void DebugStateChange(bool state) const;

        std::string ID;
        bool DefaultValue = false;
        bool DefaultValueInEditor = false;
        bool RemoteControl = false;
        bool debug = false;
        std::vector<SteamBranchValue> SteamBranchValues;

        /// Made by `Init`; null before.
        std::shared_ptr<ComplexInt> Value;
        std::shared_ptr<PropertyStateTracker> State;

        static void Describe(engine::TypeBuilder<Feature>& type);

    private:
        void Force(const std::shared_ptr<IntModifier>& modifier, bool add);

        /// What the last remote value added, so that the next one can take its place.
        std::shared_ptr<IntModifier> remoteForcing;
    };

    std::string Key() const override { return std::string(configKey); }
    std::vector<std::string> GetAllIDs() const;

    std::vector<std::shared_ptr<Feature>> Predefined;
    bool ProductionInEditor = false;

    /// The two modifiers that code forces every flag with; removed by identity.
    static const std::shared_ptr<IntModifier>& ForceOn();
    static const std::shared_ptr<IntModifier>& ForceOff();

    static void Describe(engine::TypeBuilder<FeatureSetConfigNode>& type);
};

} // namespace Velmoran
