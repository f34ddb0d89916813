#pragma once

#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
struct Color;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class BattlesEndScreen;
class GameModeResult;

/// One player's row on the battles end screen: place, name, score, the local player's highlight, what the place
/// earns and the badge of the highest kill streak reached.
class PlayerResultEntry : public engine::Component {
public:
    void AssignResult(GameModeResult& result, const std::string& displayResult, BattlesEndScreen& screen);
    void AssignRewards(int placement);
    void Reset();
    /// Shows or hides the row's container in the list.
    void SetRowActive(bool active);

    engine::Ref<engine::Image> avatarBck;
    engine::Ref<Velmoran::UI::Label> placement, score, playerName;
    engine::Ref<engine::SceneObject> highlightResult;
    engine::Ref<engine::SceneObject> chest, keys, coins;
    engine::Ref<Velmoran::UI::Label> chestLabel, keysLabel, coinsLabel;
    engine::Ref<engine::Image> chestImage;
    engine::Ref<engine::SceneObject> killMultiplierObject;
    engine::Ref<engine::Image> killMultiplierIcon;
    /// Sprite ids by streak level, from level 1.
    std::vector<std::string> killMultiplierSprite;

    GameModeResult* Result() const { return playerResult; }

    static void Describe(engine::TypeBuilder<PlayerResultEntry>& type);

private:
    GameModeResult* playerResult = nullptr;
    engine::Ref<BattlesEndScreen> endScreen;
    int players = 0;
};

/// The simpler row of the older result window: name, result text in a colour, and one of three medals.
class EndScreenPlayerListEntry : public engine::Component {
public:
    /// A medal outside 0 to 2 shows none.
    void SetContent(const std::string& name, const std::string& result, int medal, const engine::Color& color);

    engine::Ref<Velmoran::UI::Label> playerName, playerResult;
    std::vector<engine::Ref<engine::SceneObject>> medals;

    static void Describe(engine::TypeBuilder<EndScreenPlayerListEntry>& type);
};

} // namespace holdvane
