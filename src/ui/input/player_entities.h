#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "framework/util/smart_property.h"
#include "ui/input/nintendo_color.h"

#include <array>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace engine {
class AudioMixerGroup;
class EventSystem;
class PlayerInputManager;
} // namespace engine

namespace Velmoran {

class GamepadIconConfig;
struct EntityNpadBinding;

namespace States {
class State;
}

/// A controller in one player slot.
struct SwitchPlayerController {
    int playerID = 0;
    int controllerID = 0;
    EntityNpadBinding* entity = nullptr;
};

/// One player slot and the controllers in it.
struct EntityNpadBinding {
    int playerID = 0;
    std::vector<SwitchPlayerController> controllers;

    /// The slot's colour; white while no colours are known.
    engine::Color Color() const;
};

/// The one persistent object of the local players: their manager, the event system they share, the glyphs of their
/// devices and the mixer group of gameplay sounds. The first one made stays across scene loads; later ones remove
/// themselves.
class PlayerEntities : public engine::Component {
public:
    static engine::Ref<PlayerEntities> Instance() { return instance; }

    /// The shared event system: this object's own, else the input service's.
    engine::Ref<engine::EventSystem> EventSystem() const;
    engine::Ref<engine::PlayerInputManager> Manager() const;
    engine::Color GetColor(int i) const;
    /// Lets the player manager take joins.
    void Activate();
    void StateChanged(States::State* previous, States::State* current);
    void ResolveControllerSupport(bool remap);
    int ShowControllerSupportForMulti(int count, bool remap);
    void ShowControllerSupportForSingle() {}

    static int EntityCount() { return static_cast<int>(playerEntities.size()); }
    static EntityNpadBinding* GetEntity(int playerID);
    static EntityNpadBinding& GetDefaultEntity();
    static void ResetEntities() { playerEntities.clear(); }
    static EntityNpadBinding& GetFirstOrDefaultEntity();
    static void ResetEntitiesToDefault();
    static bool IsMultiplayerGame() { return playerEntities.size() > 1; }

    std::shared_ptr<GamepadIconConfig> IconsConfig;
    /// Where gameplay sound effects play.
    std::shared_ptr<engine::AudioMixerGroup> audioMixer;
    engine::Ref<engine::EventSystem> eventSystem;
    std::array<engine::Color, 4> baseColors{engine::Color{1, 0, 0, 1}, engine::Color{0, 0, 1, 1},
                                            engine::Color{0, 1, 0, 1}, engine::Color{1, 0, 1, 1}};

    /// The slots' colours, which a platform with controller slots supplies.
    static inline std::vector<NintendoColor> Colors;
    static inline bool MarkedInvalid = false;

    static void Describe(engine::TypeBuilder<PlayerEntities>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    /// In play the keys and pads drive, so they reach no control of the HUD: Space, the jump, would otherwise press
    /// the button that a click left selected, and the arrows move to its neighbours.
    void OnFrame() override;

    static inline engine::Ref<PlayerEntities> instance;
    /// A list, so that the controllers' pointers to their slot stay valid as slots come.
    static inline std::list<EntityNpadBinding> playerEntities;
    static inline int lastResolveFrame = -1;
};

/// The trophies the local player holds in each arena.
class LocalPlayerData {
public:
    using Trophies = std::map<int, int>;

    /// The stored "LocalArenaTrophies".
    static SmartProperty<Trophies>& ArenaTrophies();
    static int GetTrophiesForArena(int id);
    /// The sum over all arenas.
    static int Score();
    /// Forgets the bound property, for a process that starts the game again from nothing.
    static void Reset();

private:
    static inline int score = 0;
    static inline std::shared_ptr<SmartProperty<Trophies>> arenaTrophies;
};

/// Mutes and pauses the sound while the game is in the background, paused or behind the settings.
class FocusSoundController : public engine::Component {
public:
    void OnPauseGame() { OnPauseGame(true); }
    void OnPauseGame(bool paused);
    void OnResumeGame() { OnPauseGame(false); }
    void SettingsShown(bool shown);
    bool IsPaused() const { return Paused; }

    bool GAPaused = false;
    bool applicationFocus = true;
    bool applicationPause = false;
    bool settingsShown = false;
    static inline bool Paused = false;

    static void Describe(engine::TypeBuilder<FocusSoundController>& type);

private:
    void OnCreate() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void Apply();
};

} // namespace Velmoran
