#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class EndGameAnimation;
class GameManager;
class GhostLevelElement;
class GhostPlayer;
class GhostRecorder;
class GhostRecordsTable;

/// Ghost races in a match scene: places the ghost car of the player's car when the level asks for one, attaches a
/// recorder to the player's car, plays the ghost with the match, and keeps the best drive of each level and car as
/// a ghost file in the data folder.
class GhostManager : public engine::Component {
public:
    /// The manager of the loaded scene, searched for while none is known; null when there is none.
    static engine::Ref<GhostManager> Instance();

    /// The data folder's "Ghosts/" folder, ending in "/".
    static std::string docsPath();
    /// The ghost file's name without extension, from the gameplay settings of this moment.
    std::string filename() const;

    /// Writes the ghost file, replacing one of that name, and with `saveOnServer` starts its upload. False, with
    /// the reason logged, when it could not be written.
    bool Save(const std::vector<std::uint8_t>& dataToSave, const std::string& fileExtension, bool saveOnServer);
    /// The ghost table's bytes: the level's resource table when the level asks for a ghost, the ghost file
    /// otherwise; none, with a line logged, when it does not exist.
    std::optional<std::vector<std::uint8_t>> LoadFromFile(const std::string& fileExtension) const;
    /// Where `LoadFromFile` reads: the resource path of the level's table, or the ghost file's path.
    std::string GhostSource(const std::string& fileExtension) const;
    /// The drive recorded so far; null without a recorder.
    std::shared_ptr<GhostRecordsTable> GetRecordedGhost() const;

    void PlayGhost() { PlayGhost(0); }
    /// Starts the ghost after `delay` s of game time, unless the game's start plays it.
    void PlayGhost(float delay);
    /// Places the ghost model of `vehicleType` and gives it `recordsTable`, removing the previous ghost first.
    void LoadGhost(const std::string& vehicleType, const std::shared_ptr<GhostRecordsTable>& recordsTable);
    void DestroyCurrentGhost();

    /// What the end of a run does with its recording.
    enum class FinishAction { Save, Cancel, Keep };
    /// A run is kept when it is the level's first or at least as fast as its best time; a slower finish stops its
    /// recording, and a failed run is kept only while the level has no best time. `best` 0 or less: none yet.
    static FinishAction AtFinish(bool finished, float best, float time);

    void OnGhostSaved() { GhostSaved.Raise(); }
    void OnGhostLoaded();

    engine::Ref<GhostPlayer> ghostCar() const { return ghost; }
    engine::Ref<GhostRecorder> CurrentGhostRecorder() const { return currentGhostRecorder; }
    bool IsLoaded = false;

    engine::Event<> GhostSaved;
    engine::Event<> GhostLoaded;

    bool recordGhost = false;
    bool recordOnStart = false;
    bool playOnStart = false;
    bool saveOnGameFinish = false;
    bool loadGhostAssetOnStart = false;
    /// Removes, once a run for each ghost folder, the unfinished files that a save stopped half way left in it.
    static void SweepStrayFiles(const std::string& folder);

    /// The file name holds the difficulty and the car, so that each car keeps its own ghost per level.
    bool includeLvlSpecificData = true;
    /// Kept with the scene; the ghost follows the match clock as it is.
    float ghostSpeed = 1;
    std::string ghostModelPrefix = "Ghosts/Ghost_";

    static void Describe(engine::TypeBuilder<GhostManager>& type);

    /// The handlers of the match's events, called by the match's own events.
    void OnVehicleLoaded();
    void OnGameStarted();
    void OnGameFinished();

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine PlayAfter(float delay);
    /// At the template's own placement for a level's ghost, else where the player's car stands.
    engine::Ref<engine::SceneObject> PlaceGhostModel(bool fromElement);
    void OnUploadFailed(std::string text);
    /// The level holds a ghost element or the manager is told to load the resource table.
    bool UsesResourceGhost() const;

    engine::Ref<GhostPlayer> ghost;
    engine::Ref<GhostRecorder> currentGhostRecorder;
    engine::Ref<GameManager> session;
    engine::Ref<EndGameAnimation> endAnimation;
    /// The level's ghost element asks for the player's runs to be recorded.
    bool levelRecords = false;

    static inline engine::Ref<GhostManager> instance;
};

} // namespace holdvane
