#include "match/level_data_manager.h"

#include "engine/resources/resources.h"

#include <algorithm>

namespace holdvane {

const std::vector<std::string>& LevelDataManager::GetLevelList(const std::string& levelGroup) {
    if (const auto found = levelLists.find(levelGroup); found != levelLists.end())
        return found->second;
    std::vector<std::string> names;
    for (const std::string& path : engine::Resources::List("Levels/" + levelGroup)) {
        const std::size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        name = name.substr(0, name.find('.'));
        names.push_back(std::move(name));
    }
    std::ranges::sort(names);
    return levelLists[levelGroup] = std::move(names);
}

} // namespace holdvane
