#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stack>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class GameplayText;

/// The pooled, animated texts that pop up over a match: damage dealt and taken, healing, collected coins summed into
/// one growing number, and the running stunt and drift scores. Its operations are static so that anything can show
/// a text without holding the manager.
class GameplayTextManager : public engine::Component {
public:
    /// A text's kind; the value indexes `templates`.
    enum class Type : std::int32_t {
        DefaultText = 0,
        DefaultTextIcon = 1,
        CoinCollectedText = 2,
        DamageTakenText = 3,
        PowerUpText = 4,
        DamageDealerText = 5,
        MultiplierEffectText = 6,
        LivesTaken = 7,
        KillingBlow = 8,
        Healing = 9,
        Stunt = 10,
        Drift = 11,
        LivesAquired = 12,
        PowerUpTextLeftTop = 13,
        PowerUpTextLeftBottom = 14,
        PowerUpTextRightTop = 15,
        PowerUpTextRightBottom = 16,
    };
    static constexpr int TypeCount = 17;

    using Customize = std::function<void(GameplayText&)>;

    /// Shows one damage-taken, healing or damage-dealt text at `position` (HUD canvas units); other types show
    /// nothing. `customize` runs on the text before its first step.
    static void Showtext(const std::string& text, Type type, engine::Vector2 position, Customize customize = {});
    /// Adds `value` to the type's running sum: hits within 0.05 s of the first become one text at its position,
    /// and after a text the sum of the next 0.6 s follows at the same place.
    static void Showtext(int value, Type type, engine::Vector2 position, Customize customize = {});
    /// Shows the coin text, or grows the one on screen by `value`.
    static void ShowScoreText(int value, engine::Vector2 position, Customize customize = {});
    static void ShowStuntScoreText(int score, engine::Vector2 position, Customize customize = {});
    static void ShowDriftScoreText(int score, engine::Vector2 position, Customize customize = {});
    /// A power-up's floating text: the match shows none, so this does nothing.
    static void ShowtextPowerUp(const std::string& /*text*/, Type /*type*/, engine::Vector2 /*position*/,
                                float /*timeActive*/, engine::Vector2 /*relativeEndPos*/,
                                Customize /*customize*/ = {}) {}
    static void SetDamageDealtActive(bool value) { damageDealtActive = value; }
    /// Texts on screen; 0 without a manager.
    static int ActiveTextsCount();
    /// Takes a text back into its pool.
    void Dispose(GameplayText& text);

    static engine::Ref<GameplayTextManager> Instance() { return instance; }
    const std::vector<engine::Ref<GameplayText>>& ActiveTexts() const { return activeTexts; }
    static int CurrentDriftScore() { return driftScoreCurrent; }
    static int CurrentStuntScore() { return scoreCurrent; }
    /// The frame time of the frame being drawn.
    static float DeltaTime() { return deltaTime; }

    /// One template per type, in the order of `Type`.
    std::vector<engine::Ref<engine::SceneObject>> templates;
    engine::Ref<engine::Transform> unusedContainer;

    static inline bool damageDealtActive = true;

    static void Describe(engine::TypeBuilder<GameplayTextManager>& type);

private:
    /// The running sum of one type.
    struct CumulativeText {
        float fireDelay = 0; ///< s
        int value = 0;
        engine::Vector2 position{0};
        std::function<void()> onFire;
    };

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    engine::Ref<GameplayText> GetTextObject(Type type);
    engine::Ref<GameplayText> MakeText(Type type, engine::Transform& parent);
    void CheckFireTime(CumulativeText& buffer);
    static engine::Ref<GameplayText> ShowSingle(engine::Ref<GameplayText>& slot, Type type, int score,
                                                engine::Vector2 position);

    static inline engine::Ref<GameplayTextManager> instance;
    std::map<Type, std::stack<engine::Ref<GameplayText>>> spawns;
    std::map<Type, CumulativeText> cumulativeTexts;
    std::vector<engine::Ref<GameplayText>> activeTexts;

    static inline float deltaTime = 0;
    static inline engine::Ref<GameplayText> scoreText, stuntScoreText, driftScoreText;
    static inline int score = 0, scoreCurrent = 0, driftScoreCurrent = 0;
};

/// One floating text: a label, a second label and an icon, animated through stages that each move, scale, turn and
/// fade it along curves over a duration.
class GameplayText : public engine::Component {
public:
    /// One step of the animation; times of the curves run 0..1 over `duration`.
    struct AnimationStage {
        float duration = 0; ///< s
        bool useAbsolutePosition = false;
        engine::Vector2 relativeEndPosition{0}; ///< HUD canvas units, reached by the position curves at 1
        engine::Vector2 randomizedOffsetRange{0};
        engine::Curve posX_Multiplier = engine::Curve::Linear(0, 0, 1, 1);
        engine::Curve posY_Multiplier = engine::Curve::Linear(0, 0, 1, 1);
        engine::Curve rotation = engine::Curve::Constant(0, 1, 0); ///< half turns
        engine::Curve scaleX = engine::Curve::Constant(0, 1, 1);
        engine::Curve scaleY = engine::Curve::Constant(0, 1, 1);
        engine::Curve alpha = engine::Curve::Constant(0, 1, 1);

        static void Describe(engine::TypeBuilder<AnimationStage>& type);
    };

    /// Starts the animation from the first stage at `startPos`.
    void AssignStages();
    /// One step of game time.
    virtual void Animate();
    /// One step of a fixed 1/60 s, for screens that animate while the game is paused.
    void AnimateIgnoreTimeScale();

    engine::Color Color() const;
    void SetColor(engine::Color colour);
    std::string Text() const;
    void SetText(std::string text);
    void SetAdditionalText(std::string text);
    engine::Ref<Velmoran::UI::Label> Label() const;
    engine::Ref<Velmoran::UI::Label> AdditionalLabel() const;
    float Time() const { return time; }
    void SetTime(float value);
    float StartScaleFactor() const { return startScaleFactor; }

    /// Raised when the text ends.
    engine::Event<> OnFinished;

    GameplayTextManager::Type type = GameplayTextManager::Type::DefaultText;
    bool randomAnimation = false;
    int spawnsNumber = 10; ///< made when the manager starts
    engine::Ref<engine::Image> icon;
    float scaleFactor = 1;
    std::vector<AnimationStage> stages;
    engine::Ref<Velmoran::UI::Label> label, additionalLabel;
    engine::Vector2 startPos{0};

    static void Describe(engine::TypeBuilder<GameplayText>& type);

private:
    friend class GameplayTextManager;
    void OnCreate() override;
    void OnStart() override;
    void Step(float delta, bool unscaled);
    void NextStage();
    void ResetAndDispose();
    const AnimationStage* Current() const;
    void SetPosition(engine::Vector2 at);
    engine::Vector2 Position() const;

    engine::Ref<engine::CanvasGroup> canvasGroup;
    float startScaleFactor = 1;
    int stage = 0;
    int random = -1;
    /// The stage being played: the stage in order, or the one drawn at a random text's first showing.
    int animStage = 0;
    float time = 0;
    float curTimeActive = 0;
    engine::Vector2 randomizedOffset{0};
    engine::Color defaultColor = engine::Color::white;
};

void Describe(engine::TypeBuilder<GameplayTextManager::Type>& type);

} // namespace holdvane
