#pragma once

#include "engine/canvas/rect.h"
#include "engine/math/date_time.h"
#include "engine/scene/component.h"
#include "foundation/util/component_singleton.h"

#include <cstdint>
#include <memory>
#include <string>

namespace holdvane {

enum class BuildInfoType : std::int32_t { NONE = 0, DEVELOPMENT = 1, RELEASE = 2 };

/// What a build is: its type, version, number and date, as the build's "BuildVersion.xml" holds them.
struct BuildInfoDefinition {
    BuildInfoType BuildType = BuildInfoType::NONE;
    engine::DateTime BuildDate = engine::DateTime::Now();
    std::int32_t BuildCount = 1;
    std::string BuildVersion = "1.0";

    BuildInfoDefinition() = default;
    BuildInfoDefinition(BuildInfoType type, engine::DateTime date, std::int32_t count, std::string version)
        : BuildType(type), BuildDate(date), BuildCount(count), BuildVersion(std::move(version)) {}

    /// "RELEASE BUILD, version 2.3, build 45, 2024/03/05 14:07".
    std::string ToString() const;

    static void Describe(engine::TypeBuilder<BuildInfoDefinition>& type);
};

/// Reads the build's record, shipped as "BuildVersion/BuildVersion.xml" beside the game's content.
class BuildInfoDataManager {
public:
    static constexpr std::string_view ResourcePath = "BuildVersion/BuildVersion";

    /// Null when the file is missing or holds no record; the reader logs why.
    static std::shared_ptr<BuildInfoDefinition> LoadBuildInfo();
    /// Records come with the build; nothing is written back.
    static void SaveBuildInfo(const BuildInfoDefinition&) {}
};

/// Keeps the running build's record for the whole run, on an object of its own that is found or made on first use.
/// The record is not shown in the game.
class BuildVersion : public BuildVersionInfo::ComponentSingleton<BuildVersion> {
public:
    const std::shared_ptr<BuildInfoDefinition>& BuildInfo() const { return buildInfo; }
    static bool CanDisplayBuildInformation() { return false; }

    static void Describe(engine::TypeBuilder<BuildVersion>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    /// The game-side agents have started; nothing here waits for them any more.
    void OnAgentsInitialized();
    /// Remote values were read again; the record does not depend on them.
    void OnRefresh() {}

    std::shared_ptr<BuildInfoDefinition> buildInfo;
};

/// Prepares the one-line build text for a strip along the bottom of the screen; nothing is drawn.
class BuildVersionGUI : public engine::Component {
public:
    std::shared_ptr<BuildInfoDefinition> buildData;
    std::string buildInfoString;
    engine::Rect labelPlacement;
    std::int32_t fontSize = 20; ///< px, the strip's height

    static void Describe(engine::TypeBuilder<BuildVersionGUI>& type);

private:
    void OnCreate() override;
};

} // namespace holdvane
