#pragma once

#include "foundation/properties/value_modifier.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace Velmoran {

/// A truth state that follows a watched number against a threshold, and tells when it flips: how feature flags and
/// other switches built from complex values are read. It learns of the number only through its change event.
class PropertyStateTracker : public engine::Tracked {
public:
    enum class CompareType { Greater = 0, GreaterEqual = 1, Lesser = 2, LesserEqual = 3, Equal = 4, NonEqual = 5 };

    /// Raised with the new state when it flips.
    engine::Event<bool> StateChanged;

    /// No comparison, and false.
    PropertyStateTracker() = default;
    PropertyStateTracker(IValue<float>& property, float threshold, CompareType compare);
    PropertyStateTracker(IValue<std::int32_t>& property, std::int32_t threshold, CompareType compare);
    PropertyStateTracker(const PropertyStateTracker&) = delete;
    PropertyStateTracker& operator=(const PropertyStateTracker&) = delete;

    /// Compares the latest number anew, and tells when that flips the state.
    void SetThreshold(float threshold, CompareType compare);
    void SetThreshold(std::int32_t threshold, CompareType compare);

    /// A comparison type outside the list gives a comparison that is always false.
    static std::function<bool(float)> GetComparer(float threshold, CompareType compare);
    static std::function<bool(std::int32_t)> GetComparer(std::int32_t threshold, CompareType compare);

    bool State() const { return state; }
    /// Raises nothing.
    void SetState(bool value) { state = value; }
    void BroadcastStateChanged() { StateChanged.Raise(state); }
    explicit operator bool() const { return state; }

protected:
    /// Stores the state and tells when it differs from the stored one.
    void UpdateState(bool now);

private:
    void StateListener(float current);
    void StateListener(std::int32_t current);

    bool state = false;
    std::function<bool(float)> floatComparer;
    std::function<bool(std::int32_t)> intComparer;
    float currentFloat = 0;
    std::int32_t currentInt = 0;
};

/// Something that offers a truth state to follow.
class IStateTrackerProvider {
public:
    virtual ~IStateTrackerProvider() = default;
    virtual std::shared_ptr<PropertyStateTracker> GetStateTracker() = 0;
};

/// A state tracker whose state joins other trackers, each compared with the state that it is expected to have. The
/// condition is a left fold evaluated from the oldest tracker on, each one joined by and or by or as it was added.
class CombinedStateTracker : public PropertyStateTracker {
public:
    CombinedStateTracker(std::shared_ptr<PropertyStateTracker> tracker, bool state, bool allRequired);

    /// Takes the new condition's state without telling.
    void AddDependancyTracker(std::shared_ptr<PropertyStateTracker> tracker, bool state,
                              std::optional<bool> allRequiredOverride = {});
    /// Starts the condition anew from this one tracker. Trackers added before still make it recompute.
    void ResetDependancyTracker(std::shared_ptr<PropertyStateTracker> tracker, bool state,
                                std::optional<bool> allRequiredOverride = {});

private:
    void Recompute() {
        if (dependancies)
            UpdateState(dependancies());
    }

    std::function<bool()> dependancies;
    bool allRequired;
};

/// The changes of one value over time, to ask which value was in force at a given time. Times may be added in any
/// order; they are kept as they came.
template <class T>
class ValueChangeTracker {
public:
    struct ValueChange {
        float atTime = 0;
        T toValue{};
    };

    ValueChangeTracker() = default;
    explicit ValueChangeTracker(T startValue) { AddChange(0, std::move(startValue)); }

    void AddChange(float atTime, T toValue) { valueChanges.push_back({atTime, std::move(toValue)}); }
    /// Adds the change only when the value differs from the last one kept, as a recorder that samples a value each
    /// frame keeps only its changes.
    void AddChangeIfDifferent(float atTime, T toValue) {
        if (valueChanges.empty() || !(valueChanges.back().toValue == toValue))
            AddChange(atTime, std::move(toValue));
    }

    /// The value of the last change, walking from the first, up to the first one later than `time`; T's default
    /// when none came at or before it.
    T GetValue(float time) const {
        T value{};
        for (const ValueChange& change : valueChanges) {
            if (change.atTime > time)
                break;
            value = change.toValue;
        }
        return value;
    }

    /// Drops the first change later than `toTime` and everything after it.
    void RemoveToTime(float toTime) {
        const auto later = std::find_if(valueChanges.begin(), valueChanges.end(),
                                        [&](const ValueChange& change) { return change.atTime > toTime; });
        valueChanges.erase(later, valueChanges.end());
    }

    const std::vector<ValueChange>& Changes() const { return valueChanges; }

    std::string ToString() const {
        std::string text = fmt::format("[IntStateChanges, Count = {}]:\n", valueChanges.size());
        for (std::size_t index = 0; index < valueChanges.size(); ++index) {
            const ValueChange& change = valueChanges[index];
            if constexpr (std::is_same_v<T, bool>)
                text +=
                    fmt::format("{}. atTime {} toValue {}\n", index, change.atTime, change.toValue ? "True" : "False");
            else
                text += fmt::format("{}. atTime {} toValue {}\n", index, change.atTime, change.toValue);
        }
        return text;
    }

private:
    std::vector<ValueChange> valueChanges;
};

} // namespace Velmoran
