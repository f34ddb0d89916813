#pragma once

#include <string>
#include <utility>

namespace holdvane::Statistics::Variants {

enum class SceneType { menu = 0, game = 1, common = 2 };

/// One experiment's A/B variant: picked at random, kept in the preferences and reported to the tracking plug-in.
class VariantsData {
public:
    int Variant = 0;
    std::string VariantName;
    std::string ExperimentName;

    void SetVariantData(int variant, std::string variantName, std::string experimentName);
    void SetVariant(int variant) { Variant = variant; }
    void SetVariantName(std::string name) { VariantName = std::move(name); }
    void SetExperimentName(std::string name) { ExperimentName = std::move(name); }
    int GetVar() const { return Variant; }
    const std::string& GetVarName() const { return VariantName; }
    const std::string& GetExpName() const { return ExperimentName; }

    /// A single variant: always 0.
    void RandomVariant() { RandomVariant(0, 1); }
    /// From `min` up to `max`, `max` left out.
    void RandomVariant(int min, int max);
    /// The preferences keys: the experiment, then the variant; or the experiment, the scene and the variant.
    std::string Key() const;
    std::string Key(SceneType scene) const;
    void SaveVariant() const;
    void SaveVariant(SceneType scene) const;
    void LoadVariant();
    void LoadVariant(SceneType scene);

    void SendVariantsData() const;
    void SendVariantsData(SceneType scene, const std::string& expName, int variant) const;
    void LogEvent(const std::string& variantName, const std::string& experimentName, int variant) const;
    void LogEvent(const std::string& experimentName, int variant) const;
    void LogEvent(const std::string& info) const;
};

} // namespace holdvane::Statistics::Variants
