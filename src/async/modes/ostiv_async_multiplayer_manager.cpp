/*
 * Plays a received challenge as a singleplayer match against a recorded ghost, and gathers the
 * data of a finished match for reporting. PlayChallenge shows the loading window and defers to
 * StartChallenge, which checks the challenge texts, fills the gameplay settings and loads the
 * level. The match's start event then leads to OnLevelStarted, and its vehicle event to
 * OnVehicleLoaded, which hands over the ghost. lastMatchData carries the challenge across these
 * steps, so it has to be complete before the level load begins. Leaving the battle screen,
 * blocking touches and picking a random level are independent helpers.
 */
#include "async/modes/ostiv_async_multiplayer_manager.h"

#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/ghost_records.h"
#include "engine/canvas/event_system.h"
#include "engine/math/number_text.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "framework/util/text_utility.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_groups.h"
#include "match/level_loader.h"
#include "progression/records/level_score.h"
#include "ui/core/window.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

using Velmoran::Split;

namespace {

bool IsKnownVehicle(const std::string& id) {
    // An empty id or an absent vehicle configuration counts as unknown, so nothing is accepted
    // before the configuration exists.
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    return !id.empty() && vehicles && vehicles->Find(id);
}

void ShowLoadingWindow() {
    if (const auto loading = Velmoran::States::StateService::LoadingWindow())
        loading->Show();
}

void HideLoadingWindow() {
    if (const auto loading = Velmoran::States::StateService::LoadingWindow())
        loading->Hide();
}

void RunOnEngineHost(std::function<void()> action) {
    // Without an engine host the action is dropped, not run at once.
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(
            OstivAsyncMultiplayerManager::WaitForAnimationFinishAndExecute(std::move(action)));
}

/// The opponent's ghost, or null when the bytes hold none that can be played.
std::shared_ptr<GhostRecordsTable> ReadGhost(const engine::Bytes& bytes) {
    std::shared_ptr<GhostRecordsTable> table;
    // Only serialization errors become a refusal; any other exception passes through to the
    // caller.
    try {
        table = Velmoran::BinarySerializer::Deserialize<std::shared_ptr<GhostRecordsTable>>(bytes);
    } catch (const Velmoran::SerializationError& error) {
        Velmoran::Log::Warning(std::string("the challenge's ghost is refused: ") + error.what());
        return nullptr;
    }
    // Bytes can decode correctly and still hold a null pointer, so this has to come before the
    // call to Defect.
    if (!table) {
        Velmoran::Log::Warning("the challenge's ghost is refused: it holds no ghost table");
        return nullptr;
    }
    // An empty text from Defect means that the table can be played.
    if (const std::string defect = table->Defect(); !defect.empty()) {
        Velmoran::Log::Warning("the challenge's ghost is refused: " + defect);
        return nullptr;
    }
    return table;
}

} // namespace

std::string MultiplayerData::GeneratePrimaryData() const {
    // TryParsePrimaryData reads this back, for example "car7:1234". It splits on the colon and
    // wants exactly two parts, so a vehicle id must not contain one. The level travels separately,
    // as the category.
    return enemyVehicle + ":" + std::to_string(randomSeed);
}

bool MultiplayerData::TryParsePrimaryData(std::string_view value, std::string_view categoryValue,
                                          MultiplayerData& data) {
    // Cleared first, but filled step by step: a failure at the seed leaves the vehicle set.
    // Callers must not use the data after false.
    data = {};
    if (value.empty())
        return false;
    const auto parts = Split(value, ':');
    if (parts.size() != 2 || !IsKnownVehicle(std::string(parts[0])))
        return false;
    data.enemyVehicle = std::string(parts[0]);
    const std::string_view seed = parts[1];
    const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), data.randomSeed);
    // from_chars stops at the first character it can't use, so "12x" would pass as 12 without the
    // end check. Numbers too large for the field are refused through the error code, while a
    // leading minus is accepted.
    if (seed.empty() || error != std::errc() || end != seed.data() + seed.size())
        return false;
    return TryParseCategory(categoryValue, data.gameMode, data.levelName);
}

bool MultiplayerData::TryParseCategory(std::string_view category, std::string& levelGroup, std::string& levelName) {
    // Both outputs are emptied up front and assigned only after the last check, so a failure
    // leaves two empty strings and never half a category.
    levelGroup.clear();
    levelName.clear();
    const auto parts = Split(category, '_');
    // "race_dunes" gives group "race" and level "dunes", while "race_old_dunes" has three parts
    // and is refused. Names with an underscore therefore can't be sent as a category.
    if (parts.size() != 2)
        return false;
    const std::string group(parts[0]), level(parts[1]);
    // The group has to be known and the name plain before the group's level list is consulted.
    if (!LevelGroups::GetItem(group) || !LevelDataManager::IsPlainName(level))
        return false;
    const auto& levels = LevelDataManager::Instance().GetLevelList(group);
    // Only a level listed in its group passes, so a name that exists in another group is refused.
    if (std::ranges::find(levels, level) == levels.end())
        return false;
    levelGroup = group;
    levelName = level;
    return true;
}

OstivAsyncMultiplayerManager& OstivAsyncMultiplayerManager::Instance() {
    // Created on the first call and kept until the program ends; the language guarantees a single
    // construction even with concurrent first calls.
    static OstivAsyncMultiplayerManager instance;
    return instance;
}

void OstivAsyncMultiplayerManager::Init() {
    // Forces the construction now instead of at the first use.
    Instance();
}

bool OstivAsyncMultiplayerManager::IsMultiplayerAvailable() {
    Instance().isMultiplayerAvailable();
    return false;
}

void OstivAsyncMultiplayerManager::StartMultiplayerGame() {
    Instance().startMultiplayerGame();
}

void OstivAsyncMultiplayerManager::startMultiplayerGame() {
    Velmoran::Log::Info("£££££££££££££ ASYNC MULTI START GAME");
}

void OstivAsyncMultiplayerManager::OnMultiplayerInitialized() {
    // ShowElementWithOstivAsyncMultiplayerAvailable listens to this and evaluates its state again.
    MultiplayerInitializedEvent.Raise();
}

engine::Routine OstivAsyncMultiplayerManager::WaitForAnimationFinishAndExecute(std::function<void()> action) {
    // An empty action ends the routine without waiting, since calling an empty std::function would
    // throw. The action is taken by value because it has to outlive the caller during the wait.
    if (!action)
        co_return;
    co_await engine::RealSeconds(AnimationWait);
    action();
}

void OstivAsyncMultiplayerManager::PlayChallenge(bool isChallenged, const std::string& primaryData,
                                                 const engine::Bytes& additionalData, std::optional<float> score,
                                                 const std::string& opponentName,
                                                 const std::shared_ptr<engine::Sprite>&, const std::string& category,
                                                 const std::string& avatar) {
    ShowLoadingWindow();
    // The parameters are references and the action runs only after the wait, so the lambda
    // captures copies. Capturing by reference would leave it reading strings the caller may have
    // destroyed.
    RunOnEngineHost([=, this] {
        StartChallenge(isChallenged, primaryData, additionalData, score, opponentName, category, avatar);
    });
}

void OstivAsyncMultiplayerManager::StartChallenge(bool isChallenged, const std::string& primaryData,
                                                  const engine::Bytes& additionalData, std::optional<float> score,
                                                  const std::string& opponentName, const std::string& category,
                                                  const std::string& avatar) {
    // The challenge flag, the score and the opponent's name are used only for this entry; a
    // missing score is printed as empty text.
    Velmoran::Log::Info(">>>>> PLAY CHALLENGE:  isChallenged = " + std::string(isChallenged ? "True" : "False") +
                        ", category = " + category + ", primaryData = " + primaryData +
                        ", additionalData.Length = " + std::to_string(additionalData.size()) + ", score = " +
                        (score ? engine::FormatNumber(*score) : std::string()) + ", opponentName = " + opponentName);
    // Primary data that can't be read does not stop the match as long as the category alone is
    // valid: an empty text with a valid category still loads that level, with no enemy vehicle
    // set.
    if (!MultiplayerData::TryParsePrimaryData(primaryData, category, lastMatchData)) {
        // The failed parse may have left a vehicle or seed behind, which must not be mixed into
        // the fallback.
        lastMatchData = {};
        if (!MultiplayerData::TryParseCategory(category, lastMatchData.gameMode, lastMatchData.levelName)) {
            // Nothing of an unreadable challenge reaches the level load or a file name.
            Velmoran::Log::Error("Category parsing error. Cannot parse '" + category + "' into valid category");
            // PlayChallenge has already shown the window, and no level load follows on this path.
            // The return comes before any gameplay setting is changed.
            HideLoadingWindow();
            return;
        }
    }
    // Has to follow the parsing, which resets the whole struct and would wipe the ghost bytes.
    lastMatchData.additionalData = additionalData;
    // The opponent comes as a recorded ghost, not through the real-time layer: a match of the real-time kind
    // would wait for a room that never comes and stay on its loading screen.
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    GameplaySettings::Difficulty.SetValue(Difficulties::DefaultID());
    // gameMode holds the level group. LoadLevel takes no arguments, so the choice is passed
    // through these settings and must be in place before that call.
    GameplaySettings::LevelGroup.SetValue(lastMatchData.gameMode);
    GameplaySettings::LevelName.SetValue(lastMatchData.levelName);
    // The avatar text doubles as the id of the player's vehicle; an unknown one leaves the current
    // vehicle selected.
    if (IsKnownVehicle(avatar))
        GameplaySettings::VehicleType.SetValue(avatar);
    // Removing first keeps a single subscription when an earlier challenge never got as far as a
    // match; otherwise OnLevelStarted would be registered twice.
    GameManager::InstanceInit.Remove(this, &OstivAsyncMultiplayerManager::OnLevelStarted);
    GameManager::InstanceInit.Add(this, &OstivAsyncMultiplayerManager::OnLevelStarted);
    LevelLoader::LoadLevel();
}

void OstivAsyncMultiplayerManager::OnLevelStarted(GameManager& manager) {
    // Serves one match only, so a later match started some other way is not treated as a
    // challenge.
    GameManager::InstanceInit.Remove(this, &OstivAsyncMultiplayerManager::OnLevelStarted);
    SetGhostOptions();
    // Lets go of the previous match, if it still exists, before the handle is overwritten and can
    // no longer be used to unsubscribe.
    if (session)
        session->VehicleLoaded.Remove(this, &OstivAsyncMultiplayerManager::OnVehicleLoaded);
    session = engine::Ref<GameManager>(&manager);
    manager.VehicleLoaded.Add(this, &OstivAsyncMultiplayerManager::OnVehicleLoaded);
}

void OstivAsyncMultiplayerManager::SetGhostOptions() {
    // Records the player's run and plays the opponent's, but neither saves at the finish nor loads
    // a ghost asset, because the ghost comes from the challenge's bytes. Does nothing while there
    // is no ghost manager, which is why it is called at two points.
    if (const auto ghosts = GhostManager::Instance()) {
        ghosts->recordOnStart = true;
        ghosts->playOnStart = true;
        ghosts->saveOnGameFinish = false;
        ghosts->loadGhostAssetOnStart = false;
    }
}

void OstivAsyncMultiplayerManager::OnVehicleLoaded() {
    // The match's scene makes its ghost manager after the match itself, so it may have missed the level start; the
    // ghost manager hears of the car after this.
    SetGhostOptions();
    // A challenge without ghost bytes leaves the ghost manager's current ghost alone, unlike one
    // whose bytes are refused.
    if (lastMatchData.additionalData.empty())
        return;
    const auto ghosts = GhostManager::Instance();
    if (const auto table = ReadGhost(lastMatchData.additionalData)) {
        if (ghosts)
            ghosts->LoadGhost(lastMatchData.enemyVehicle, table);
    } else if (ghosts && ghosts->ghostCar()) {
        // A ghost car present now does not come from this challenge, so it is removed rather than
        // raced as the opponent.
        ghosts->DestroyCurrentGhost();
    }
}

void OstivAsyncMultiplayerManager::reportAsyncMultiplayerScore(GameResult result) {
    const auto manager = GameManager::Instance();
    int score = 0;
    std::string scoreText;
    // A failed game, or one whose manager is gone, reports score 0 and an empty time text.
    if (result != GameResult::Failed && manager) {
        score = manager->Score ? manager->Score->finalScore : 0;
        scoreText = TextUtils::TimeFormater(manager->ElapsedTime + manager->PenaltyTime);
    }
    MultiplayerData data;
    // Taken from the current settings rather than lastMatchData, since it describes the run just
    // played. The player's own car goes into enemyVehicle because whoever parses the text meets it
    // as the opponent's.
    data.levelName = GameplaySettings::LevelName.Value();
    data.gameMode = GameplaySettings::LevelGroup.Value();
    data.enemyVehicle = GameplaySettings::VehicleType.Value();
    // The cast may turn a large seed negative; the generated text and its parser both keep the
    // sign.
    data.randomSeed = static_cast<std::int32_t>(engine::Random::Shared().Seed());
    engine::Bytes secondaryData;
    // The bytes stay empty when nothing was recorded, which OnVehicleLoaded takes as no ghost to
    // load. What is serialized here must remain readable by ReadGhost.
    if (const auto ghosts = GhostManager::Instance(); ghosts && ghosts->CurrentGhostRecorder())
        if (const auto recorded = ghosts->GetRecordedGhost())
            secondaryData = Velmoran::BinarySerializer::Serialize(recorded);
    const std::string primaryData = data.GeneratePrimaryData();
    Velmoran::Log::Info(">>> REPORTING SCORE WITH PRIMARY DATA: " + primaryData);
    reportAsyncMultiplayerScore(score, scoreText, data.levelName, primaryData, secondaryData);
}

void OstivAsyncMultiplayerManager::reportAsyncMultiplayerScore(int score, const std::string&, const std::string&,
                                                               const std::string&, const engine::Bytes&) {
    Velmoran::Log::Info("£££££££££££££ OSTIV ASYNC MULTI REPORT SCORE " + std::to_string(score));
}

void OstivAsyncMultiplayerManager::BackFromBattleScreen() {
    const auto states = Velmoran::States::StateService::Current();
    // The window is shown only when leaving from the gameplay state.
    if (states && states->Active() && states->Active()->Key() == gameplayStateName)
        ShowLoadingWindow();
    RunOnEngineHost([] {
        Velmoran::Log::Info(">>>> QORVX BackFromBattleScreen");
        // Looked up after the wait, not captured before it, because the match may have ended or
        // disappeared meanwhile.
        const auto manager = GameManager::Instance();
        if (!manager)
            return;
        const GameState state = manager->State();
        Velmoran::Log::Info("game state " + std::to_string(static_cast<int>(state)));
        // Only a match in one of its end phases is left for the menu; in any other state the game
        // stays where it is.
        if (state == GameState::EndGameAnimation || state == GameState::EndGameScreen ||
            state == GameState::EndGameStory)
            if (const auto current = Velmoran::States::StateService::Current())
                current->SwitchState(menuStateName);
    });
}

void OstivAsyncMultiplayerManager::HandleDisableTouchesInGame() {
    ++touchCounter;
    if (const auto events = engine::EventSystem::Current()) {
        // Remembers the very event system that was switched off, so that HandleEnableTouchesInGame
        // restores that one without asking for the current system again.
        blockedEventSystem = events;
        events->SetEnabled(false);
    }
    Velmoran::Log::Info("QORVX Block Touches " + std::to_string(touchCounter));
}

void OstivAsyncMultiplayerManager::HandleEnableTouchesInGame() {
    --touchCounter;
    if (blockedEventSystem)
        blockedEventSystem->SetEnabled(true);
    Velmoran::Log::Info("QORVX Unblock Touches " + std::to_string(touchCounter));
}

std::optional<MultiplayerData> OstivAsyncMultiplayerManager::SelectRandomMatchData() const {
    auto& random = engine::Random::Shared();
    std::vector<std::string> groups = LevelGroups::GetAllIDs();
    // Works on the function's own list, so the ignored groups disappear from this choice only.
    std::erase_if(groups, [](const std::string& group) {
        return std::ranges::find(OstivAsyncMultiplayerData::ignoredLevelGroups, group) !=
               OstivAsyncMultiplayerData::ignoredLevelGroups.end();
    });
    if (groups.empty())
        return std::nullopt;
    MultiplayerData data;
    // The upper bound of Range is exclusive: 3 groups give an index from 0 to 2. The empty check
    // above is what makes the range valid.
    data.gameMode = groups[random.Range(0, static_cast<int>(groups.size()))];
    std::vector<std::string> levels = LevelDataManager::Instance().GetLevelList(data.gameMode);
    std::erase_if(levels, [&](const std::string& level) {
        // An entry excludes a level only in its own group; the same name in another group can
        // still be drawn.
        return std::ranges::any_of(OstivAsyncMultiplayerData::ignoredLevels, [&](const auto& ignored) {
            return ignored.levelGroup == data.gameMode && ignored.levelName == level;
        });
    });
    // If the drawn group has only ignored levels the result is none; no other group is tried. In a
    // returned record the vehicle and seed keep their defaults.
    if (levels.empty())
        return std::nullopt;
    data.levelName = levels[random.Range(0, static_cast<int>(levels.size()))];
    return data;
}

bool ShowElementWithOstivAsyncMultiplayerAvailable::IsConditionFullfiled() {
    return OstivAsyncMultiplayerManager::IsMultiplayerAvailable();
}

void ShowElementWithOstivAsyncMultiplayerAvailable::OnCreate() {
    // The element is passed as the owner of the lambda, which is how OnDestroy finds the
    // subscription again.
    OstivAsyncMultiplayerManager::MultiplayerInitializedEvent.Add(this, [this] { SetState(); });
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithOstivAsyncMultiplayerAvailable::OnDestroy() {
    // Without this the event would keep calling a lambda that points to a destroyed element.
    OstivAsyncMultiplayerManager::MultiplayerInitializedEvent.RemoveAll(this);
}

void ShowElementWithOstivAsyncMultiplayerAvailable::Describe(
    engine::TypeBuilder<ShowElementWithOstivAsyncMultiplayerAvailable>& type) {
    type.Name("PluginAgents.OstivAsyncMultiplayer.ShowElementWithOstivAsyncMultiplayerAvailable");
    type.Base<ShowElementWithConditionFullfiled>();
}

} // namespace holdvane
