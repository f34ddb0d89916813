#pragma once

#include "engine/core/ordered_map.h"
#include "engine/reflect/boxed.h"
#include "level/serializable_transform_element.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// Keys of a level's own parameters.
enum class LevelSettingsParameters : std::int32_t {
    /// A float: the reference time limit of star scoring, in seconds.
    DefaultTimeLimit = 0,
};

/// Keys of a placed element's parameters that every element understands.
enum class LevelElementParameters : std::int32_t {
    /// A `DevicePerformanceClass`: devices of this class or slower leave the element out.
    MinimumPerformanceClass = 0,
};

/// Parameters keyed by an enumeration value or a text, holding any stored value.
using ParameterMap = engine::OrderedMap<engine::Boxed, engine::Boxed>;

/// A level's settings: its name, its time and what else its rules read.
struct LevelSettings {
    std::string LevelName;
    /// s; negative for a level without time limit, 0 for no time-up at all.
    float TargetTime = 0;
    ParameterMap LevelParameters;

    /// The float under `DefaultTimeLimit`, when there is one.
    std::optional<float> DefaultTimeLimit() const;

    static void Describe(engine::TypeBuilder<LevelSettings>& type);
};

/// One placed element: its pose and parameters. A record read from a file may have no parameters at all, which
/// differs from an empty list: its element then reads none.
struct LevelElementSerializable {
    holdvane::TransformValue TransformValue;
    std::optional<ParameterMap> ElementParameters = ParameterMap();

    static void Describe(engine::TypeBuilder<LevelElementSerializable>& type);
};

/// Element template path, below "Prefabs/PerLevel/", to the elements placed from it in placing order.
using LevelElementsMap = engine::OrderedMap<std::string, std::vector<std::shared_ptr<LevelElementSerializable>>>;

/// A level file: "Levels/<group>/<level>".
struct LevelData {
    LevelSettings Settings;
    LevelElementsMap Elements;

    static void Describe(engine::TypeBuilder<LevelData>& type);
};

struct ScenerySettings {
    std::string Name;
    ParameterMap SceneryParameters;

    static void Describe(engine::TypeBuilder<ScenerySettings>& type);
};

/// A scenery file: "Sceneries/<name>[_<variant>]", the dressing around the levels that share it.
struct SceneryData {
    ScenerySettings Settings;
    LevelElementsMap Elements;

    static void Describe(engine::TypeBuilder<SceneryData>& type);
};

void Describe(engine::TypeBuilder<LevelSettingsParameters>& type);
void Describe(engine::TypeBuilder<LevelElementParameters>& type);

} // namespace holdvane
