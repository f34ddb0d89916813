#include "framework/util/core_module_info.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/file_utility.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace Velmoran::ModuleInfo {

ModuleVersion ModuleVersion::Parse(std::string_view text) {
    ModuleVersion parsed;
    parsed.numbers.clear();
    while (true) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        int number = -1;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        if (part.empty() || error != std::errc{} || end != part.data() + part.size() || number < 0)
            return {};
        parsed.numbers.push_back(number);
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    if (parsed.numbers.size() < 2 || parsed.numbers.size() > 4)
        return {};
    return parsed;
}

std::string ModuleVersion::ToString() const {
    std::string text;
    for (const int number : numbers)
        text += (text.empty() ? "" : ".") + std::to_string(number);
    return text;
}

ModuleVersion CoreModuleData::Version() const {
    return ModuleVersion::Parse(std::string_view(version).substr(0, version.find('/')));
}

std::optional<std::string> CoreModuleData::Stream() const {
    const auto slash = version.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return version.substr(slash + 1);
}

void CoreModuleData::Describe(engine::TypeBuilder<CoreModuleData>& type) {
    type.Field("id", &CoreModuleData::id);
    type.Field("version", &CoreModuleData::version);
    type.Field("displayName", &CoreModuleData::displayName);
}

const engine::OrderedMap<std::string, CoreModuleData>& CoreModuleInfo::Modules() {
    if (modules)
        return *modules;
    // Cached before it is filled, so that a bad list is reported once and what came before the fault stays.
    auto& map = modules.emplace();
    const auto asset = engine::Resources::Load<engine::TextAsset>(ResourceLoadPath);
    if (!asset) {
        Log::ErrorFormat("[{0}] Could not load resource {1}", "CoreModuleInfo", ResourceLoadPath);
        return map;
    }
    if (asset->contents.empty())
        return map;
    const auto list = Json::DeserializeFromString<std::vector<CoreModuleData>>(asset->contents);
    if (!list)
        return map;
    for (const auto& module : *list) {
        if (!map.try_emplace(module.id, module).second)
            throw std::invalid_argument("A module with the id '" + module.id + "' is listed twice");
    }
    return map;
}

const engine::OrderedMap<std::string, std::string>& CoreModuleInfo::Versions() {
    if (!versions) {
        auto& map = versions.emplace();
        for (const auto& [id, module] : Modules())
            map.try_emplace(id, module.version);
    }
    return *versions;
}

bool CoreModuleInfo::HasKey(std::string_view moduleId) {
    return Versions().contains(std::string(moduleId));
}

std::vector<CoreModuleData> CoreModuleInfo::ModulesSorted() {
    std::vector<CoreModuleData> sorted;
    for (const auto& [id, module] : Modules())
        sorted.push_back(module);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CoreModuleData& a, const CoreModuleData& b) { return a.displayName < b.displayName; });
    return sorted;
}

std::string CoreModuleInfo::FullFilePath() {
    const std::string_view parts[] = {Application::DataPath, RelativeFilePath};
    return FileUtility::CombinePath(parts);
}

void CoreModuleInfo::Reset() {
    modules.reset();
    versions.reset();
}

} // namespace Velmoran::ModuleInfo
