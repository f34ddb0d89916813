/*
 * Describes the level and scenery records and their parameter keys to the reflection layer, and
 * reads the default time limit out of a level's loosely typed parameters. LevelDataManager
 * deserializes level files through the type information of LevelData, so these descriptions matter
 * to loading.
 */
#include "match/level_data.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

std::optional<float> LevelSettings::DefaultTimeLimit() const {
    const auto found = LevelParameters.find(engine::Boxed::Of(LevelSettingsParameters::DefaultTimeLimit));
    if (found == LevelParameters.end())
        return std::nullopt;
    if (const float* value = found->second.As<float>())
        return *value;
    // A limit stored as a whole number counts too: an int 90 comes back as 90.0f.
    if (const int* value = found->second.As<int>())
        return static_cast<float>(*value);
    // A value of another type is treated like a missing key, so callers handle one empty case.
    return std::nullopt;
}

void LevelSettings::Describe(engine::TypeBuilder<LevelSettings>& type) {
    type.Field("LevelName", &LevelSettings::LevelName);
    type.Field("TargetTime", &LevelSettings::TargetTime);
    type.Field("LevelParameters", &LevelSettings::LevelParameters);
}

void LevelElementSerializable::Describe(engine::TypeBuilder<LevelElementSerializable>& type) {
    type.Field("TransformValue", &LevelElementSerializable::TransformValue);
    type.Field("ElementParameters", &LevelElementSerializable::ElementParameters);
}

void LevelData::Describe(engine::TypeBuilder<LevelData>& type) {
    type.Field("Settings", &LevelData::Settings);
    type.Field("Elements", &LevelData::Elements);
}

void ScenerySettings::Describe(engine::TypeBuilder<ScenerySettings>& type) {
    type.Field("Name", &ScenerySettings::Name);
    type.Field("SceneryParameters", &ScenerySettings::SceneryParameters);
}

void SceneryData::Describe(engine::TypeBuilder<SceneryData>& type) {
    type.Field("Settings", &SceneryData::Settings);
    type.Field("Elements", &SceneryData::Elements);
}

// An enumeration cannot hold a static member function, so its description is a free function.
void Describe(engine::TypeBuilder<LevelSettingsParameters>& type) {
    type.Name("Holdvane.LevelSettingsParameters");
    type.Value("DefaultTimeLimit", LevelSettingsParameters::DefaultTimeLimit);
}

void Describe(engine::TypeBuilder<LevelElementParameters>& type) {
    type.Name("Holdvane.LevelElementParameters");
    type.Value("MinimumPerformanceClass", LevelElementParameters::MinimumPerformanceClass);
}

} // namespace holdvane
