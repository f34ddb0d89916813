/*
 * Keeps the number and names of one experiment's variant, draws the number at random, stores it in
 * the preferences and sends text lines about it to tracking. The preferences key is built from the
 * object's own fields, so experiment name and number must be set before saving. The sending
 * methods all end in one helper that needs the plug-in service.
 */
#include "services/statistics/variants_data.h"

#include "engine/io/preferences.h"
#include "framework/core/core.h"

#include <random>

namespace holdvane::Statistics::Variants {

namespace {

std::string_view NameOf(SceneType scene) {
    switch (scene) {
    case SceneType::menu: return "menu";
    case SceneType::game: return "game";
    case SceneType::common: return "common";
    }
    // Reached only by a value outside the enumerators, such as a cast from 7; it counts as common.
    return "common";
}

void Track(const std::string& text) {
    // Without the plug-in service the text is dropped silently.
    if (const auto& plugins = Velmoran::Core::Plugins)
        plugins->Tracking().LogEvent(text);
}

} // namespace

void VariantsData::SetVariantData(int variant, std::string variantName, std::string experimentName) {
    Variant = variant;
    VariantName = std::move(variantName);
    ExperimentName = std::move(experimentName);
}

void VariantsData::RandomVariant(int min, int max) {
    static std::mt19937 generator{std::random_device{}()};
    // The distribution includes both its ends, hence max - 1, and it must not get a reversed
    // range, hence the test: (0, 3) gives 0, 1 or 2, while (2, 2) gives 2.
    Variant = max <= min ? min : std::uniform_int_distribution<int>(min, max - 1)(generator);
}

std::string VariantsData::Key() const {
    return ExperimentName + std::to_string(Variant);
}

std::string VariantsData::Key(SceneType scene) const {
    // No separators: experiment "shop", scene menu and variant 2 give "shopmenu2".
    return ExperimentName + std::string(NameOf(scene)) + std::to_string(Variant);
}

void VariantsData::SaveVariant() const {
    engine::Preferences::Shared().SetInt(Key(), Variant);
}

void VariantsData::SaveVariant(SceneType scene) const {
    engine::Preferences::Shared().SetInt(Key(scene), Variant);
}

void VariantsData::LoadVariant() {
    Variant = engine::Preferences::Shared().GetInt(Key(), 0);
}

void VariantsData::LoadVariant(SceneType scene) {
    Variant = engine::Preferences::Shared().GetInt(Key(scene), 0);
}

void VariantsData::SendVariantsData() const {
    Track("Button Clicked: " + ExperimentName + " " + std::to_string(Variant));
}

void VariantsData::SendVariantsData(SceneType scene, const std::string& expName, int variant) const {
    Track("Button Name: " + expName + " On Scene: " + std::string(NameOf(scene)) +
          " Variant number: " + std::to_string(variant));
}

void VariantsData::LogEvent(const std::string& variantName, const std::string& experimentName, int variant) const {
    Track(experimentName + " " + variantName + " " + std::to_string(variant));
}

void VariantsData::LogEvent(const std::string& experimentName, int variant) const {
    Track(experimentName + " " + std::to_string(variant));
}

void VariantsData::LogEvent(const std::string& info) const {
    Track(info);
}

} // namespace holdvane::Statistics::Variants
