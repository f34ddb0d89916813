#pragma once

#include "async/screens/drawing/drawable_entry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class RectTransform;
class Sprite;
} // namespace engine

namespace QORVX {

/// An avatar on a reel. Never drawn by chance: a draw over avatars alone gives the first.
class AvatarEntry : public IDrawableEntry {
public:
    AvatarEntry(std::shared_ptr<engine::Sprite> sprite, bool isRandom)
        : sprite(std::move(sprite)), isRandom(isRandom) {}
    float ChanceToDraw() const override { return 0; }

    std::shared_ptr<engine::Sprite> sprite;
    bool isRandom = false;
};

/// One view of a reel, showing one entry at a time.
class IDrawingElement : public engine::Component {
public:
    virtual void DisplayValue(const std::shared_ptr<IDrawableEntry>& value) = 0;

    static void Describe(engine::TypeBuilder<IDrawingElement>& type);
};

/// A slot-machine reel for draws such as the daily spin: its views scroll down and wrap round to the top, each
/// showing a random entry as it comes back in, until a result is drawn by the entries' chances; the reel then slows,
/// lets the result come in at the top and stops it on the centre line, gliding or in five shrinking bounces.
///
/// The reel moves on the physics step, so its speed does not depend on the frame rate. Views are placed by their
/// anchored position: y 0 is the centre line, and the first two views start stacked there and just above.
class DrawingAnimation : public engine::Component {
public:
    enum class EasingType { SlowDown = 0, Bounce = 1 };

    static constexpr int BOUNCES_TO_MAKE = 5;
    /// The first overshoot, as a share of the view's height; each later one is smaller.
    static constexpr float FIRST_BOUNCE_FACTOR = 0.1f;

    /// Null keeps the entries there are.
    void SetValue(const std::vector<std::shared_ptr<IDrawableEntry>>* list);
    void SetValue(std::vector<std::shared_ptr<IDrawableEntry>> list);
    /// Takes the views' rectangles once.
    void Initialize();
    virtual void ShowRandomElements();
    virtual void StartDrawing();
    /// Draws the result, tells `entryDrawn`, then stops on it.
    void StopDrawing();
    virtual void StopDrawing(std::shared_ptr<IDrawableEntry> entry);
    /// The weighted draw over the entries' chances; the first entry when the chances fall short.
    std::shared_ptr<IDrawableEntry> DrawFinalElement();
    /// Draws with a given number from 0 to 1.
    std::shared_ptr<IDrawableEntry> DrawFinalElement(float drawn);
    void OnEntryDrawn(const std::shared_ptr<IDrawableEntry>& entry);

    bool Animating() const { return animating; }
    void SetAnimating(bool value) { animating = value; }
    const std::shared_ptr<IDrawableEntry>& DrawnEntry() const { return drawnEntry; }
    int DrawnElementIndex() const { return drawnElementIndex; }
    bool Stopping() const { return stopping; }
    int BouncesMade() const { return bouncesMade; }

    EasingType easingType = EasingType::Bounce;
    std::vector<std::shared_ptr<IDrawableEntry>> entries;
    std::vector<engine::Ref<IDrawingElement>> elements;
    std::vector<engine::Ref<engine::RectTransform>> elementRects;
    float animationSpeed = 30;       ///< canvas units per physics step
    float animationEasingFactor = 1; ///< speed multiplier while slowing down

    engine::Event<const std::shared_ptr<IDrawableEntry>&> entryDrawn;

    static void Describe(engine::TypeBuilder<DrawingAnimation>& type);

protected:
    void OnStep() override;
    virtual void StopAnimation();

private:
    void ShowRandomEntry(std::size_t view);
    void Stack();
    void MoveAll(float dy);
    float Height(std::size_t view) const;
    float Y(std::size_t view) const;
    void Place(std::size_t view, float y);

    bool canStop = false;
    bool stopping = false;
    bool animating = false;
    int bouncesMade = 0;
    bool initialized = false;
    std::shared_ptr<IDrawableEntry> drawnEntry;
    int drawnElementIndex = 0;
    std::optional<int> lastFakedDrawnElementIndex;
    bool randomElementsShown = false;
};

void Describe(engine::TypeBuilder<DrawingAnimation::EasingType>& type);

} // namespace QORVX
