/*
 * Turns a changing number into a yes-or-no state and joins several such states into one. A
 * property tracker listens to a value's change event, compares each new number with its threshold
 * and announces only when the answer flips. A combined tracker keeps a single function, extends it
 * with each tracker added, and recomputes when one of them changes state.
 */
#include "foundation/properties/property_state_tracker.h"

namespace Velmoran {

namespace {

template <class T>
std::function<bool(T)> Comparer(T threshold, PropertyStateTracker::CompareType compare) {
    using enum PropertyStateTracker::CompareType;
    // The threshold is captured by copy, so changing it means building a new comparer.
    switch (compare) {
    case Greater: return [threshold](T x) { return x > threshold; };
    case GreaterEqual: return [threshold](T x) { return x >= threshold; };
    case Lesser: return [threshold](T x) { return x < threshold; };
    case LesserEqual: return [threshold](T x) { return x <= threshold; };
    case Equal: return [threshold](T x) { return x == threshold; };
    case NonEqual: return [threshold](T x) { return x != threshold; };
    }
    // A value outside the named comparisons gives a comparer that is never true.
    return [](T) { return false; };
}

} // namespace

PropertyStateTracker::PropertyStateTracker(IValue<float>& property, float threshold, CompareType compare) {
    property.ChangedEvent().Add(this, [this](float current) { StateListener(current); });
    // The current number must be stored before `SetThreshold`, which evaluates it at once.
    currentFloat = property.Value();
    SetThreshold(threshold, compare);
    state = floatComparer(currentFloat);
}

PropertyStateTracker::PropertyStateTracker(IValue<std::int32_t>& property, std::int32_t threshold,
                                           CompareType compare) {
    property.ChangedEvent().Add(this, [this](std::int32_t current) { StateListener(current); });
    currentInt = property.Value();
    SetThreshold(threshold, compare);
    state = intComparer(currentInt);
}

void PropertyStateTracker::SetThreshold(float threshold, CompareType compare) {
    // The new rule applies to the stored number immediately: with 5 stored, moving a `Greater`
    // threshold from 3 to 8 turns the state off and raises `StateChanged`.
    floatComparer = GetComparer(threshold, compare);
    UpdateState(floatComparer(currentFloat));
}

void PropertyStateTracker::SetThreshold(std::int32_t threshold, CompareType compare) {
    intComparer = GetComparer(threshold, compare);
    UpdateState(intComparer(currentInt));
}

std::function<bool(float)> PropertyStateTracker::GetComparer(float threshold, CompareType compare) {
    return Comparer(threshold, compare);
}

std::function<bool(std::int32_t)> PropertyStateTracker::GetComparer(std::int32_t threshold, CompareType compare) {
    return Comparer(threshold, compare);
}

void PropertyStateTracker::UpdateState(bool now) {
    if (now == state)
        return;
    // Stored before raising, so that listeners run with the new state already in place.
    state = now;
    StateChanged.Raise(now);
}

void PropertyStateTracker::StateListener(float current) {
    // Kept even while there is no comparer, because the next `SetThreshold` evaluates this number.
    currentFloat = current;
    if (floatComparer)
        UpdateState(floatComparer(current));
}

void PropertyStateTracker::StateListener(std::int32_t current) {
    currentInt = current;
    if (intComparer)
        UpdateState(intComparer(current));
}

CombinedStateTracker::CombinedStateTracker(std::shared_ptr<PropertyStateTracker> tracker, bool state, bool allRequired)
    : allRequired(allRequired) {
    AddDependancyTracker(std::move(tracker), state);
}

void CombinedStateTracker::AddDependancyTracker(std::shared_ptr<PropertyStateTracker> tracker, bool state,
                                                std::optional<bool> allRequiredOverride) {
    if (!tracker)
        return;
    // The term asks the tracker at each evaluation, and its shared pointer keeps the tracker alive
    // as long as the term.
    std::function<bool()> term = [tracker, state] { return tracker->State() == state; };
    // Terms group to the left in the order of adding: A, then B required, then C not required
    // gives (A && B) || C. The first term has nothing to join, so the required setting does not
    // matter for it.
    if (!dependancies)
        dependancies = std::move(term);
    else if (allRequiredOverride.value_or(allRequired))
        dependancies = [before = std::move(dependancies), term = std::move(term)] { return before() && term(); };
    else
        dependancies = [before = std::move(dependancies), term = std::move(term)] { return before() || term(); };
    tracker->StateChanged.Add(this, [this] { Recompute(); });
    SetState(dependancies());
}

void CombinedStateTracker::ResetDependancyTracker(std::shared_ptr<PropertyStateTracker> tracker, bool state,
                                                  std::optional<bool> allRequiredOverride) {
    // Clearing first makes the new term the only one instead of joining it to the old ones.
    dependancies = nullptr;
    AddDependancyTracker(std::move(tracker), state, allRequiredOverride);
    // A null tracker adds no term, which leaves nothing to evaluate.
    if (dependancies)
        Recompute();
}

} // namespace Velmoran
