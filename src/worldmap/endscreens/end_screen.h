#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class ChanceForObject;
class EndPrize;
class LootCrate;
enum class GameModeType;

/// The base of the result screens that every match of the match scene ends on. Each screen decides once, at the
/// first match it sees start, whether it takes the match: the challenges screen takes objective games, the battles
/// screen every other. The one that does comes up when the closing camera move has ended, plays its result sequence
/// on the engine host (so that hiding the window pauses it rather than ending it) and then shows the menu buttons.
///
/// In prize version 1 the player holds keys that open a row of padlocked prizes drawn from two consolation crates,
/// and can buy more keys with the hard currency at a price that doubles with each purchase. Version 2, when the
/// feature flag is on and the screen is not forced to version 1, hands out no keys. Keys live on the screen only.
class EndScreen : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    ~EndScreen() override;

    // The match.
    /// On the referee's first start of monitoring; see the class comment.
    virtual void InitializeIfMyGameMode();
    /// The closing move has ended: version 1 asks for the play interstitial first.
    virtual void OnGameFinishedWithAd();
    /// Shows the screen, unless a level sequence goes on with its next level.
    virtual void OnGameFinished();
    virtual void OnGameRestarted();
    void ProcessBackRequest() override;

    // Keys and prizes.
    int Keys() const { return keys; }
    /// Raises `KeysValueChanged`; switches the video button off once keys and opened prizes reach nine.
    void SetKeys(int value);
    /// Bought with `gemCost` of `currencyID`, which then doubles; nothing once keys and opened prizes pass eight.
    void BuyKeys();
    /// A watched end-of-game video: `videoKeysReward` more keys. The multiplier is not used.
    virtual void VideoWatched(float multiplier);
    /// Shakes the keys panel: a prize was tapped without a key.
    void ShakeKey();
    /// Rolls the two consolation crates and deals their items to the prizes in a random order.
    void PreparePrizes(int position);
    int PrizesGrantedCount() const;
    /// A localization key: perfect for 1, otherwise one of the high (from 0.5) or low texts.
    std::string SetCongratsText(float progress);
    virtual void ActivateMenuButtons(bool active);
    /// The reveal is over and no key is left to open a padlock: the focus goes from a padlock, from a purchase or from
    /// nowhere to the first menu button, so that a pad's confirm goes on.
    void FocusMenuWithoutKeys();
    /// Hides the screen with the misc HUD and the background window.
    void HideWithOthers();

    bool PrizesV2() const;
    bool Mute() const;
    bool ScreenActive() const { return screenActive; }
    bool AnimationFinished() const { return animationFinished; }
    bool MenuButtonsActive() const { return activatedMenuButtons; }
    /// A prize reveal is running.
    bool Wait() const { return static_cast<bool>(lastReveal); }
    GameModeType GameMode() const;
    std::string ModeName() const;
    static std::string_view ModeName(GameModeType mode);
    /// The name of a scenery as the player's language writes it: the text of "scenery_" and its id, or the id itself
    /// when the game's texts have none.
    static std::string SceneryName(const std::string& scenery);
    static std::shared_ptr<engine::Sprite> GetCrateClosedVisuals(const std::string& crateID);
    static std::shared_ptr<engine::Sprite> GetCrateOpenVisuals(const std::string& crateID);
    const std::vector<engine::Ref<EndPrize>>& Prizes() const { return prizes; }
    const std::shared_ptr<LootCrate>& PremiumCrate() const { return premiumCrate; }
    int GemCost() const { return gemCost; }

    /// An end screen is about to show for a finished match.
    static inline engine::Event<> EndScreenShow;
    /// The result sequence has done its scoring.
    static inline engine::Event<> EndScreenSequenceCompleted;
    /// 2 s after the last chance-for widget appeared.
    static inline engine::Event<> AnimationCompleted;
    /// On every assignment of the keys, with the new count.
    engine::Event<int> KeysValueChanged;

    std::string CrateType = "NormalCrate";

    engine::Ref<Velmoran::UI::Label> modeLabel, sceneName, level;
    int keysAtStart = 3;
    int videoKeysReward = 1;
    int gemKeysReward = 3;
    int gemCost = 2; ///< the next purchase's price; doubles after each, 2 again at a reset
    std::string currencyID = "Stars";
    engine::Ref<Velmoran::UI::Label> gemLable, coinKeysLabel, videoKeysLabel, keysLabel;
    engine::Ref<engine::Button> gemButton;
    /// The video button; its own effects marked to play automatically and that of its child "Decor" pulse while a
    /// video is ready.
    engine::Ref<engine::Button> videoVariant;
    engine::Ref<Velmoran::Effects::Effect> keysUI;
    engine::Ref<engine::SceneObject> keyVisible, keyEmpty;
    bool ForcedV1 = false;
    engine::Ref<engine::SceneObject> prizePanelV1, prizePanelV2;
    engine::Ref<engine::Transform> prizesAnchor;
    int prizesCount = 6;
    engine::Ref<EndPrize> prizeTemplate;
    std::vector<ChanceForObject> chanceFor;
    /// Easing progress per frame of a chance-for widget's appearance.
    float chanceForDurationScale = 0.008f;
    std::vector<engine::Ref<engine::SceneObject>> menuButtons;
    engine::Ref<Velmoran::Effects::Effect> SpendAllKeysEffect;
    engine::Ref<Velmoran::UI::Label> congratsLabel;
    std::string perfectScore;
    std::vector<std::string> highScoreTexts, lowScoreTexts;
    engine::Ref<Velmoran::UI::Label> crateLabel;
    std::string snd_Shake, snd_NoKey;

    static void Describe(engine::TypeBuilder<EndScreen>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnWillHide() override;
    void OnHidden() override;
    void OnDestroy() override;

    /// The screen's own result sequence.
    virtual engine::Routine GameFinished() = 0;
    virtual void Reset();
    virtual void OnKeysValueChanged(int value);
    virtual void StopRoutines();
    virtual void ContinueRoutines();
    virtual void ResetRoutines();
    /// Whether this kind of screen ends objective games.
    virtual bool EndsObjectiveGames() const { return false; }

    engine::Routine AnimatePrizes();
    engine::Routine AnimateChanceFor();
    /// The chance-for reveal under a second name, kept for screens that show the premium crate's items as bonus
    /// rewards; no screen starts it.
    engine::Routine AnimateBonusRewards() { return AnimateChanceFor(); }
    void AnimationEnded();
    void OnEndScreenSequenceCompleted() { EndScreenSequenceCompleted.Raise(); }
    /// Runs on the engine host; an empty handle without one.
    static engine::Routine RunOnHost(engine::Routine routine);
    static void StopOnHost(const engine::Routine& routine);

    int keys = 0;
    bool canShow = true;
    bool screenActive = false;
    bool animationFinished = false;
    bool isTutorial = false;
    bool activatedMenuButtons = false;
    bool spendAllkeysWasPlayed = false;
    bool paused = false;
    bool animatePrizesRunning = false;
    int localPlayerPosition = 0;
    int players = 0;
    std::vector<engine::Ref<EndPrize>> prizes;
    std::shared_ptr<LootCrate> baseCrate, premiumCrate;
    std::shared_ptr<engine::Sprite> crateClosed;
    engine::Routine gameFinished, animatePrizes, animateChanceFor, lastReveal;

private:
    void OnKeysZero(int value);
    void UnsubscribeMatch();
    void PlayVideoEffects(bool play);
};

} // namespace holdvane
