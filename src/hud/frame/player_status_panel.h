#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/scene/component.h"

#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CarCollection;
class GameManager;
class GameplayStatusPanel;
class MultiplayerCarControllerVoxel;
class NetworkPlayer;
class Placement;
class PlayerEntity;
class PlayerEntryKillMultiplier;
enum class GameModeType;

/// One slot of a row's car strip.
struct SequenceRepresentation {
    engine::Ref<engine::SceneObject> gameObject;
    engine::Ref<engine::Image> vehicleIcon, borderIcon;

    static void Describe(engine::TypeBuilder<SequenceRepresentation>& type);
};

/// One participant's row: colour, place, score or lives, health and the strip of its car sequence, or in a race its
/// progress with lap separators. The local player's row flashes when its place changes.
class GameplayPlayerPanelEntry : public engine::Component {
public:
    /// Sets the row up for the participant of `entityID` and its current car; `reset` starts the strip afresh.
    virtual void Init(bool reset);
    /// Flashes towards `advanceColor` on a better place, `positionLostColor` on a worse one, over one second.
    void Highlight(bool advance);
    void SetAvatarBackgroundColor(engine::Color colour);
    void SetPlaceText(int place);
    /// Moves the strip on to the car at `index` of the sequence: the one before goes dark.
    void NextCar(int index);

    int EntityID() const { return entityID; }
    /// The texts the row has set, whether or not the label has drawn them yet.
    const std::string& PlaceText() const;
    const std::string& ScoreText() const;
    float Health() const;

    engine::Ref<engine::Image> background, gradient, healthBar, placementBackground, avatarBackground, modeImage, death,
        checkpoint, lap, raceProgressBar;
    engine::Ref<Velmoran::UI::Label> collectionsLabel, placement, scoreLabel;
    engine::Ref<engine::SceneObject> dead, raceMode, seperator, disconnected;
    engine::Ref<engine::RectTransform> separatorContainer;
    engine::Ref<engine::Transform> sequenceAnchor;
    /// Index 1 the score icon, 2 the deathmatch icon.
    std::vector<std::shared_ptr<engine::Sprite>> modeIcons;
    std::vector<SequenceRepresentation> sequence;
    engine::Color playerGradientColor = engine::Color::white, defaultGradientColor{1, 1, 1, 0.4f};
    engine::Color advanceColor{0.3f, 0.85f, 0.3f, 1}, positionLostColor{0.9f, 0.25f, 0.2f, 1};
    engine::Color carSequenceActiveColor{0, 0, 1, 1};
    /// The flash over its one second; it should end at 0.
    engine::Curve highlightCurve;

    /// The small streak banner shown for other players' kill streaks.
    engine::Ref<PlayerEntryKillMultiplier> killMultiplier;
    engine::Ref<GameplayStatusPanel> ParentPanel;
    engine::Ref<MultiplayerCarControllerVoxel> MyCar;
    int entityID = -1;

    static void Describe(engine::TypeBuilder<GameplayPlayerPanelEntry>& type);

private:
    void OnDisable() override;
    void OnDestroy() override;
    void DetachHandlers();
    /// Marks the row of a player who has left the match.
    void Disconnected();
    void OnCarCollected(const std::string& id, CarCollection& collection, int amount);
    void OnHealthChange(int carID, float fraction);
    void OnPlayerEliminated(int eliminated);
    void ShowScore(std::string_view key);
    void CreateSequence(const PlayerEntity& entity);
    void InitCars(int start, int count);
    void RaceSetUp(const PlayerEntity& entity);
    void ShowModeIcon(int index);
    engine::Routine Shrink();
    engine::Routine FlashTowards(engine::Color target);
    engine::Routine FillRace();
    /// Lap separators for a race of `laps` laps, in place of those shown before.
    void BuildSeparators(int laps);

    GameModeType gameMode{};
    engine::Color defaultColor = engine::Color::white;
    int currentCarIndex = 0;
    bool carsInitialized = false;
    /// The networked player whose leaving this row listens for.
    engine::Ref<NetworkPlayer> watchedPlayer;
    bool destroyed = false;
    std::vector<engine::Ref<engine::SceneObject>> separatorInstances;
    int separatorLaps = 0; ///< the laps that the separators shown stand for
    engine::Routine raceFill, colourRoutine;
};

/// The player rows, ordered by the live placement on the same object: slot k of `anchors` holds the row of place
/// k + 1. Where the rows show scores, they are put in the order of those scores at every frame, equal ones in the
/// placement's order, so that the list never stands out of order while the ranking catches up. The rows are made
/// afresh for each match.
class GameplayStatusPanel : public engine::Component {
public:
    void SetGameMode(GameModeType mode);
    void InitGameMode();
    /// Subscribes to new cars and makes the rows.
    virtual void Init();
    virtual void Remove();
    virtual void SpawnPlayerList();
    /// Puts each row on the slot of its place; `highlight` flashes the local row. Runs at every frame too.
    void SortEntries(bool highlight, bool advance);
    /// Whether, from the first slot down, no row's label shows a higher score than the row above it.
    bool RowsInOrder() const;
    /// The score that the local player's own row shows, or nothing while it has none.
    std::string LocalScoreText() const;
    /// Null, logged, when no row has that id.
    engine::Ref<GameplayPlayerPanelEntry> GetPanel(int entityID);

    GameModeType GameMode() const { return gameMode; }
    int Players() const { return players; }
    const std::vector<engine::Ref<GameplayPlayerPanelEntry>>& Entries() const { return entries; }
    void ClearEntries();

    /// The template of one row.
    engine::Ref<engine::SceneObject> rowTemplate;
    std::vector<engine::Ref<engine::RectTransform>> anchors;
    engine::Ref<engine::RectTransform> squaresRect;

    /// Rows made since the last `SpawnPlayerList`.
    static inline int counter = 1;

    static void Describe(engine::TypeBuilder<GameplayStatusPanel>& type);

private:
    friend class HUDModeManager;
    void OnCreate() override;
    void OnDestroy() override;
    void NewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                        engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void AssignRow(GameplayPlayerPanelEntry& row, const MultiplayerCarControllerVoxel* car, int entity, bool reset);
    void OnFrame() override;
    /// The participants from the last place to the leader.
    std::vector<std::shared_ptr<PlayerEntity>> RowOrder() const;

    std::vector<engine::Ref<GameplayPlayerPanelEntry>> entries;
    GameModeType gameMode{};
    engine::Ref<Placement> placement;
    int players = 0;
};

/// Decides whether the player rows show in a match, and starts them when it starts; objective matches have none.
class HUDModeManager : public engine::Component {
public:
    void SetPanel();
    void Init() { SetPanel(); }
    void Clear();

    engine::Ref<GameplayStatusPanel> panel;

    static void Describe(engine::TypeBuilder<HUDModeManager>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnMatchManager(GameManager& manager);

    engine::Ref<GameManager> subscribed;
};

/// The participants' colours: each participant takes the next colour of `playerColors` once, while more than one is
/// left, and white after that. The colours are dealt again after each match.
class MultiplayerColor : public engine::Component {
public:
    static engine::Color GetColor(int entityID);

    bool shuffleColors = false;
    std::vector<engine::Color> playerColors;

    static void Describe(engine::TypeBuilder<MultiplayerColor>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnMatchManager(GameManager& manager);
    void BuildColors();

    static inline std::queue<engine::Color> _colors;
    static inline std::map<int, engine::Color> colors;
    static inline bool hasQueue = false;
};

} // namespace holdvane
