#pragma once

#include "engine/core/ordered_map.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::ModuleInfo {

/// A dotted version of two to four numbers, "2.4" to "2.4.1.7".
struct ModuleVersion {
    std::vector<int> numbers{0, 0, 0};

    /// 0.0.0 for anything that is not such a version.
    static ModuleVersion Parse(std::string_view text);
    std::string ToString() const;
    auto operator<=>(const ModuleVersion&) const = default;
};

/// One installed framework module, as the build lists it.
struct CoreModuleData {
    std::string id;
    /// A dotted version, optionally followed by "/" and the name of its release stream: "2.4.1/beta".
    std::string version;
    std::string displayName;

    ModuleVersion Version() const;
    /// None when the version names no stream.
    std::optional<std::string> Stream() const;

    static void Describe(engine::TypeBuilder<CoreModuleData>& type);
};

/// The framework modules of this build and their versions, read once from the JSON array in the text resource
/// "Core/CoreModuleVersions".
class CoreModuleInfo {
public:
    static constexpr std::string_view FileName = "CoreModuleVersions";
    static constexpr std::string_view ResourceLoadPath = "Core/CoreModuleVersions";
    static constexpr std::string_view FileExtension = ".json";
    static constexpr std::string_view InstallerXmlPath = "Assets/Core/Settings/Installer.xml";
    static constexpr std::string_view RelativeFilePath = "Core/Resources/Core/CoreModuleVersions.json";

    /// By id, in the order listed. A missing resource logs an error and leaves it empty; a list that names an id
    /// twice throws `std::invalid_argument` from the first access, with the records before the duplicate kept.
    static const engine::OrderedMap<std::string, CoreModuleData>& Modules();
    /// Id to version text.
    static const engine::OrderedMap<std::string, std::string>& Versions();
    static bool HasKey(std::string_view moduleId);
    static std::vector<CoreModuleData> ModulesSorted();
    /// Where the authoring tool writes the list, under the application's data folder.
    static std::string FullFilePath();
    /// The list is written by the authoring tool; nothing to do while the game runs.
    static void CreateModuleList() {}

    /// Forgets what was read.
    static void Reset();

private:
    static inline std::optional<engine::OrderedMap<std::string, CoreModuleData>> modules;
    static inline std::optional<engine::OrderedMap<std::string, std::string>> versions;
};

} // namespace Velmoran::ModuleInfo
