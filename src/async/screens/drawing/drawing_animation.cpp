/*
 * Draws a weighted random entry and presents it on a vertical reel of views. StartDrawing sets the
 * reel going, and each OnStep moves the views down and wraps those that left the bottom back to
 * the top with a random entry. StopDrawing stores the result in drawnEntry; the reel then slows,
 * the next view to wrap brings the result in, and canStop hands the following steps to
 * StopAnimation. Positions are read back from the rectangles, so elementRects must match elements
 * index for index.
 */
#include "async/screens/drawing/drawing_animation.h"

#include "engine/canvas/rect_transform.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"

namespace QORVX {

void IDrawingElement::Describe(engine::TypeBuilder<IDrawingElement>& type) {
    type.Name("QORVX.IDrawingElement");
    type.Base<engine::Component>();
}

void DrawingAnimation::SetValue(const std::vector<std::shared_ptr<IDrawableEntry>>* list) {
    // A null list leaves the present entries alone.
    if (list)
        SetValue(*list);
}

void DrawingAnimation::SetValue(std::vector<std::shared_ptr<IDrawableEntry>> list) {
    entries = std::move(list);
    Initialize();
}

void DrawingAnimation::Initialize() {
    // The rectangles are collected once, so views added to elements afterwards are not picked up.
    if (initialized)
        return;
    initialized = true;
    elementRects.clear();
    // A missing element still gets an empty slot, which keeps the indexes of both lists equal.
    for (const auto& element : elements)
        elementRects.push_back(element ? element->GetComponent<engine::RectTransform>()
                                       : engine::Ref<engine::RectTransform>());
}

float DrawingAnimation::Height(std::size_t view) const {
    return view < elementRects.size() && elementRects[view] ? elementRects[view]->Size().y : 0.f;
}

float DrawingAnimation::Y(std::size_t view) const {
    return view < elementRects.size() && elementRects[view] ? elementRects[view]->AnchoredPosition().y : 0.f;
}

void DrawingAnimation::Place(std::size_t view, float y) {
    if (view < elementRects.size() && elementRects[view])
        elementRects[view]->SetAnchoredPosition({0, y});
}

void DrawingAnimation::MoveAll(float dy) {
    for (const auto& rect : elementRects)
        if (rect)
            rect->SetAnchoredPosition(rect->AnchoredPosition() + engine::Vector2{0, dy});
}

void DrawingAnimation::ShowRandomEntry(std::size_t view) {
    if (entries.empty() || view >= elements.size() || !elements[view])
        return;
    auto& random = engine::Random::Shared();
    // With a single entry the repeat check below must be skipped, as its loop could never find
    // another index.
    const int count = static_cast<int>(entries.size());
    int i = random.Range(0, count);
    // Two picks in a row never show the same entry, so that the reel is seen to move.
    if (lastFakedDrawnElementIndex && count >= 2)
        while (i == *lastFakedDrawnElementIndex)
            i = random.Range(0, count);
    lastFakedDrawnElementIndex = i;
    elements[view]->DisplayValue(entries[i]);
}

void DrawingAnimation::Stack() {
    // With views 100 high, view 0 sits at 0 and view 1 at 100, just above it.
    Place(0, 0);
    if (elementRects.size() > 1)
        Place(1, Height(1));
}

void DrawingAnimation::ShowRandomElements() {
    Initialize();
    for (std::size_t view = 0; view < elements.size(); ++view) {
        if (elements[view])
            elements[view]->Object().SetActive(true);
        ShowRandomEntry(view);
    }
    Stack();
    // Tells StartDrawing that the reel is already filled, so it starts from the entries the player
    // sees.
    randomElementsShown = true;
}

void DrawingAnimation::StartDrawing() {
    if (elements.empty())
        return;
    Initialize();
    lastFakedDrawnElementIndex.reset();
    if (!randomElementsShown)
        ShowRandomElements();
    // While drawnEntry is null, OnStep keeps full speed and wraps in random entries, so a result
    // left from the last draw would stop the reel early.
    drawnEntry = nullptr;
    canStop = false;
    animating = true;
    animationEasingFactor = 1;
}

void DrawingAnimation::StopDrawing() {
    auto entry = DrawFinalElement();
    // Listeners learn the result before the reel begins to slow. The overload that takes an entry
    // raises no event.
    entryDrawn.Raise(entry);
    StopDrawing(std::move(entry));
}

void DrawingAnimation::StopDrawing(std::shared_ptr<IDrawableEntry> entry) {
    drawnEntry = std::move(entry);
    // The view below the upper one is the next to wrap round to the top.
    std::optional<std::size_t> upper;
    // With two views at 40 and -60, view 0 is the upper one and the index becomes 1. This is a
    // forecast, which OnStep replaces with the view that really wraps.
    for (std::size_t view = 0; view < elementRects.size(); ++view)
        if (Y(view) > 0)
            upper = view;
    if (upper)
        drawnElementIndex = static_cast<int>((*upper + 1) % elementRects.size());
    // On a reel at rest no step will bring the result in, so it is shown at once.
    if (!animating && drawnElementIndex < static_cast<int>(elements.size()) && elements[drawnElementIndex])
        elements[drawnElementIndex]->DisplayValue(drawnEntry);
}

std::shared_ptr<IDrawableEntry> DrawingAnimation::DrawFinalElement() {
    return DrawFinalElement(engine::Random::Shared().Value());
}

std::shared_ptr<IDrawableEntry> DrawingAnimation::DrawFinalElement(float drawn) {
    float sum = 0;
    // Each entry owns a stretch of the running sum as long as its chance. For chances 0.5, 0.3 and
    // 0.2 a draw of 0.7 passes the first sum, 0.5, and stops at 0.8, on the second entry. The
    // chances should add up to 1, or a high draw runs past the end.
    for (const auto& entry : entries) {
        sum += entry ? entry->ChanceToDraw() : 0.f;
        if (drawn <= sum)
            return entry;
    }
    Velmoran::Log::Error("Sum of entries probabilities less than 1, returning first entry");
    return entries.empty() ? nullptr : entries.front();
}

void DrawingAnimation::OnEntryDrawn(const std::shared_ptr<IDrawableEntry>& entry) {
    entryDrawn.Raise(entry);
}

void DrawingAnimation::OnStep() {
    if (!animating)
        return;
    // From 1 the factor reaches 0.7 after 12 steps and ends near 0.28 seven steps later.
    if (drawnEntry && animationEasingFactor > 0.3f)
        animationEasingFactor -= animationEasingFactor > 0.7f ? 0.025f : 0.06f;
    // This check comes after the easing, so the speed goes on falling while StopAnimation moves
    // the views.
    if (canStop) {
        StopAnimation();
        return;
    }
    const float move = animationSpeed * animationEasingFactor;
    for (std::size_t view = 0; view < elementRects.size(); ++view) {
        const float height = Height(view);
        // For a height of 100 and a move of 30, a view at -80 goes to -110; the next step finds it
        // past -100 and puts it at 100 instead of moving it.
        if (Y(view) > -height) {
            Place(view, Y(view) - move);
            continue;
        }
        Place(view, height);
        // The canStop test lets one view take the result; another that wraps in the same step gets
        // a random entry.
        if (drawnEntry && !canStop) {
            // The result stops on the view that actually brought it in.
            drawnElementIndex = static_cast<int>(view);
            if (view < elements.size() && elements[view])
                elements[view]->DisplayValue(drawnEntry);
            canStop = true;
            stopping = true;
        } else {
            ShowRandomEntry(view);
        }
    }
}

void DrawingAnimation::StopAnimation() {
    const auto view = static_cast<std::size_t>(drawnElementIndex);
    const float y = Y(view), h = Height(view);
    const float move = animationSpeed * animationEasingFactor;
    // Shifting all views by the same amount keeps their spacing while the result comes to 0. The
    // explicit placement then removes any rounding left over.
    const auto settle = [&] {
        MoveAll(-Y(view));
        Place(view, 0);
        animating = false;
    };
    if (easingType == EasingType::SlowDown) {
        // The result came in at the top, so it slides down until it reaches or passes 0, and the
        // step after that settles it.
        if (y > 0)
            MoveAll(-move);
        else
            settle();
        return;
    }
    if (bouncesMade < BOUNCES_TO_MAKE) {
        // Each swing is smaller than the last: were the factor 0.2 and the height 100, the limits
        // would be 20, 10 and about 6.7. Even counts swing below 0 and odd ones above it, one move
        // per step.
        const float overshoot = FIRST_BOUNCE_FACTOR / static_cast<float>(bouncesMade + 1) * h;
        if (bouncesMade % 2 == 0) {
            if (y > -overshoot)
                MoveAll(-move);
            else
                ++bouncesMade;
        } else {
            if (y < overshoot)
                MoveAll(move);
            else
                ++bouncesMade;
        }
    }
    // Tested again after the count may have grown, so the step that ends the last swing also
    // settles the reel. The count goes back to 0 for the next draw.
    if (bouncesMade >= BOUNCES_TO_MAKE) {
        settle();
        stopping = false;
        bouncesMade = 0;
    }
}

void DrawingAnimation::Describe(engine::TypeBuilder<DrawingAnimation>& type) {
    type.Name("QORVX.DrawingAnimation");
    type.Base<engine::Component>();
    type.Field("easingType", &DrawingAnimation::easingType);
    type.Field("elements", &DrawingAnimation::elements);
    type.Field("animationSpeed", &DrawingAnimation::animationSpeed);
    type.Command("StartDrawing", static_cast<void (DrawingAnimation::*)()>(&DrawingAnimation::StartDrawing));
    // StopDrawing is overloaded, so the cast names the version without arguments, which makes the
    // draw itself.
    type.Command("StopDrawing", static_cast<void (DrawingAnimation::*)()>(&DrawingAnimation::StopDrawing));
    type.Command("ShowRandomElements", &DrawingAnimation::ShowRandomElements);
}

void Describe(engine::TypeBuilder<DrawingAnimation::EasingType>& type) {
    type.Name("QORVX.DrawingAnimation.EasingType");
    type.Value("SlowDown", DrawingAnimation::EasingType::SlowDown);
    type.Value("Bounce", DrawingAnimation::EasingType::Bounce);
}

} // namespace QORVX
