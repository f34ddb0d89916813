#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "foundation/util/object_reference.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Font;
class Material;
class Sprite;
class Text;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace Velmoran::UI {
class Window;
}

namespace holdvane::Scoring {
struct LevelScoreData;
}

namespace holdvane {

/// "<label> <color=#ff00ffff>value</color>": a profile line with its value in magenta.
std::string ProfileLine(const std::string& label, const std::string& value);

/// The player's name as the game server knows it; follows a change of name. Empty for a player without a server id.
class DisplayQORVXNickname : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    /// Bound to a button: a random name.
    void ChangeToRandom();

    static void Describe(engine::TypeBuilder<DisplayQORVXNickname>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();
};

/// The player's id on the game server, once it has one; empty before.
class DisplayQORVXPlayerID : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    static void Describe(engine::TypeBuilder<DisplayQORVXPlayerID>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();
};

/// The number of levels the player has played, on the settings screen's profile.
class DisplayGamesPlayed : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    static void Describe(engine::TypeBuilder<DisplayGamesPlayed>& type);

private:
    void OnEnable() override;
};

/// The number of cars the player owns, on the settings screen's profile.
class DisplayCarsOwned : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    static void Describe(engine::TypeBuilder<DisplayCarsOwned>& type);

private:
    void OnEnable() override;
};

/// Tells whoever listens that it was disabled.
class DisableBroadcaster : public engine::Component {
public:
    void RaiseDisabled();

    engine::Event<DisableBroadcaster&> Disabled;

    static void Describe(engine::TypeBuilder<DisableBroadcaster>& type);

private:
    void OnDisable() override { RaiseDisabled(); }
};

/// Shows its object while one of the named windows is the current menu, through its tween when it has one. Plain
/// popups are ignored unless told otherwise.
class ShowElementOnMenu : public engine::Component {
public:
    std::vector<std::string> menuNames;
    engine::Ref<Velmoran::Effects::Effect> effectAnimation;
    bool ignorePopUpMenus = true;

    bool Shown() const { return shown; }

    static void Describe(engine::TypeBuilder<ShowElementOnMenu>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void SetState(bool show);
    bool IsMenu(const Velmoran::UI::Window* window) const;
    void OnWindowWillShow(Velmoran::UI::Window& window);
    void OnWindowWillHide(Velmoran::UI::Window& window);

    bool shown = false;
};

/// Gives its object's renderer the normal material once the element is unlocked: every level of its level group is
/// open, or its store item is bought. Locked, it shows the dimmed material, except on devices of its performance
/// class or slower, which keep what they have.
class ShowElementWithCarrerCompleted : public engine::Component {
public:
    std::string itemID;
    std::string levelGroup;
    std::string vehicle;
    std::shared_ptr<engine::Material> normalMaterial;
    std::shared_ptr<engine::Material> dissabledMaterial;
    Velmoran::DevicePerformanceClass performanceClass = Velmoran::DevicePerformanceClass::Slow;

    /// The level scores read by the last check.
    const std::vector<std::shared_ptr<Scoring::LevelScoreData>>& CurrentModeScoreData() const {
        return currentModeScoreData;
    }
    bool IsUnlocked();

    static void Describe(engine::TypeBuilder<ShowElementWithCarrerCompleted>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void SetState(bool unlocked);
    void Refresh() { SetState(IsUnlocked()); }
    void OnItemPurchased(const std::string& purchased);

    std::vector<std::shared_ptr<Scoring::LevelScoreData>> currentModeScoreData;
};

/// The sprite that stands in for a missing one.
class SpriteDefault {
public:
    static inline std::shared_ptr<engine::Sprite> Default;
};

/// Holds the sprite that images without one are given when a screen is authored.
class WhiteSpaceRemover : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> whiteSpaceReplaceSprite;

    /// Every active image of the loaded scenes without a sprite gets the replacement.
    void ReplaceAllWhiteSpace();

    static void Describe(engine::TypeBuilder<WhiteSpaceRemover>& type);

private:
    void OnCreate() override { whiteSpaceReplaceSprite = SpriteDefault::Default; }
};

/// Caches the glyphs of its fonts when it starts, so that the first screens that use them do not stall.
class PreProcessFont : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Font>> fontsToPreProcess;

    static void Describe(engine::TypeBuilder<PreProcessFont>& type);

private:
    void OnStart() override;
};

/// The text colours of the developer overlays' warning, error and plain lines.
struct DebugTextStyles {
    engine::Color WarningText{1, 235.f / 255, 4.f / 255, 1};
    engine::Color ErrorText{1, 0, 0, 1};
    engine::Color NormalText{1, 1, 1, 1};

    static const DebugTextStyles& Instance() {
        static const DebugTextStyles styles;
        return styles;
    }
};

} // namespace holdvane
