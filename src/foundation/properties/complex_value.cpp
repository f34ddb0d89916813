/*
 * Builds values from modifiers and keeps their cached results current. The GetComplex functions
 * reuse an instance from Take when there is one and construct one otherwise, adding the initial
 * value as a modifier either way. A cached result is renewed by a routine running on a host
 * component or, for a ComplexFloat, when the cumulative modifier it follows changes.
 */
#include "foundation/properties/complex_value.h"

#include "engine/math/scalar.h"
#include "engine/scene/component.h"

namespace Velmoran {

ComplexValueBase::~ComplexValueBase() = default;

void ComplexValueBase::EnableAutoRefreshing(engine::Component* newHost, float refreshInterval) {
    // Stops the earlier routine first, so a value has at most one. A null host therefore just
    // switches refreshing off.
    DisableAutoRefreshing();
    if (!newHost)
        return;
    host = engine::Ref<engine::Component>(newHost);
    autoRefreshInstance = newHost->StartRoutine(AutoRefresh(refreshInterval));
}

void ComplexValueBase::DisableAutoRefreshing() {
    if (!host || !autoRefreshInstance)
        return;
    host->StopRoutine(autoRefreshInstance);
    host = {};
    autoRefreshInstance = {};
}

engine::Routine ComplexValueBase::AutoRefresh(float interval) {
    // Refreshes before the first wait, then once per interval. The loop has no end of its own;
    // DisableAutoRefreshing stops it.
    while (true) {
        RefreshValue(false);
        const engine::Wait wait = engine::Seconds(interval);
        co_await wait;
    }
}

ComplexInt::ComplexInt(std::int32_t initialValue) {
    Add(0, IntModifier::AdditiveModifier(initialValue, ""), true);
    // The sum of one additive modifier is the number itself, so the cache is set directly.
    SetCachedValue(initialValue);
}

std::shared_ptr<ComplexInt> ComplexInt::GetComplexInt() {
    std::shared_ptr<ComplexInt> value = Take();
    return value ? value : std::make_shared<ComplexInt>();
}

std::shared_ptr<ComplexInt> ComplexInt::GetComplexInt(std::int32_t initialValue) {
    // Adding zero changes nothing, so no modifier is spent on it.
    if (initialValue == 0)
        return GetComplexInt();
    std::shared_ptr<ComplexInt> value = Take();
    if (!value)
        return std::make_shared<ComplexInt>(initialValue);
    value->Add(0, IntModifier::AdditiveModifier(initialValue, ""), true);
    return value;
}

ComplexFloat::ComplexFloat(float initialValue) {
    Add(0, FloatModifier::AdditiveModifier(initialValue, ""), true);
    SetCachedValue(initialValue);
}

ComplexFloat::ComplexFloat(std::shared_ptr<FloatModifier> initialValue) {
    Add(0, std::move(initialValue), true);
    // The modifier may be of any kind, so the result has to be computed rather than copied from
    // it.
    RefreshValue(false);
}

ComplexFloat::ComplexFloat(std::shared_ptr<CumulativeFloatModifier> initialValue) {
    Add(0, initialValue, true);
    Follow(initialValue);
    SetCachedValue(initialValue->Value());
}

std::shared_ptr<ComplexFloat> ComplexFloat::GetComplexFloat() {
    std::shared_ptr<ComplexFloat> value = Take();
    return value ? value : std::make_shared<ComplexFloat>();
}

std::shared_ptr<ComplexFloat> ComplexFloat::GetComplexFloat(float initialValue) {
    if (initialValue == 0)
        return GetComplexFloat();
    std::shared_ptr<ComplexFloat> value = Take();
    if (!value)
        return std::make_shared<ComplexFloat>(initialValue);
    value->Add(0, FloatModifier::AdditiveModifier(initialValue, ""), true);
    return value;
}

std::shared_ptr<ComplexFloat> ComplexFloat::GetComplexFloat(std::shared_ptr<FloatModifier> initialValue) {
    std::shared_ptr<ComplexFloat> value = Take();
    if (!value)
        return std::make_shared<ComplexFloat>(std::move(initialValue));
    value->Add(0, std::move(initialValue), true);
    return value;
}

std::shared_ptr<ComplexFloat> ComplexFloat::GetComplexFloat(std::shared_ptr<CumulativeFloatModifier> initialValue) {
    std::shared_ptr<ComplexFloat> value = Take();
    if (!value)
        return std::make_shared<ComplexFloat>(std::move(initialValue));
    // Passed by copy, not moved, because Follow still needs the pointer.
    value->Add(0, initialValue, true);
    value->Follow(initialValue);
    return value;
}

// Rounds GetValue's result, whereas GetCachedValueRounded takes the cached number as it stands.
int ComplexFloat::GetValueRounded() {
    return engine::RoundToInt(GetValue(false));
}

int ComplexFloat::GetCachedValueRounded() const {
    return engine::RoundToInt(GetCachedValue());
}

void ComplexFloat::Reset() {
    // A recycled value must not go on refreshing when a modifier that it no longer holds changes.
    if (followed)
        followed->ValueChanged.RemoveAll(this);
    followed.reset();
    ComplexValue::Reset();
}

void ComplexFloat::Follow(const std::shared_ptr<CumulativeFloatModifier>& modifier) {
    // Sharing ownership keeps the modifier alive until Reset can detach from it. Only one is
    // remembered, so follow one at a time.
    followed = modifier;
    // `this` is the key by which Reset removes the handler.
    modifier->ValueChanged.Add(this, [this] { RefreshValue(true); });
}

ComplexFloat3::ComplexFloat3(engine::Vector3 initialValue) {
    Add(0, Float3Modifier::AdditiveModifier(initialValue, ""), true);
    SetCachedValue(initialValue);
}

} // namespace Velmoran
