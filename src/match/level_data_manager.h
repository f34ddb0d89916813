#pragma once

#include <map>
#include <string>
#include <vector>

namespace holdvane {

/// The loader of level files.
class LevelDataManager {
public:
    /// The names of the group's level files under "Levels/" + group, in text order, read once and kept.
    static const std::vector<std::string>& GetLevelList(const std::string& levelGroup);
    static void Reset() { levelLists.clear(); }

private:
    static inline std::map<std::string, std::vector<std::string>> levelLists;
};

} // namespace holdvane
