#pragma once

#include "app/persistence/resources_data_manager.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "match/level_data.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class LevelElement;

/// Places a scenery's elements from its file "Sceneries/<name>[_<variant>]".
class SceneryDataManager : public BinaryResourcesDataManager {
public:
    static constexpr std::string_view SceneriesFolder = "Sceneries";

    static SceneryDataManager& Instance();

    /// A missing variant falls back to the plain scenery. Null settings when there is no file at all.
    std::shared_ptr<ScenerySettings> LoadScenery(const std::string& sceneryName, const std::string& sceneryVariant);
    std::shared_ptr<ScenerySettings> LoadScenery(const std::shared_ptr<SceneryData>& data);
    /// Null for a missing file; the stored name gives way to the requested one.
    std::shared_ptr<SceneryData> ReadScenery(const std::string& sceneryName, const std::string& sceneryVariant);
    /// Before every load and restart: resets the match's gameplay data, then destroys every element of either tier.
    void ClearElementsOfAllTypes();
    /// Destroys the scenery's own elements.
    void ClearElements();

    /// Every active element that a scenery placed; `saving` changes nothing.
    static std::vector<engine::Ref<LevelElement>> GetAllElements(bool saving = false);
    /// Forgets the element and destroys its object at the end of the frame.
    void DestroySceneryElement(const engine::Ref<LevelElement>& element);
    /// The names of the scenery files that the game has.
    static std::vector<std::string> GetSceneryList();

    const std::vector<engine::Ref<LevelElement>>& CurrentLevelElements() const { return currentLevelElements; }

    engine::Event<> SceneryLoadingStarted;
    engine::Event<> SceneryLoadingFinished;

private:
    std::vector<engine::Ref<LevelElement>> currentLevelElements;
};

} // namespace holdvane
