/*
 * Keeps one process-wide list of quality levels, the index of the chosen one and a separate
 * working copy of its settings. Choosing by name, or replacing the list, ends in the index
 * overload of SetLevel, which refreshes the copy and raises Changed. Edits made through Current()
 * touch only that copy, so the list keeps its values and no event follows.
 */
#include "engine/render/quality.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

#include <algorithm>

namespace engine {

namespace {

struct QualityState {
    std::vector<QualityLevel> levels{
        {.name = "Low",
         .shadows = ShadowQuality::Disable,
         .shadowResolution = ShadowResolution::Low,
         .shadowDistance = 0,
         .pixelLights = 1,
         .renderScale = 0.5f,
         .imageEffects = false},
        {.name = "Medium",
         .shadows = ShadowQuality::HardOnly,
         .shadowResolution = ShadowResolution::Medium,
         .shadowDistance = 50,
         .pixelLights = 2,
         .renderScale = 1,
         .imageEffects = true},
        {.name = "High",
         .shadows = ShadowQuality::All,
         .shadowResolution = ShadowResolution::High,
         .shadowDistance = 100,
         .pixelLights = 4,
         .renderScale = 1,
         .imageEffects = true},
    };
    int index = 2;
    // Must be declared after levels, since members are initialised in that order.
    QualityLevel current = levels[2];
};

// Built on the first call, so static initialisers elsewhere can use it.
QualityState& State() {
    static QualityState state;
    return state;
}

} // namespace

std::span<const QualityLevel> QualitySettings::Levels() {
    // The span views the stored vector, so it must not be kept across SetLevels.
    return State().levels;
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) {
        LogError("Quality levels: at least one is needed; the old ones stay");
        return;
    }
    // Clamped only here: 0.1 becomes 0.25 and 2 becomes 1.
    for (QualityLevel& level : levels)
        level.renderScale = std::clamp(level.renderScale, 0.25f, 1.f);
    QualityState& state = State();
    state.levels = std::move(levels);
    // Selects the last level, whatever was chosen before.
    SetLevel(static_cast<int>(state.levels.size()) - 1);
}

int QualitySettings::IndexOf(std::string_view name) {
    const auto& levels = State().levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool QualitySettings::SetLevel(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) {
        LogError("There is no quality level \"{}\"", name);
        return false;
    }
    // Compared first because SetLevel overwrites the index. Choosing the current level again
    // returns false, yet still discards direct edits and raises Changed.
    const bool changed = index != State().index;
    SetLevel(index);
    return changed;
}

void QualitySettings::SetLevel(int index) {
    QualityState& state = State();
    // With three levels, 7 gives 2 and -1 gives 0. The list is never empty, so the upper bound
    // stays at least 0.
    state.index = std::clamp(index, 0, static_cast<int>(state.levels.size()) - 1);
    state.current = state.levels[static_cast<std::size_t>(state.index)];
    Changed.Raise();
}

int QualitySettings::LevelIndex() {
    return State().index;
}

QualityLevel& QualitySettings::Current() {
    return State().current;
}

void QualityLevel::Describe(TypeBuilder<QualityLevel>& type) {
    type.Field("name", &QualityLevel::name);
    type.Field("shadows", &QualityLevel::shadows);
    type.Field("shadowResolution", &QualityLevel::shadowResolution);
    type.Field("shadowDistance", &QualityLevel::shadowDistance);
    type.Field("pixelLights", &QualityLevel::pixelLights);
    type.Field("renderScale", &QualityLevel::renderScale);
    type.Field("imageEffects", &QualityLevel::imageEffects);
    type.Field("softParticles", &QualityLevel::softParticles);
    type.Field("lodBias", &QualityLevel::lodBias);
    type.Field("simpleShading", &QualityLevel::simpleShading);
}

} // namespace engine
