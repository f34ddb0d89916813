#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::Advertisements {

/// One mediation adapter of the build and its version, as the tester's panel lists them.
struct LevelPlayAdapterVersionInfo {
    static constexpr std::string_view FileName = "LevelPlayAdapterVersions";
    static constexpr std::string_view ResourceLoadPath = "Core/LevelPlayAdapterVersions";
    static constexpr std::string_view FileExtension = ".json";
    static constexpr std::string_view RelativeFilePath = "Core/Resources/Core/LevelPlayAdapterVersions.json";

    std::string name;
    std::string version;

    /// The data folder joined with `RelativeFilePath`.
    static std::filesystem::path FullFilePath();
    /// The shipped list; empty when it is missing, empty or cannot be read (that logged with its path).
    static std::vector<LevelPlayAdapterVersionInfo> AdapterList();
    /// Sorts by name and writes the list, indented, to `FullFilePath`; false when it cannot be written.
    static bool SetAdapterList(std::vector<LevelPlayAdapterVersionInfo> list);

    static void Describe(engine::TypeBuilder<LevelPlayAdapterVersionInfo>& type);
};

} // namespace Velmoran::Advertisements
