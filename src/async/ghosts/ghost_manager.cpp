/*
 * Runs the ghost of a race from loading to saving. When the player's car is loaded, it places the
 * ghost model, hangs a recorder on the car and reads the ghost's table; the start of the game sets
 * recorder and ghost going, and its end decides whether the recording is saved. `ghost` and
 * `currentGhostRecorder` link these steps, and either may be null in each of them. File names are
 * built from the current gameplay settings, so saving and loading meet at the same file only while
 * those settings are the same. An opponent's ghost takes another way in, through LoadGhost with a
 * table handed over by the caller.
 */
#include "async/ghosts/ghost_manager.h"

#include "async/ghosts/ghost_level_element.h"
#include "async/ghosts/ghost_player.h"
#include "async/ghosts/ghost_recorder.h"
#include "async/ghosts/ghost_records.h"
#include "async/ghosts/server_connect.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/io/files.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/object_serializer.h"
#include "framework/util/file_utility.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "progression/records/level_score_data_manager.h"
#include "vehicle/vehicle.h"
#include "worldmap/endscreens/end_game_animation.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

namespace holdvane {

namespace {

/// A part of a file name as it may come from elsewhere (a challenge's level): only letters, digits, "-" and "_"
/// stay, so that no name leaves the ghost folder.
std::string FileNamePart(std::string text) {
    // The cast is needed because isalnum is undefined for negative char values, which bytes
    // outside ASCII can be. As an example, "a/../b" becomes "a____b".
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    return text;
}

constexpr std::string_view resourceFolder = "Ghosts/GhostsFiles/";

} // namespace

// Clears a folder once per run of the process; later calls return at once, so callers may ask
// before every read or write.
void GhostManager::SweepStrayFiles(const std::string& folder) {
    static std::mutex guard;
    static std::set<std::string> swept;
    {
        // The lock covers only the set. The folder is marked before the disk work starts, so a
        // second thread does not sweep it as well, and a sweep that fails is not repeated.
        const std::lock_guard lock(guard);
        if (!swept.insert(folder).second)
            return;
    }
    // A save that was stopped half way leaves its unfinished file beside the ghosts: the ".part" of older builds
    // and the atomic writer's ".partial", which no ghost is ever read from.
    int removed = engine::RemoveStalePartialFiles(folder);
    std::error_code error;
    // The error-code forms keep a folder that does not exist yet from throwing: the iterator is
    // then at its end and the loop does not run.
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        // Kept apart from `error`, so that one file that cannot be checked or removed does not end
        // the walk.
        std::error_code ignored;
        if (entry->path().extension() == ".part" && entry->is_regular_file(ignored) &&
            std::filesystem::remove(entry->path(), ignored))
            ++removed;
    }
    if (removed > 0)
        engine::LogInfo("Removed {} unfinished ghost file(s) from {}", removed, folder);
}

// The scene is searched only while no manager is remembered. The result is null when the scene has
// none, so callers must test it.
engine::Ref<GhostManager> GhostManager::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<GhostManager>();
    return instance;
}

std::string GhostManager::docsPath() {
    // The running engine's data folder, which a test or a second game gives each of its own.
    const std::filesystem::path folder = engine::Engine::Exists()
                                             ? engine::Engine::Options().dataFolder
                                             : std::filesystem::path(Velmoran::Application::PersistentDataPath);
    // The closing slash is part of the result, since callers append the file name directly.
    return (folder / "Ghosts").generic_string() + "/";
}

// With group "G1", level "L2" and car "Truck" this gives "ghost_G1_L2", or
// "ghost_<difficulty>_G1_Truck_L2" when level data is included. The extension is left to the
// caller.
std::string GhostManager::filename() const {
    const std::string group = FileNamePart(GameplaySettings::LevelGroup.Value());
    const std::string level = FileNamePart(GameplaySettings::LevelName.Value());
    if (!includeLvlSpecificData)
        return "ghost_" + group + "_" + level;
    // The registry's default difficulty, not the chosen one: every difficulty of a level and car shares one ghost.
    return "ghost_" + FileNamePart(Difficulties::DefaultID()) + "_" + group + "_" +
           FileNamePart(GameplaySettings::VehicleType.Value()) + "_" + level;
}

// The result speaks only for the local file. A failed write returns before the upload and before
// OnGhostSaved; a failed upload is reported later through OnUploadFailed and does not change the
// result.
bool GhostManager::Save(const std::vector<std::uint8_t>& dataToSave, const std::string& fileExtension,
                        bool saveOnServer) {
    const std::string folder = docsPath();
    const std::string path = folder + filename() + fileExtension;
    engine::LogInfo("{}", path);
    SweepStrayFiles(folder);
    // Written beside the old file, flushed to the disk and then put in its place, so that a failed write or a
    // stopped game keeps the previous ghost.
    if (const std::error_code failed = engine::WriteFileAtomically(path, dataToSave)) {
        engine::LogWarning("The ghost could not be written to {}: {}", path, failed.message());
        return false;
    }
    if (saveOnServer) {
        // Removed before it is added, so that saving several times leaves one subscription and a
        // failure is logged once.
        ServerConnect::FailedWhenConnectingWithServer.Remove(this, &GhostManager::OnUploadFailed);
        ServerConnect::FailedWhenConnectingWithServer.Add(this, &GhostManager::OnUploadFailed);
        ServerConnect::UploadFile(folder, filename(), fileExtension, "application/bin");
    }
    OnGhostSaved();
    engine::LogInfo("=-->FILE SAVED<--=");
    return true;
}

void GhostManager::OnUploadFailed(std::string text) {
    engine::LogWarning("Error while uploading data {}", text);
}

// A level element in the scene switches loading to the packed resources just as the flag does.
// Save does not ask this and writes to the data folder in both cases.
bool GhostManager::UsesResourceGhost() const {
    return loadGhostAssetOnStart || static_cast<bool>(engine::Scenes::FindComponent<GhostLevelElement>());
}

// Resource paths are built without the extension, so `fileExtension` matters only for a ghost in
// the data folder.
std::string GhostManager::GhostSource(const std::string& fileExtension) const {
    if (UsesResourceGhost())
        return std::string(resourceFolder) + filename();
    return docsPath() + filename() + fileExtension;
}

// None means that the asset is missing or the file could not be opened. An empty file opens well
// and gives an empty vector, so callers must still check the contents.
std::optional<std::vector<std::uint8_t>> GhostManager::LoadFromFile(const std::string& fileExtension) const {
    const std::string path = GhostSource(fileExtension);
    if (UsesResourceGhost()) {
        const auto asset = engine::Resources::Load<engine::TextAsset>(path);
        if (!asset) {
            engine::LogInfo("File: {} not exist!", path);
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(asset->contents.begin(), asset->contents.end());
    }
    SweepStrayFiles(docsPath());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::LogInfo("File: {} not exist!", path);
        return std::nullopt;
    }
    // The stream-buffer iterators copy every byte as it is; formatted reading would skip bytes
    // that look like white space.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<GhostRecordsTable> GhostManager::GetRecordedGhost() const {
    return currentGhostRecorder ? currentGhostRecorder->GetGhostSavedData() : nullptr;
}

void GhostManager::OnStart() {
    // The first ghost race of a run clears what a save stopped half way left, even when it saves nothing.
    SweepStrayFiles(docsPath());
    // Kept so that OnDestroy unsubscribes from the very session subscribed to here.
    session = GameManager::Instance();
    if (!session)
        return;
    session->GameStarted.Add(this, &GhostManager::OnGameStarted);
    session->VehicleLoaded.Add(this, &GhostManager::OnVehicleLoaded);
    // The run is judged either after the end animation, whether it plays out or is cancelled, or
    // straight at GameFinished when there is no animation. Only one of these ways is subscribed.
    if (const engine::Ref<EndGameAnimation> animation = session->EndGameAnimation()) {
        animation->AnimationFinished.Add(this, &GhostManager::OnGameFinished);
        animation->AnimationCanceled.Add(this, &GhostManager::OnGameFinished);
        endAnimation = animation;
    } else {
        session->GameFinished.Add(this, &GhostManager::OnGameFinished);
    }
}

void GhostManager::OnDestroy() {
    // Another manager may already be the remembered one, and it must not be forgotten when this
    // one goes.
    if (instance.Get() == this)
        instance = nullptr;
    ServerConnect::FailedWhenConnectingWithServer.RemoveAll(this);
    if (session) {
        session->GameStarted.RemoveAll(this);
        session->GameFinished.RemoveAll(this);
        session->VehicleLoaded.RemoveAll(this);
    }
    // The animation is held apart from the session, so its handlers are removed even when the
    // session is already gone.
    if (endAnimation) {
        endAnimation->AnimationFinished.RemoveAll(this);
        endAnimation->AnimationCanceled.RemoveAll(this);
    }
}

// Runs for each loaded car. The new model is placed first, but the old ghost is removed only once
// there is a model to replace it.
void GhostManager::OnVehicleLoaded() {
    const engine::Ref<GhostLevelElement> element = engine::Scenes::FindComponent<GhostLevelElement>();
    engine::Ref<engine::SceneObject> model;
    if (element || loadGhostAssetOnStart)
        model = PlaceGhostModel(static_cast<bool>(element));
    const engine::Ref<GameManager> match = GameManager::Instance();
    const engine::Ref<Vehicle> car = match ? match->Vehicle() : nullptr;
    // Remembered for OnGameStarted, which does not look up the element again.
    levelRecords = element && element->recordGhostData;
    if (car && (levelRecords || recordOnStart || recordGhost)) {
        // One recorder a car: a restart's new one takes over from the last.
        if (currentGhostRecorder)
            engine::Destroy(currentGhostRecorder);
        // The recorder is only attached here. OnGameStarted sets it going for `recordOnStart` or a
        // recording level; with `recordGhost` alone it waits for someone else to start it.
        currentGhostRecorder = &car->Object().AddComponent<GhostRecorder>();
    }
    if (model) {
        // Has to come before the assignment below: it finds the old model through `ghost`, which
        // would by then point at the new one.
        DestroyCurrentGhost();
        ghost = model->GetComponentInChildren<GhostPlayer>(engine::Inactive::Include);
        OnGhostLoaded();
        // Without a table the model would stand still on the road: the race goes on without a ghost, and nothing
        // reads the table again.
        if (!ghost || !ghost->LoadGhostDataFile()) {
            engine::Destroy(model);
            ghost = nullptr;
            IsLoaded = false;
        }
    }
    // PlayGhost returns at once when the ghost was given up above or when `playOnStart` is set, so
    // no further test is needed here.
    if (element && element->delayStart > 0)
        PlayGhost(element->delayStart);
}

// A model asked for by a level element keeps the default placement; one asked for only by
// `loadGhostAssetOnStart` starts at the player's car. Null means that this vehicle type has no
// ghost model, and the race goes on without one.
engine::Ref<engine::SceneObject> GhostManager::PlaceGhostModel(bool fromElement) {
    const std::string path = ghostModelPrefix + GameplaySettings::VehicleType.Value();
    const engine::Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(path);
    if (!original) {
        engine::LogWarning("GHOST ASSET NOT FOUND!!! {} does not exist", path);
        return nullptr;
    }
    const engine::Ref<GameManager> match = GameManager::Instance();
    const engine::Ref<Vehicle> car = match ? match->Vehicle() : nullptr;
    engine::Placement placement;
    if (!fromElement && car) {
        placement.position = car->GetTransform().Position();
        placement.rotation = car->GetTransform().Rotation();
    }
    return &engine::Instantiate(*original, placement);
}

void GhostManager::OnGhostLoaded() {
    IsLoaded = true;
    GhostLoaded.Raise();
}

void GhostManager::OnGameStarted() {
    // A level that asks for its runs to be recorded records each of them from the start, as `recordOnStart` does
    // for every level.
    if (currentGhostRecorder && (recordOnStart || levelRecords))
        currentGhostRecorder->Record();
    // With `playOnStart` this is the manager's one place that starts the ghost, as PlayGhost then
    // steps aside.
    if (ghost && playOnStart)
        ghost->Play();
}

void GhostManager::OnGameFinished() {
    if (!saveOnGameFinish || !currentGhostRecorder)
        return;
    const engine::Ref<GameManager> match = GameManager::Instance();
    if (!match)
        return;
    const std::shared_ptr<Scoring::LevelScoreData> record = match->CurrentScoreData();
    // A missing record counts as a best time of 0, which AtFinish takes as no best time yet.
    const float best = record ? record->TimeBest : 0.f;
    // Penalties count: 58 s driven with 5 s of penalty is judged as 63 s.
    const float time = match->ElapsedTime + match->PenaltyTime;
    switch (AtFinish(match->Result == GameResult::Finished, best, time)) {
    // The new best run is kept on the device only.
    case FinishAction::Save: currentGhostRecorder->Save(false); break;
    case FinishAction::Cancel: currentGhostRecorder->Cancel(); break;
    case FinishAction::Keep: break;
    }
}

// With a best time of 62, a finished run of 60 is saved and one of 65 is cancelled; an equal time
// is saved too. A run that was not finished is kept as it is. A best time of 0 or less saves
// whatever the time.
GhostManager::FinishAction GhostManager::AtFinish(bool finished, float best, float time) {
    if (best <= 0 || (finished && best >= time))
        return FinishAction::Save;
    return finished ? FinishAction::Cancel : FinishAction::Keep;
}

// Has no effect while `playOnStart` is set, without a ghost, or when the ghost is not idle. The
// start itself is left to a routine, so the ghost is not yet playing when this returns.
void GhostManager::PlayGhost(float delay) {
    if (playOnStart || !ghost)
        return;
    if (ghost->CurrentState() == GhostPlayer::State::idle)
        StartRoutine(PlayAfter(delay));
}

engine::Routine GhostManager::PlayAfter(float delay) {
    // Even without a delay one frame passes before the ghost starts.
    if (delay > 0) {
        const engine::Wait wait = engine::Seconds(delay);
        co_await wait;
    } else {
        const engine::Wait wait = engine::NextFrame();
        co_await wait;
    }
    // Tested again because the ghost may have been destroyed or started during the wait. Two calls
    // within the same delay both get this far, but the second finds the ghost no longer idle.
    if (ghost && ghost->CurrentState() == GhostPlayer::State::idle)
        ghost->Play();
}

// Puts an opponent's ghost in place of the current one, with a table from the caller instead of a
// file. The old ghost goes first, so there is none left when the model or the table turns out to
// be unusable. The ghost is not started here.
void GhostManager::LoadGhost(const std::string& vehicleType, const std::shared_ptr<GhostRecordsTable>& recordsTable) {
    DestroyCurrentGhost();
    const engine::Ref<engine::SceneObject> original =
        engine::Resources::LoadTemplate(ghostModelPrefix + FileNamePart(vehicleType));
    // The vehicle type is cleaned only for the path; the warning shows it as it came.
    if (!original) {
        engine::LogWarning("Unable to load ghost for {}", vehicleType);
        return;
    }
    engine::SceneObject& model = engine::Instantiate(*original);
    ghost = model.GetComponentInChildren<GhostPlayer>(engine::Inactive::Include);
    // The samples must be loaded before they are counted below, or a good ghost would be thrown
    // away as empty.
    if (ghost)
        ghost->LoadGhostData(recordsTable);
    // An opponent's table that cannot be played leaves no still car on the road.
    if (!ghost || ghost->SampleCount() == 0) {
        engine::Destroy(&model);
        ghost = nullptr;
    }
}

void GhostManager::DestroyCurrentGhost() {
    if (!ghost)
        return;
    // The player component may sit on a child of the model, so its parent object is destroyed with
    // all below it; a ghost without a parent is destroyed itself. Clearing `ghost` makes a waiting
    // PlayAfter end without playing.
    const engine::Ref<engine::Transform> parent = ghost->GetTransform().Parent();
    engine::Destroy(parent ? &parent->Object() : &ghost->Object());
    ghost = nullptr;
}

// Only the settings and `IsLoaded` are registered. The links made during a race, such as `ghost`
// and `currentGhostRecorder`, are left out.
void GhostManager::Describe(engine::TypeBuilder<GhostManager>& type) {
    type.Name("OstivGhost.GhostManager");
    type.Base<engine::Component>();
    type.Field("recordGhost", &GhostManager::recordGhost);
    type.Field("recordOnStart", &GhostManager::recordOnStart);
    type.Field("playOnStart", &GhostManager::playOnStart);
    type.Field("saveOnGameFinish", &GhostManager::saveOnGameFinish);
    type.Field("loadGhostAssetOnStart", &GhostManager::loadGhostAssetOnStart);
    type.Field("includeLvlSpecificData", &GhostManager::includeLvlSpecificData);
    type.Field("ghostSpeed", &GhostManager::ghostSpeed);
    type.Field("ghostModelPrefix", &GhostManager::ghostModelPrefix);
    type.Field("IsLoaded", &GhostManager::IsLoaded);
}

} // namespace holdvane
