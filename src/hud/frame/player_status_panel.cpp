/*
 * Drives the match HUD's list of player rows and hands out the players' colours. When a game
 * starts, HUDModeManager clears the old rows, gives the panel its mode and lets it build one row
 * per registered entity; each row then subscribes to the events that change its score, health,
 * cars or race progress. The panel re-sorts its rows every frame, and also when a score, the
 * ranking or a car changes, placing them on fixed anchors. The player count and mode must be set
 * before rows are spawned, since both the sorting and the row set-up read them.
 */
#include "hud/frame/player_status_panel.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "garage/cars/car_sequence.h"
#include "hud/panels/kill_multiplier.h"
#include "hud/placement.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "ui/controls/label.h"
#include "ui/controls/label_utility.h"
#include "vehicle/damage/car_damage.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace holdvane {

namespace {

const engine::Color Black{0, 0, 0, 1};
const engine::Color White{1, 1, 1, 1};
const engine::Color Grey{0.5f, 0.5f, 0.5f, 1};
const engine::Color DarkBorder{0.25f, 0.25f, 0.25f, 1};
const engine::Color DarkIcon{0.1f, 0.1f, 0.1f, 1};

// The width falls by this much a frame while it is above ShrunkWidth, so a row of 130 goes 115,
// 100 and stops, while one of 110 ends at 95.
constexpr float ShrinkStep = 15;   ///< px per frame
constexpr float ShrunkWidth = 100; ///< px

// The helpers accept an unset reference and do nothing, so callers can switch optional parts of a
// row without testing each one first.
void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

void Show(const engine::Ref<Velmoran::UI::Label>& label, bool shown) {
    if (label)
        label->Object().SetActive(shown);
}

void Enable(const engine::Ref<engine::Image>& image, bool enabled) {
    if (image)
        image->SetEnabled(enabled);
}

} // namespace

void SequenceRepresentation::Describe(engine::TypeBuilder<SequenceRepresentation>& type) {
    type.Field("gameObject", &SequenceRepresentation::gameObject);
    type.Field("vehicleIcon", &SequenceRepresentation::vehicleIcon);
    type.Field("borderIcon", &SequenceRepresentation::borderIcon);
}

// A row -----------------------------------------------------------------------------------------------------------

const std::string& GameplayPlayerPanelEntry::PlaceText() const {
    // The function returns a reference, so the empty fallback has to be static to outlive the
    // call.
    static const std::string none;
    return placement ? placement->nonLocalizedText : none;
}

const std::string& GameplayPlayerPanelEntry::ScoreText() const {
    static const std::string none;
    return scoreLabel ? scoreLabel->nonLocalizedText : none;
}

// A row without a health bar reports 0, which a caller cannot tell from an empty bar.
float GameplayPlayerPanelEntry::Health() const {
    return healthBar ? healthBar->FillAmount() : 0.f;
}

void GameplayPlayerPanelEntry::SetPlaceText(int place) {
    SetText(placement, std::to_string(place));
}

void GameplayPlayerPanelEntry::SetAvatarBackgroundColor(engine::Color colour) {
    if (avatarBackground)
        avatarBackground->SetColor(colour);
}

// Drops the subscriptions that Init makes to collections, eliminations and the network player.
// Init calls it first, so that running again for a new car does not leave a handler registered
// twice. Health and game-finished handlers are not covered here and are removed by their own code.
void GameplayPlayerPanelEntry::DetachHandlers() {
    if (const auto collections = CollectionsManager::Instance())
        collections->CarCollected.RemoveAll(this);
    if (const auto monitor = GameplayMonitor::Instance())
        monitor->PlayerEliminated.RemoveAll(this);
    // The player is remembered from the time of subscribing, so the handler comes off that same
    // object without looking the entity up again.
    if (watchedPlayer)
        watchedPlayer->OnDisconnected.RemoveAll(this);
    watchedPlayer = {};
}

void GameplayPlayerPanelEntry::Disconnected() {
    Show(disconnected, true);
}

// Binds the row to the entity in entityID, which must be set beforehand together with ParentPanel.
// It runs once when the row is spawned and again for each newly assigned car. With reset true the
// car strip is rebuilt from scratch; with false an already built strip moves on to the current
// car. If the entity is unknown or has no car yet, it returns early with the row's handlers
// detached, and a later call with a car completes the set-up.
void GameplayPlayerPanelEntry::Init(bool reset) {
    DetachHandlers();
    Show(dead, false);
    if (reset)
        carsInitialized = false;
    const auto entity = MultiplayerInitVoxel::GetEntity(entityID);
    if (!entity)
        return;
    // Read before the car is checked; CreateSequence uses this index to light the right slot, and
    // OnPlayerEliminated uses it to darken one.
    currentCarIndex = entity->carSequence ? entity->carSequence->GetCurrentCarIndex() : 0;
    MyCar = entity->GetCurrentCar();
    Enable(death, false);
    if (!MyCar)
        return;
    // A player who left stays listed, marked as gone; the peer that took over their cars says so for them.
    Show(disconnected, false);
    if (const engine::Ref<NetworkPlayer> player = entity->networkPlayer) {
        watchedPlayer = player;
        player->OnDisconnected.Add(this, &GameplayPlayerPanelEntry::Disconnected);
        // The player may have left before this subscription was made, in which case the event is
        // already past, so the stored flag is consulted as well.
        if (player->isDisconnected.Get())
            Disconnected();
    }
    gameMode = ParentPanel ? ParentPanel->GameMode() : GameRules::GetGameModeType();
    if (background)
        defaultColor = background->GetColor();

    // The local player's row is picked out by swapping the place colours, black on white instead
    // of white on black, and by its own gradient.
    const bool local = MyCar == MultiplayerInitVoxel::GetCurrentLocalCar();
    if (placement)
        placement->SetColor(local ? Black : White);
    if (placementBackground)
        placementBackground->SetColor(local ? White : Black);
    if (gradient)
        gradient->SetColor(local ? playerGradientColor : defaultGradientColor);
    // A provisional place: while the list is being spawned, counter is the number of rows made so
    // far, so the third row starts with 3. The sort that follows in the panel writes the real
    // place.
    SetPlaceText(GameplayStatusPanel::counter);
    // This has to come before RaceSetUp, which copies the avatar background's colour to the
    // progress bar.
    SetAvatarBackgroundColor(entity->EntityColor);

    if (const auto damage = CarDamageManager::Instance()) {
        // DetachHandlers leaves this subscription alone, so it is removed here before being added;
        // otherwise a second Init would register it twice.
        damage->CarHealthChange.Remove(this, &GameplayPlayerPanelEntry::OnHealthChange);
        damage->CarHealthChange.Add(this, &GameplayPlayerPanelEntry::OnHealthChange);
    }
    Enable(lap, false);
    Enable(checkpoint, false);
    Show(raceMode, false);
    Show(collectionsLabel, true);
    Show(scoreLabel, true);

    const auto collections = CollectionsManager::Instance();
    // No removal is needed before this Add, because DetachHandlers at the top of Init has already
    // cleared the row's collection handlers. Race is the one mode that does not call it.
    const auto handleCollections = [&] {
        if (collections)
            collections->CarCollected.Add(this, &GameplayPlayerPanelEntry::OnCarCollected);
    };
    switch (gameMode) {
    case GameModeType::DeathMatch:
        Enable(death, false);
        if (sequenceAnchor)
            sequenceAnchor->Object().SetActive(true);
        handleCollections();
        Show(collectionsLabel, false);
        ShowModeIcon(2);
        break;
    case GameModeType::Score:
        handleCollections();
        ShowModeIcon(1);
        Show(collectionsLabel, false);
        break;
    case GameModeType::Race:
        RaceSetUp(*entity);
        Show(collectionsLabel, false);
        Show(scoreLabel, false);
        // A race counts no score, so the icon that stands before one goes with it.
        ShowModeIcon(-1);
        if (sequenceAnchor)
            sequenceAnchor->Object().SetActive(false);
        break;
    // The modes without a case of their own are treated as games of lives: OnCarCollected watches
    // the "Lives" collection for them.
    default:
        Show(dead, false);
        Show(collectionsLabel, false);
        handleCollections();
        Enable(modeImage, false);
        break;
    }
    // Runs after the switch because in a death match it also fills in the score, on a label that
    // was shown above.
    if (gameMode != GameModeType::Race)
        CreateSequence(*entity);
    // A newly assigned car starts with a full bar; later values come through OnHealthChange.
    if (healthBar)
        healthBar->SetFillAmount(1);
}

// An index outside modeIcons hides the image instead of failing, which is how a race, passing -1,
// turns the icon off.
void GameplayPlayerPanelEntry::ShowModeIcon(int index) {
    if (!modeImage)
        return;
    const bool shown = index >= 0 && index < static_cast<int>(modeIcons.size());
    modeImage->SetEnabled(shown);
    if (shown)
        modeImage->SetSprite(modeIcons[static_cast<std::size_t>(index)]);
}

// The event also reports other cars, so the row compares the car's ID with its own before it
// touches the bar.
void GameplayPlayerPanelEntry::OnHealthChange(int carID, float fraction) {
    if (destroyed || !MyCar || carID != MyCar->myID || !healthBar)
        return;
    healthBar->SetFillAmount(fraction);
}

// Reads the total from CollectionsManager instead of adding up events, so a repeated call cannot
// make the label drift.
void GameplayPlayerPanelEntry::ShowScore(std::string_view key) {
    if (const auto collections = CollectionsManager::Instance())
        SetText(scoreLabel, Velmoran::TextUtils::NumberFormat(collections->GetEntityCollectionCount(entityID, key)));
    // The row takes its new place with its new score, not a frame after it.
    if (ParentPanel)
        ParentPanel->SortEntries(false, false);
}

// Reacts to collections credited to this row's current car and ignores those of other cars. What
// counts depends on the mode: a score entry refreshes the label and the order, while in the lives
// modes the loss of the last life retires the row.
void GameplayPlayerPanelEntry::OnCarCollected(const std::string& id, CarCollection& collection, int) {
    if (destroyed || !MyCar || collection.carID != MyCar->myID)
        return;
    switch (gameMode) {
    case GameModeType::DeathMatch:
        if (id == "DMScore")
            ShowScore("DMScore");
        // The match is on part of the ID, so several multiplier IDs can pass, and the full ID is
        // handed on. The local player's own car is left out.
        if (killMultiplier && id.find("KillMulti") != std::string::npos && !MyCar->IsLocalPlayersCar)
            killMultiplier->ShowRaw(id);
        break;
    case GameModeType::Score:
        if (id == "Score")
            ShowScore("Score");
        break;
    case GameModeType::Race: break;
    default:
        // The lives are read from the entity and not from the event, so the row shrinks only once
        // none remain.
        if (id == "Lives")
            if (const auto entity = MultiplayerInitVoxel::GetEntity(entityID); entity && entity->livesLeft() <= 0) {
                StartRoutine(Shrink());
                // Sorted last by the live placement from now on.
                entity->SetGameProgress(-1);
                if (healthBar)
                    healthBar->SetFillAmount(0);
            }
        break;
    }
}

// Narrows the row by one step per frame and then shows the dead marker. Without a RectTransform
// the loop is skipped and the marker appears at once.
engine::Routine GameplayPlayerPanelEntry::Shrink() {
    const auto rect = GetComponent<engine::RectTransform>();
    while (rect && rect->Size().x > ShrunkWidth) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                        std::max(rect->Size().x - ShrinkStep, 0.f));
        co_await engine::NextFrame();
    }
    Show(dead, true);
}

// Prepares the strip of car icons. The first call after a reset lays out all slots from the
// current car onward; later calls only move the highlight, which keeps the dark look of cars
// already used.
void GameplayPlayerPanelEntry::CreateSequence(const PlayerEntity& entity) {
    if (const auto monitor = GameplayMonitor::Instance()) {
        // Removing first keeps a single subscription however often the strip is prepared.
        monitor->PlayerEliminated.Remove(this, &GameplayPlayerPanelEntry::OnPlayerEliminated);
        monitor->PlayerEliminated.Add(this, &GameplayPlayerPanelEntry::OnPlayerEliminated);
    }
    // Shows the current total straight away, so a row set up again in mid-match does not wait for
    // the next kill to display it. It also makes the panel sort while it may still be spawning
    // rows.
    if (gameMode == GameModeType::DeathMatch)
        ShowScore("DMScore");
    if (carsInitialized) {
        NextCar(currentCarIndex);
        return;
    }
    int count = 0;
    if (entity.carSequence) {
        const auto& cars = entity.carSequence->Cars;
        // The car list ends at its first empty entry, so a list of two names followed by an empty
        // one gives 2; without an empty entry the whole length counts.
        count = static_cast<int>(std::find(cars.begin(), cars.end(), std::string()) - cars.begin());
    }
    InitCars(currentCarIndex, count);
    carsInitialized = true;
}

// With start 0, count 3 and five slots, slot 0 gets the active colour, slots 1 and 2 turn grey,
// and slots 3 and 4 lose their icon and have their border faded. Slots before start are left as
// they are.
void GameplayPlayerPanelEntry::InitCars(int start, int count) {
    for (int k = std::max(start, 0); k < static_cast<int>(sequence.size()); ++k) {
        SequenceRepresentation& slot = sequence[static_cast<std::size_t>(k)];
        if (k < count) {
            if (slot.vehicleIcon) {
                slot.vehicleIcon->SetEnabled(true);
                slot.vehicleIcon->SetColor(k == start ? carSequenceActiveColor : Grey);
            }
            if (slot.borderIcon)
                slot.borderIcon->SetColor(White);
        } else {
            if (slot.vehicleIcon)
                slot.vehicleIcon->SetEnabled(false);
            if (slot.borderIcon) {
                // Only the alpha is changed, so the border keeps its own hue.
                engine::Color colour = slot.borderIcon->GetColor();
                colour.a = 0.75f;
                slot.borderIcon->SetColor(colour);
            }
        }
    }
}

// Moves the highlight to a car: with index 2, slot 1 is darkened as used and slot 2 lit as active.
// Both positions are checked against the strip's length before use, and a position beyond it is
// logged and left alone, so the old slot may be darkened even when there is no next one.
void GameplayPlayerPanelEntry::NextCar(int index) {
    const int previous = std::max(index - 1, 0);
    const int slots = static_cast<int>(sequence.size());
    if (previous >= slots) {
        engine::LogError("Car index grater than sequence length");
        return;
    }
    if (sequence[previous].borderIcon)
        sequence[previous].borderIcon->SetColor(DarkBorder);
    if (sequence[previous].vehicleIcon)
        sequence[previous].vehicleIcon->SetColor(DarkIcon);
    const int next = previous + 1;
    if (next >= slots) {
        engine::LogError("Car index grater than sequence length. Value: {}", next);
        return;
    }
    // A disabled icon marks a slot for which InitCars found no car, so such a slot is not lit.
    if (sequence[next].vehicleIcon && sequence[next].vehicleIcon->Enabled()) {
        if (sequence[next].borderIcon)
            sequence[next].borderIcon->SetColor(White);
        sequence[next].vehicleIcon->SetColor(carSequenceActiveColor);
    }
}

// Darkens the slot of the car in use when this row's entity is eliminated, since no next car will
// arrive to make NextCar do it. The range check covers strips shorter than the car list.
void GameplayPlayerPanelEntry::OnPlayerEliminated(int eliminated) {
    if (eliminated != entityID || currentCarIndex < 0 || currentCarIndex >= static_cast<int>(sequence.size()))
        return;
    SequenceRepresentation& slot = sequence[static_cast<std::size_t>(currentCarIndex)];
    if (slot.borderIcon)
        slot.borderIcon->SetColor(DarkBorder);
    if (slot.vehicleIcon)
        slot.vehicleIcon->SetColor(DarkIcon);
}

void GameplayPlayerPanelEntry::RaceSetUp(const PlayerEntity& entity) {
    if (raceProgressBar && avatarBackground)
        raceProgressBar->SetColor(avatarBackground->GetColor());
    // Init can run again during a race, and without this stop two routines would fill the same
    // bar.
    if (raceFill)
        StopRoutine(raceFill);
    if (const auto manager = GameManager::Instance()) {
        // The handler is a lambda, so it is removed through its owner. Once the game is finished
        // the bar stays at the last progress it showed.
        manager->GameFinished.RemoveAll(this);
        manager->GameFinished.Add(this, [this] {
            if (raceFill)
                StopRoutine(raceFill);
        });
    }
    raceFill = StartRoutine(FillRace());
    const NetworkPlayer* player =
        entity.networkPlayer && entity.networkPlayer->IsSpawned() ? entity.networkPlayer.Get() : nullptr;
    // Until the network player is spawned its lap count is not read and 0 is passed, which builds
    // no separators; FillRace builds them once the count is available.
    BuildSeparators(player ? player->totalLaps.Get() : 0);
    Show(raceMode, true);
}

// Divides the bar into equal laps with one mark between neighbours: for 4 laps on a width of 200
// the marks stand at 50, 100 and 150. A single lap needs none. Earlier copies are destroyed first,
// so it can be called again with a new count.
void GameplayPlayerPanelEntry::BuildSeparators(int laps) {
    for (const auto& copy : separatorInstances)
        if (copy)
            engine::Destroy(copy);
    separatorInstances.clear();
    // Stored before the early return, so that FillRace does not see a difference and rebuild every
    // frame when there is nothing to draw.
    separatorLaps = laps;
    if (laps < 1 || !seperator || !separatorContainer)
        return;
    const float width = separatorContainer->Size().x;
    for (int i = 1; i < laps; ++i) {
        engine::Placement where;
        where.parent = &separatorContainer->GetTransform();
        engine::SceneObject& copy = engine::Instantiate(*seperator, where);
        if (const auto rect = copy.GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({width / static_cast<float>(laps) * static_cast<float>(i), 0});
        copy.SetActive(true);
        separatorInstances.emplace_back(&copy);
    }
}

// Has no end of its own: it runs until RaceSetUp replaces it or the game finishes. The entity is
// looked up anew each frame, so a frame in which it is missing is merely skipped.
engine::Routine GameplayPlayerPanelEntry::FillRace() {
    while (true) {
        if (const auto entity = MultiplayerInitVoxel::GetEntity(entityID)) {
            if (raceProgressBar)
                raceProgressBar->SetFillAmount(entity->gameProgress());
            // A remote participant's laps may reach this peer after its row was set up.
            const NetworkPlayer* player =
                entity->networkPlayer && entity->networkPlayer->IsSpawned() ? entity->networkPlayer.Get() : nullptr;
            if (player && player->totalLaps != separatorLaps)
                BuildSeparators(player->totalLaps);
        }
        co_await engine::NextFrame();
    }
}

// A flash still running is stopped first, since two routines would write the same background
// colour in turn.
void GameplayPlayerPanelEntry::Highlight(bool advance) {
    if (colourRoutine)
        StopRoutine(colourRoutine);
    colourRoutine = StartRoutine(FlashTowards(advance ? advanceColor : positionLostColor));
}

engine::Routine GameplayPlayerPanelEntry::FlashTowards(engine::Color target) {
    // The curve is sampled before t advances, so the first frame shows its value at 0. The clamped
    // sample mixes the two colours: 0 gives the row's own, 1 the target and 0.5 the midpoint.
    for (float t = 0; t < 1;) {
        const float c = std::clamp(highlightCurve.Evaluate(t), 0.f, 1.f);
        t += engine::Time::Delta();
        if (background)
            background->SetColor(defaultColor + (target - defaultColor) * c);
        co_await engine::NextFrame();
    }
    // The last frame fell short of the curve's end, which brings the row back to its own colour.
    if (background)
        background->SetColor(defaultColor + (target - defaultColor) * std::clamp(highlightCurve.Evaluate(1), 0.f, 1.f));
}

// Besides unsubscribing, this forgets the strip's state, so the next Init lays the cars out again
// through InitCars even if it is called with reset false.
void GameplayPlayerPanelEntry::OnDisable() {
    DetachHandlers();
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.RemoveAll(this);
    currentCarIndex = 0;
    carsInitialized = false;
}

void GameplayPlayerPanelEntry::OnDestroy() {
    if (const auto manager = GameManager::Instance())
        manager->GameFinished.RemoveAll(this);
    DetachHandlers();
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->CarHealthChange.RemoveAll(this);
    MyCar = {};
    ParentPanel = {};
    // The health and collection handlers test this flag first, so a call that still reaches the
    // row after its destruction does nothing.
    destroyed = true;
}

void GameplayPlayerPanelEntry::Describe(engine::TypeBuilder<GameplayPlayerPanelEntry>& type) {
    using E = GameplayPlayerPanelEntry;
    type.Base<engine::Component>();
    type.Field("background", &E::background);
    type.Field("gradient", &E::gradient);
    type.Field("healthBar", &E::healthBar);
    type.Field("placementBackground", &E::placementBackground);
    type.Field("avatarBackground", &E::avatarBackground);
    type.Field("modeImage", &E::modeImage);
    type.Field("death", &E::death);
    type.Field("checkpoint", &E::checkpoint);
    type.Field("lap", &E::lap);
    type.Field("raceProgressBar", &E::raceProgressBar);
    type.Field("collectionsLabel", &E::collectionsLabel);
    type.Field("placement", &E::placement);
    type.Field("scoreLabel", &E::scoreLabel);
    type.Field("dead", &E::dead);
    type.Field("raceMode", &E::raceMode);
    type.Field("seperator", &E::seperator);
    type.Field("disconnected", &E::disconnected);
    type.Field("separatorContainer", &E::separatorContainer);
    type.Field("sequenceAnchor", &E::sequenceAnchor);
    type.Field("modeIcons", &E::modeIcons);
    type.Field("sequence", &E::sequence);
    type.Field("playerGradientColor", &E::playerGradientColor);
    type.Field("defaultGradientColor", &E::defaultGradientColor);
    type.Field("advanceColor", &E::advanceColor);
    type.Field("positionLostColor", &E::positionLostColor);
    type.Field("carSequenceActiveColor", &E::carSequenceActiveColor);
    type.Field("killMultiplier", &GameplayPlayerPanelEntry::killMultiplier);
    type.Field("highlightCurve", &E::highlightCurve);
    type.Field("entityID", &E::entityID);
    type.Command("PlaceText", &E::PlaceText);
    type.Command("ScoreText", &E::ScoreText);
    type.Command("Health", &E::Health);
}

// The panel -------------------------------------------------------------------------------------------------------

void GameplayStatusPanel::OnCreate() {
    // The ranking comes from a Placement on the same object. It may be absent, in which case
    // RowOrder uses the entity registry.
    placement = GetComponent<Placement>();
}

void GameplayStatusPanel::OnDestroy() {
    Remove();
    entries.clear();
    // An emptied ranking also makes RowOrder fall back to the registry, and it releases the shared
    // entities held by the list.
    if (placement)
        placement->sortedEntities.clear();
    placement = {};
}

void GameplayStatusPanel::SetGameMode(GameModeType mode) {
    gameMode = mode;
    InitGameMode();
}

void GameplayStatusPanel::InitGameMode() {
    // This count is the base for both the place numbers and the anchor slots in SortEntries, so it
    // has to be taken before the rows are spawned and sorted.
    players = static_cast<int>(MultiplayerInitVoxel::PlayerEntities.size());
    if (placement) {
        placement->PlaceWasChanged.Remove(this, &GameplayStatusPanel::SortEntries);
        placement->PlaceWasChanged.Add(this, &GameplayStatusPanel::SortEntries);
    }
}

void GameplayStatusPanel::Init() {
    // Init runs at each game start, so the old subscription is removed before the new one is made.
    MultiplayerInitVoxel::OnNewCarAssigned.Remove(this, &GameplayStatusPanel::NewCarAssigned);
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &GameplayStatusPanel::NewCarAssigned);
    SpawnPlayerList();
}

void GameplayStatusPanel::Remove() {
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
}

// Destroys the row objects as well as forgetting them. SpawnPlayerList only empties the list, so
// this has to run first when old rows exist, or they would stay on screen with nothing tracking
// them.
void GameplayStatusPanel::ClearEntries() {
    for (const auto& row : entries)
        if (row)
            engine::Destroy(engine::Ref<engine::SceneObject>(&row->Object()));
    entries.clear();
}

void GameplayStatusPanel::SpawnPlayerList() {
    entries.clear();
    counter = 0;
    if (!rowTemplate)
        return;
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        if (!entity)
            continue;
        engine::Placement where;
        where.parent = &GetTransform();
        engine::SceneObject& copy = engine::Instantiate(*rowTemplate, where);
        const auto row = copy.GetComponent<GameplayPlayerPanelEntry>();
        // A copy of the template without the row component is of no use here, so it is destroyed
        // and not counted.
        if (!row) {
            engine::Destroy(engine::Ref<engine::SceneObject>(&copy));
            continue;
        }
        // The row is listed before it is set up because Init can already trigger a sort through
        // ShowScore, and that sort finds rows in this list. Entities whose rows are not made yet
        // are skipped there.
        entries.push_back(row);
        ++counter;
        const auto car = entity->GetCurrentCar();
        // The car may be null at this point; the row is then identified by the entity's ID and
        // waits for NewCarAssigned.
        AssignRow(*row, car.Get(), entity->EntityID, true);
    }
    SortEntries(false, false);
}

void GameplayStatusPanel::AssignRow(GameplayPlayerPanelEntry& row, const MultiplayerCarControllerVoxel* car, int entity,
                                    bool reset) {
    row.Object().SetActive(true);
    row.GetTransform().SetParent(&GetTransform(), engine::Keep::LocalPose);
    row.GetTransform().SetLocalScale({1, 1, 1});
    // The parent and the ID must be in place before Init, which reads the mode from the one and
    // looks up the entity by the other.
    row.ParentPanel = this;
    row.entityID = car ? car->EntityID() : entity;
    row.Init(reset);
}

void GameplayStatusPanel::NewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel>,
                                         engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    const auto row = GetPanel(entity.EntityID);
    if (!row)
        return;
    // Passing false for reset keeps the car strip, so the row advances to the new car. The sort
    // afterwards replaces the provisional place that Init wrote.
    AssignRow(*row, newCar.Get(), entity.EntityID, false);
    SortEntries(false, false);
}

// Returns null when no row matches, so callers have to test the result.
engine::Ref<GameplayPlayerPanelEntry> GameplayStatusPanel::GetPanel(int entityID) {
    for (const auto& row : entries)
        if (row && row->EntityID() == entityID)
            return row;
    engine::LogInfo("Panel with ID: {} not found returning null", entityID);
    return {};
}

// Returns the entities from last place to first, which is the order SortEntries expects. The list
// is a copy, so removing and moving elements here leaves the ranking and the registry untouched.
std::vector<std::shared_ptr<PlayerEntity>> GameplayStatusPanel::RowOrder() const {
    // Before the first ranking the rows stand in the order of the registry, as that ranking will find them.
    std::vector<std::shared_ptr<PlayerEntity>> order = placement && !placement->sortedEntities.empty()
                                                           ? placement->sortedEntities
                                                           : MultiplayerInitVoxel::PlayerEntities;
    // The loops below and in SortEntries dereference each element without a test.
    std::erase(order, nullptr);
    // Where the rows show scores they stand by the scores that they show, whatever the ranking has yet to see: a
    // score that arrives from another peer moves its row in the same frame. Equal scores keep the ranking's order.
    const std::string_view key = gameMode == GameModeType::DeathMatch ? "DMScore"
                                 : gameMode == GameModeType::Score    ? "Score"
                                                                      : "";
    if (const auto collections = CollectionsManager::Instance(); collections && !key.empty()) {
        std::vector<std::pair<int, std::shared_ptr<PlayerEntity>>> scored;
        scored.reserve(order.size());
        // The score is fetched before the pair is constructed, so moving the entity in the same
        // call does not disturb the read of its ID.
        for (auto& entity : order)
            scored.emplace_back(collections->GetEntityCollectionCount(entity->EntityID, key), std::move(entity));
        // Ascending by score alone: A, B and C with 5, 2 and 5 become B, A, C, which puts C in the
        // lead. An unstable sort could swap equal rows from one frame to the next.
        std::ranges::stable_sort(scored, {}, &std::pair<int, std::shared_ptr<PlayerEntity>>::first);
        order.clear();
        for (auto& [score, entity] : scored)
            order.push_back(std::move(entity));
    }
    return order;
}

// Walks the order from last to first and gives each row its anchor and place. With 4 players, i =
// 0 gets slot 3 and place 4, and i = 3 gets slot 0 and place 1. Only the local player's row
// flashes, and only when highlight is set.
void GameplayStatusPanel::SortEntries(bool highlight, bool advance) {
    const std::vector<std::shared_ptr<PlayerEntity>> order = RowOrder();
    const int slots = static_cast<int>(anchors.size());
    const auto local = MultiplayerInitVoxel::GetLocalEntity();
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        const auto found = std::ranges::find_if(
            entries, [&](const auto& row) { return row && row->EntityID() == order[i]->EntityID; });
        if (found == entries.end())
            continue;
        GameplayPlayerPanelEntry& row = **found;
        // With more players than anchors the trailing rows share the last one: for 6 players and 4
        // anchors, slot 5 becomes 3. The inner max keeps the clamp's upper bound from falling
        // below 0 when there are no anchors.
        const int slot = std::clamp(players - i - 1, 0, std::max(slots - 1, 0));
        // The position is written only when it differs, which matters because this runs every
        // frame and mostly finds the rows already in place.
        if (slot < slots && anchors[slot])
            if (const auto rect = row.GetComponent<engine::RectTransform>();
                rect && !(rect->AnchoredPosition() == anchors[slot]->AnchoredPosition()))
                rect->SetAnchoredPosition(anchors[slot]->AnchoredPosition());
        row.SetPlaceText(players - i);
        if (highlight && local && order[i]->EntityID == local->EntityID)
            row.Highlight(advance);
    }
}

// Sorting every frame catches score changes for which this panel received no event.
void GameplayStatusPanel::OnFrame() {
    if (!entries.empty())
        SortEntries(false, false);
}

bool GameplayStatusPanel::RowsInOrder() const {
    // Slot by slot from the leader down, each row's score as its label shows it is at most the one above it.
    if (gameMode != GameModeType::DeathMatch && gameMode != GameModeType::Score)
        return true;
    std::vector<std::pair<int, long long>> shown; // slot, score
    for (const auto& row : entries) {
        // A row's slot is recovered by comparing its position with the anchors, so a row that
        // stands on none of them is left out of the check.
        const auto rect = row ? row->GetComponent<engine::RectTransform>() : nullptr;
        for (std::size_t slot = 0; rect && slot < anchors.size(); ++slot)
            if (anchors[slot] && anchors[slot]->AnchoredPosition() == rect->AnchoredPosition()) {
                // Keeps the digits alone, so grouping marks do not matter: a label reading 1,250
                // counts as 1250, and one without digits as 0.
                std::string digits;
                std::ranges::copy_if(row->ScoreText(), std::back_inserter(digits),
                                     [](unsigned char c) { return std::isdigit(c) != 0; });
                shown.emplace_back(static_cast<int>(slot), digits.empty() ? 0 : std::stoll(digits));
                break;
            }
    }
    std::ranges::sort(shown);
    // Looks for a neighbouring pair in which the lower row has the larger score. Scores of 300,
    // 200, 200 have none and pass; 300, 100, 200 fail at the last pair.
    return std::ranges::adjacent_find(
               shown, [](const auto& above, const auto& below) { return below.second > above.second; }) == shown.end();
}

// Gives an empty string when the local player has no row.
std::string GameplayStatusPanel::LocalScoreText() const {
    const int local = MultiplayerInitVoxel::GetLocalPlayersEntityID();
    for (const auto& row : entries)
        if (row && row->EntityID() == local)
            return row->ScoreText();
    return {};
}

void GameplayStatusPanel::Describe(engine::TypeBuilder<GameplayStatusPanel>& type) {
    type.Base<engine::Component>();
    type.Field("rowTemplate", &GameplayStatusPanel::rowTemplate);
    type.Field("anchors", &GameplayStatusPanel::anchors);
    type.Field("squaresRect", &GameplayStatusPanel::squaresRect);
    type.Command("Players", &GameplayStatusPanel::Players);
    type.Command("RowsInOrder", &GameplayStatusPanel::RowsInOrder);
    type.Command("LocalScoreText", &GameplayStatusPanel::LocalScoreText);
}

// Whether the rows show -------------------------------------------------------------------------------------------

void HUDModeManager::OnStart() {
    // The match manager may exist already or be created later, so the current one is connected
    // directly and later ones through InstanceInit.
    if (const auto manager = GameManager::Instance())
        OnMatchManager(*manager);
    GameManager::InstanceInit.Add(this, &HUDModeManager::OnMatchManager);
}

void HUDModeManager::OnMatchManager(GameManager& manager) {
    // The manager last subscribed to is remembered so that its handlers can be removed when
    // another takes its place; a repeated report of the same manager also ends with one
    // subscription.
    if (subscribed) {
        subscribed->LevelLoaded.RemoveAll(this);
        subscribed->GameStarted.RemoveAll(this);
    }
    subscribed = &manager;
    manager.LevelLoaded.Add(this, &HUDModeManager::Clear);
    manager.GameStarted.Add(this, &HUDModeManager::SetPanel);
}

void HUDModeManager::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (subscribed) {
        subscribed->LevelLoaded.RemoveAll(this);
        subscribed->GameStarted.RemoveAll(this);
    }
    if (panel)
        panel->Remove();
}

void HUDModeManager::Clear() {
    if (panel)
        panel->ClearEntries();
}

// Rebuilds the list at game start. Old rows are destroyed before the branch, so none remain in an
// objectives game, where the whole object is hidden; a later call for another kind of game shows
// it again.
void HUDModeManager::SetPanel() {
    const auto monitor = GameplayMonitor::Instance();
    const bool objectives = monitor && monitor->ObjectivesBasedGame();
    Clear();
    if (objectives) {
        Object().SetActive(false);
        return;
    }
    Object().SetActive(true);
    if (!panel)
        return;
    // The order matters here: the rows read the mode while Init spawns them, and the sort inside
    // Init needs the player count that InitGameMode takes.
    panel->gameMode = GameRules::GetGameModeType();
    panel->InitGameMode();
    panel->Object().SetActive(true);
    panel->Init();
}

void HUDModeManager::Describe(engine::TypeBuilder<HUDModeManager>& type) {
    type.Base<engine::Component>();
    type.Field("panel", &HUDModeManager::panel);
    type.Command("SetPanel", &HUDModeManager::SetPanel);
}

// Colours ---------------------------------------------------------------------------------------------------------

void MultiplayerColor::OnCreate() {
    // Done before any manager is connected, so GetColor has a queue to draw from even without a
    // match.
    BuildColors();
    GameManager::InstanceInit.Add(this, &MultiplayerColor::OnMatchManager);
    if (const auto manager = GameManager::Instance())
        OnMatchManager(*manager);
}

void MultiplayerColor::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (const auto manager = GameManager::Instance()) {
        manager->GameFinished.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
    }
}

void MultiplayerColor::OnMatchManager(GameManager& manager) {
    // Removing first keeps one subscription each if the same manager is reported more than once,
    // as can happen between InstanceInit and the direct call in OnCreate.
    manager.GameFinished.RemoveAll(this);
    manager.GameRestart.RemoveAll(this);
    manager.GameFinished.Add(this, &MultiplayerColor::BuildColors);
    manager.GameRestart.Add(this, &MultiplayerColor::BuildColors);
}

// Forgets which entity had which colour and refills the queue, so entities asking after a finish
// or a restart are assigned anew. The configured playerColors list is copied and keeps its order.
void MultiplayerColor::BuildColors() {
    colors.clear();
    _colors = {};
    hasQueue = true;
    std::vector<engine::Color> order = playerColors;
    if (shuffleColors) {
        engine::Random random;
        std::vector<std::pair<int, engine::Color>> keyed;
        keyed.reserve(order.size());
        // Shuffles by giving each colour a random key and sorting by the keys. The comparison
        // looks at the key alone, so colours need no ordering, and equal keys leave their colours
        // in the configured order.
        for (const engine::Color& colour : order)
            keyed.emplace_back(static_cast<int>(random.NextBits() >> 1), colour);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        order.clear();
        for (const auto& [key, colour] : keyed)
            order.push_back(colour);
    }
    for (const engine::Color& colour : order)
        _colors.push(colour);
}

// An entity keeps its first answer until the next BuildColors. With three colours queued, the
// first two entities take the first two and later ones get white, which is stored for them in the
// same way.
engine::Color MultiplayerColor::GetColor(int entityID) {
    if (const auto known = colors.find(entityID); known != colors.end())
        return known->second;
    engine::Color colour = White;
    // The last colour stays in the queue: it is never handed out.
    if (hasQueue && _colors.size() >= 2) {
        colour = _colors.front();
        _colors.pop();
    }
    colors[entityID] = colour;
    return colour;
}

void MultiplayerColor::Describe(engine::TypeBuilder<MultiplayerColor>& type) {
    type.Base<engine::Component>();
    type.Field("shuffleColors", &MultiplayerColor::shuffleColors);
    type.Field("playerColors", &MultiplayerColor::playerColors);
}

} // namespace holdvane
