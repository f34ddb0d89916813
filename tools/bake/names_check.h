#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bake {

/// What the game finds by name rather than by path: texts by their key in every supported language, sprites by atlas
/// and id, sounds by the audio configuration's key and windows by their key. Each name that the content's sources
/// give, and each text key that the code under `code` asks for with a plain literal (none when `code` is empty), must
/// name something that exists. `describe` turns a path below `content` into the name that faults give it.
std::vector<std::string> CheckNames(const std::filesystem::path& content, const std::filesystem::path& code,
                                    const std::function<std::string(std::string_view)>& describe);

} // namespace bake
