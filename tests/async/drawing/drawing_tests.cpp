/*
 * Runs a reel of recording views, a revealing mask and a flying picture on a real canvas, frame by
 * frame, and checks where things stand and what was shown. The fixture builds the canvas and fixes
 * the random seed; its helpers add boxes and reels under that canvas. Each recording view writes
 * to its own list and to one list shared by the fixture, so a test can check a single view or the
 * order of picks across the whole reel. A test that builds a second reel has to clear the shared
 * lists first, because the helper appends to them.
 */
#include "async/async_types.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/drawing/drawing_animation.h"
#include "async/screens/drawing/small_animators.h"
#include "async/screens/profile/social_widgets.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <cmath>

namespace QORVX {
namespace {

/// A reel view that remembers what it was given.
class RecordingView : public IDrawingElement {
public:
    void DisplayValue(const std::shared_ptr<IDrawableEntry>& value) override {
        shown.push_back(value);
        (*allShown).push_back(value);
    }
    // In order of arrival, so back() is what the view shows now.
    std::vector<std::shared_ptr<IDrawableEntry>> shown;
    // The fixture's common list. DisplayValue dereferences it without a check, so it must be set
    // before the first value arrives.
    std::vector<std::shared_ptr<IDrawableEntry>>* allShown = nullptr;
};

// An entry with nothing but a fixed chance. Tests tell entries apart by pointer, so equal chances
// do no harm.
class Chance : public IDrawableEntry {
public:
    explicit Chance(float chance) : chance(chance) {}
    float ChanceToDraw() const override { return chance; }
    float chance;
};

class DrawingTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterAsyncTypes();
        EngineTest::SetUp();
        engine::SceneObject& object = engine::SceneObject::Create("Canvas");
        object.AddComponent<engine::RectTransform>().SetSizeDelta({1280, 720});
        canvas = &object.AddComponent<engine::Canvas>();
        // A fixed seed makes the reel's random picks the same on each run.
        engine::Random::Shared().SetSeed(7);
    }

    // Returns the rect rather than the object; callers go through Object() to add the component
    // under test, which then finds a sized rect already in place.
    engine::RectTransform& Box(std::string name, engine::Vector2 size) {
        engine::SceneObject& object = engine::SceneObject::Create(std::move(name), canvas->GetTransform());
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.SetSizeDelta(size);
        return rect;
    }

    /// A reel of three views 200 high over `count` entries of equal chance.
    DrawingAnimation& Reel(int count) {
        auto& reel = Box("Reel", {300, 200}).Object().AddComponent<DrawingAnimation>();
        for (int i = 0; i < 3; ++i) {
            auto& view = Box("View" + std::to_string(i), {300, 200}).Object().AddComponent<RecordingView>();
            // Set before the reel gets its entries, since showing a value writes through this
            // pointer.
            view.allShown = &allShown;
            views.push_back(&view);
            reel.elements.emplace_back(&view);
        }
        std::vector<std::shared_ptr<IDrawableEntry>> entries;
        // With count 4 each entry gets 0.25, so the chances sum to 1 and a weighted draw can reach
        // its number. A count of 0 skips the loop and so the division.
        for (int i = 0; i < count; ++i)
            entries.push_back(std::make_shared<Chance>(1.f / static_cast<float>(count)));
        reel.SetValue(entries);
        return reel;
    }

    // Height of a view relative to the centre line: 0 is on it, positive is above.
    float Y(const DrawingAnimation& reel, int view) const { return reel.elementRects[view]->AnchoredPosition().y; }

    engine::Canvas* canvas = nullptr;
    std::vector<RecordingView*> views;
    std::vector<std::shared_ptr<IDrawableEntry>> allShown;
};

TEST_F(DrawingTest, TheWeightedDrawTakesTheFirstEntryWhoseRunningSumReachesTheNumber) {
    DrawingAnimation& reel = Box("Reel", {10, 10}).Object().AddComponent<DrawingAnimation>();
    // The running sums are 0.2, 0.5 and 1.0. A number equal to a sum still belongs to that entry,
    // so 0.2 gives a and 0.2001 already gives b.
    const auto a = std::make_shared<Chance>(0.2f), b = std::make_shared<Chance>(0.3f),
               c = std::make_shared<Chance>(0.5f);
    reel.SetValue({a, b, c});
    EXPECT_EQ(reel.DrawFinalElement(0.2f), a);
    EXPECT_EQ(reel.DrawFinalElement(0.2001f), b);
    EXPECT_EQ(reel.DrawFinalElement(1.0f), c);

    reel.SetValue(nullptr);
    EXPECT_EQ(reel.entries.size(), 3u) << "no list keeps the entries";

    // Chances that fall short of the number give the first entry, and say so.
    reel.entries = {std::make_shared<Chance>(0.4f), std::make_shared<Chance>(0.5f)};
    // The sums end at 0.9, below 0.95, so no entry is reached and the fallback answers.
    EXPECT_EQ(reel.DrawFinalElement(0.95f), reel.entries[0]);
    // Avatars are never drawn by chance.
    reel.entries = {std::make_shared<AvatarEntry>(nullptr, false), std::make_shared<AvatarEntry>(nullptr, true)};
    EXPECT_EQ(reel.DrawFinalElement(0.01f), reel.entries[0]);
    const auto errors = log.Take(engine::LogLevel::Error);
    // One error for each of the two fallback draws; the three draws that found their entry logged
    // none.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors, testing::Each(testing::HasSubstr("Sum of entries probabilities less than 1")));
}

TEST_F(DrawingTest, TheSpinningReelNeverShowsOneEntryTwiceInARow) {
    for (const int count : {2, 5}) {
        // Reel() appends its views, and picks of the previous reel would count towards the minimum
        // below.
        views.clear();
        allShown.clear();
        DrawingAnimation& reel = Reel(count);
        reel.StartDrawing();
        RunSeconds(3);
        // Makes sure the loop below has enough neighbouring picks to compare.
        ASSERT_GT(allShown.size(), 20u);
        for (std::size_t i = 1; i < allShown.size(); ++i)
            ASSERT_NE(allShown[i], allShown[i - 1]) << "pick " << i << " of " << count;
        // The reel stays in the scene and its views share allShown, so if it went on spinning its
        // picks would mix with the next reel's.
        reel.SetAnimating(false);
    }
    views.clear();
    allShown.clear();
    DrawingAnimation& single = Reel(1);
    single.StartDrawing();
    RunSeconds(1);
    // With a single entry a repeat can't be avoided, so the reel has to show it again and again.
    EXPECT_THAT(allShown, testing::Each(single.entries[0]));
}

TEST_F(DrawingTest, ABouncingStopCrossesTheCentreLineFiveTimesWithShrinkingOvershootAndRestsOnIt) {
    DrawingAnimation& reel = Reel(4);
    reel.StartDrawing();
    EXPECT_EQ(Y(reel, 0), 0);
    EXPECT_EQ(Y(reel, 1), 200);
    RunSeconds(1);
    reel.StopDrawing(reel.entries[2]);

    std::vector<float> path;
    // The frame limit turns a reel that does not come to rest into a failed assertion instead of
    // an endless loop.
    for (int frame = 0; frame < 600 && reel.Animating(); ++frame) {
        RunFrames(1);
        if (reel.Stopping())
            path.push_back(Y(reel, reel.DrawnElementIndex()));
    }
    ASSERT_FALSE(reel.Animating());
    const int drawn = reel.DrawnElementIndex();
    EXPECT_EQ(Y(reel, drawn), 0);
    EXPECT_EQ(views[drawn]->shown.back(), reel.entries[2]);

    // The legs between crossings of the centre line, each with its furthest point.
    std::vector<float> legs;
    for (const float y : path) {
        // Zero carries a positive sign, so a 0 after the last negative leg would open a seventh
        // leg.
        if (y == 0)
            continue;
        // A change of sign opens a new leg; within a leg only the furthest point is kept. Heights
        // 8, 3, -12, -21, -6, 4 would give the legs 8, -21, 4.
        if (legs.empty() || std::signbit(y) != std::signbit(legs.back()))
            legs.push_back(y);
        else if (std::abs(y) > std::abs(legs.back()))
            legs.back() = y;
    }
    ASSERT_EQ(legs.size(), 6u) << "in from above, then five overshoots";
    EXPECT_GT(legs[0], 0);
    // The overshoots shrink as 20/1, 20/2, 20/3, 20/4 and 20/5, starting below the line.
    const std::vector<float> reach{-20, 10, -20.f / 3, 5, -4};
    for (std::size_t i = 1; i < legs.size(); ++i) {
        // legs[0] is the approach, hence i - 1. The reel moves in steps, so it may pass the
        // turning point by less than one step: the third overshoot lies between 6.67 and 6.67 +
        // animationSpeed.
        EXPECT_GE(std::abs(legs[i]), std::abs(reach[i - 1])) << "leg " << i;
        EXPECT_LT(std::abs(legs[i]), std::abs(reach[i - 1]) + reel.animationSpeed) << "leg " << i;
    }
}

TEST_F(DrawingTest, AGlidingStopEndsOnTheCentreLineWithoutBouncing) {
    DrawingAnimation& reel = Reel(4);
    reel.easingType = DrawingAnimation::EasingType::SlowDown;
    reel.StartDrawing();
    RunSeconds(1);
    // No entry is given, so the reel draws its own, which DrawnEntry() reports afterwards.
    reel.StopDrawing();
    // Starts on the line, so a glide that stays above it leaves 0.
    float lowest = 0;
    for (int frame = 0; frame < 600 && reel.Animating(); ++frame) {
        RunFrames(1);
        if (reel.Stopping())
            lowest = std::min(lowest, Y(reel, reel.DrawnElementIndex()));
    }
    EXPECT_FALSE(reel.Animating());
    EXPECT_GT(lowest, -reel.animationSpeed) << "at most the last step passes the line";
    EXPECT_EQ(Y(reel, reel.DrawnElementIndex()), 0);
    EXPECT_EQ(views[reel.DrawnElementIndex()]->shown.back(), reel.DrawnEntry());
}

TEST_F(DrawingTest, AResultGivenToAStillReelShowsAtOnceOnTheViewNextToWrap) {
    DrawingAnimation& reel = Reel(3);
    reel.ShowRandomElements();
    // No frame runs between this call and the checks, so the result must be on the view when the
    // call returns.
    reel.StopDrawing(reel.entries[1]);
    EXPECT_EQ(reel.DrawnElementIndex(), 2) << "view 1 stands above the line, so view 2 wraps next";
    EXPECT_EQ(views[2]->shown.back(), reel.entries[1]);
}

TEST_F(DrawingTest, TheAvatarPanelShowsAnAvatarsPicture) {
    auto& panel = Box("Avatar", {100, 100}).Object().AddComponent<AvatarPanel>();
    panel.avatarImage = &panel.Object().AddComponent<engine::Image>();
    const auto sprite = std::make_shared<engine::Sprite>();
    panel.DisplayValue(std::make_shared<AvatarEntry>(sprite, false));
    EXPECT_EQ(panel.avatarImage->Sprite(), sprite);
    // An entry that is not an avatar leaves the last picture in place instead of clearing it.
    panel.DisplayValue(std::make_shared<DailySpinRewardEntry>(nullptr));
    EXPECT_EQ(panel.avatarImage->Sprite(), sprite);
}

TEST_F(DrawingTest, AMaskRevealsItsPanelInHalfASecondOnlyWhenItIsNotFullyShown) {
    auto& rect = Box("Panel", {300, 240});
    rect.Object().AddComponent<engine::Image>();
    auto& mask = rect.Object().AddComponent<engine::Mask>();
    auto& reveal = rect.Object().AddComponent<AnimatedMask>();
    // By the end of this frame the mask knows the panel's full height, which Hide then shrinks to
    // 0 and Show grows back to.
    RunFrames(1);
    EXPECT_EQ(reveal.height, 240);

    // The panel is already at full height, so there is nothing to animate and the mask is simply
    // off.
    reveal.Show();
    EXPECT_FALSE(reveal.Revealing());
    EXPECT_FALSE(mask.Enabled());

    reveal.Hide();
    EXPECT_EQ(rect.Size().y, 0);
    EXPECT_TRUE(mask.Enabled());
    reveal.Show();
    EXPECT_TRUE(reveal.Revealing());
    // Half of the half second gives half of 240. The height grows by 480 a second, so the
    // tolerance of 10 is worth about 0.02 seconds.
    RunSeconds(0.25f);
    EXPECT_NEAR(rect.Size().y, 120, 10);
    EXPECT_TRUE(mask.Enabled());
    RunSeconds(0.3f);
    EXPECT_FALSE(reveal.Revealing());
    EXPECT_EQ(rect.Size().y, 240);
    EXPECT_FALSE(mask.Enabled());
}

TEST_F(DrawingTest, AFlyingPictureEndsAtTheFinishFadedOutAndThenGoes) {
    auto& start = Box("Start", {40, 40});
    start.SetAnchoredPosition({-300, -200});
    auto& finish = Box("Finish", {80, 80});
    finish.SetAnchoredPosition({400, 250});
    auto& coin = Box("Coin", {40, 40});
    auto& picture = coin.Object().AddComponent<engine::Image>();
    // The animator sits on an object of its own, so the coin and its picture outlive the flight
    // and can still be checked.
    auto& flyer = engine::SceneObject::Create("Flight").AddComponent<CashAnimator>();
    flyer.targetRect = &coin;
    flyer.image = &picture;
    flyer.animateSize = true;
    // Turns false once the object is destroyed; after that the flyer reference must not be used.
    const engine::Ref<engine::SceneObject> flight(&flyer.Object());
    RunFrames(1);
    flyer.Init(start, finish, 1);
    EXPECT_NEAR(coin.GetTransform().Position().x, start.GetTransform().Position().x, 1e-3);
    EXPECT_NEAR(picture.GetColor().a, 0, 1e-6);

    RunSeconds(0.5f);
    EXPECT_GT(picture.GetColor().a, 0.9f) << "fully seen half way";
    int frames = 0;
    // Ends when the flight removes itself; the limit keeps a flight that stays from hanging the
    // test.
    while (flight && frames < 120) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(flight);
    EXPECT_NEAR(coin.GetTransform().Position().x, finish.GetTransform().Position().x, 0.5f);
    EXPECT_NEAR(coin.GetTransform().Position().y, finish.GetTransform().Position().y, 0.5f);
    // With animateSize on, the coin grows from 40 to the finish's 80.
    EXPECT_NEAR(coin.Size().x, 80, 0.5f);
    EXPECT_NEAR(picture.GetColor().a, 0, 0.01f);
}

} // namespace
} // namespace QORVX
