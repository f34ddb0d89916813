#pragma once

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "foundation/properties/value_modifier.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Component;
}

namespace Velmoran {

/// The priorities that callers use by name; any integer is a priority.
enum class ComplexValueTiers {
    Tier0Additive = 0,
    Tier1Multiplicative = 20000,
    Tier2Additive = 40000,
    Tier3Multiplicative = 60000,
    Output = 100000,
};

/// What every complex value shares whatever its type: refreshing on a routine.
class ComplexValueBase : public engine::Tracked {
public:
    ~ComplexValueBase() override;

    /// Recomputes the value; an unforced refresh keeps what the last forced one gave.
    virtual void RefreshValue(bool forceRefresh) = 0;

    /// Refreshes, unforced, every `refreshInterval` seconds on a routine of `host`.
    void EnableAutoRefreshing(engine::Component* host, float refreshInterval);
    void DisableAutoRefreshing();

protected:
    /// The stamp that an unforced refresh compares with the value's own; nothing moves it on.
    static constexpr int Frame = 0;

private:
    engine::Routine AutoRefresh(float interval);

    engine::Ref<engine::Component> host;
    engine::Routine autoRefreshInstance;
};

/// A value that is not stored but computed: the default of its type passed through modifiers in ascending order of
/// priority. Each cause that changes it adds a modifier, and later takes back exactly its own. The result is kept
/// until a forced refresh, and announced when it changes. Not locked: one thread at a time.
template <class T, class K>
class ComplexValue : public ComplexValueBase, public IValue<T> {
public:
    struct SortedEntry {
        int SortValue = 0;
        std::shared_ptr<K> Value;
    };

    ComplexValue() = default;
    ComplexValue(const ComplexValue&) = delete;
    ComplexValue& operator=(const ComplexValue&) = delete;

    /// Raised with the previous and the new value.
    engine::Event<T, T> ValueChanged;
    engine::Event<T> Changed;

    /// The value of the last forced refresh; never recomputes.
    T Value() const override { return cachedValue; }
    engine::Event<T>& ChangedEvent() override { return Changed; }
    T GetValue(bool forceRefresh) {
        RefreshValue(forceRefresh);
        return cachedValue;
    }
    T GetCachedValue() const { return cachedValue; }
    virtual T GetDefault() const { return T{}; }

    void RefreshValue(bool forceRefresh) override {
        if (!forceRefresh && frameCached == Frame)
            return;
        if (dirty) {
            dirty = false;
            // Entries of equal priority keep the order in which they came.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const SortedEntry& a, const SortedEntry& b) { return a.SortValue < b.SortValue; });
        }
        const T result = Compute(entries.size());
        if (Same(result, cachedValue))
            return;
        const T previous = std::exchange(cachedValue, result);
        frameCached = Frame;
        OnValueChanged(previous, result);
    }

    void Add(ComplexValueTiers tier, std::shared_ptr<K> modifier, bool refresh = true) {
        Add(static_cast<int>(tier), std::move(modifier), refresh);
    }
    /// The same modifier may be added more than once.
    void Add(int priority, std::shared_ptr<K> modifier, bool refresh = true) {
        entries.push_back({priority, std::move(modifier)});
        dirty = true;
        if (refresh)
            RefreshValue(true);
    }
    /// Takes out every entry of this very modifier.
    void Remove(const std::shared_ptr<K>& modifier, bool refresh = true) {
        RemoveWhere([&](const SortedEntry& entry) { return entry.Value == modifier; }, refresh);
    }
    /// Takes out every entry whose modifier has this ID.
    void Remove(std::string_view id, bool refresh = true) {
        RemoveWhere([&](const SortedEntry& entry) { return entry.Value && entry.Value->ID() == id; }, refresh);
    }
    bool Has(std::string_view id) const {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const SortedEntry& entry) { return entry.Value && entry.Value->ID() == id; });
    }
    /// Back to the default, announced when that is a change.
    void Clear() {
        if (entries.empty())
            return;
        entries.clear();
        dirty = true;
        RefreshValue(true);
    }
    /// `Clear`, and forgets the listeners of `ValueChanged`; those of `Changed` stay.
    virtual void Reset() {
        Clear();
        ValueChanged.Clear();
    }

    const std::vector<SortedEntry>& Entries() const { return entries; }

    /// Logs the running value after each modifier, in the list's present order, as one error line.
    void PrintStack() const {
        std::string text;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const T running = Compute(index + 1);
            text += fmt::format("{}. {} ({})\n", index, ToText(running),
                                entries[index].Value ? entries[index].Value->ID() : "");
        }
        engine::LogError("{}", text);
    }

protected:
    void SetCachedValue(T value) { cachedValue = value; }

private:
    T Compute(std::size_t count) const {
        T running = GetDefault();
        for (std::size_t index = 0; index < count; ++index)
            if (entries[index].Value)
                running = entries[index].Value->Modify(running);
        return running;
    }

    template <class Matches>
    void RemoveWhere(Matches matches, bool refresh) {
        dirty = true;
        std::erase_if(entries, matches);
        if (refresh)
            RefreshValue(true);
    }

    void OnValueChanged(T previous, T now) {
        ValueChanged.Raise(previous, now);
        Changed.Raise(now);
    }

    /// NaN is the same as NaN for a number, but a NaN component of a vector is always a change.
    static bool Same(const T& a, const T& b) {
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (std::isnan(a) && std::isnan(b));
        else if constexpr (std::is_same_v<T, engine::Vector3>)
            return a.x == b.x && a.y == b.y && a.z == b.z;
        else
            return a == b;
    }

    static std::string ToText(const T& value) {
        if constexpr (std::is_same_v<T, engine::Vector3>)
            return fmt::format("({}, {}, {})", value.x, value.y, value.z);
        else if constexpr (std::is_enum_v<T>)
            return fmt::format("{}", static_cast<std::underlying_type_t<T>>(value));
        else
            return fmt::format("{}", value);
    }

    std::vector<SortedEntry> entries;
    T cachedValue{};
    int frameCached = 0;
    bool dirty = true;
};

/// The spare values of one pooled form. Not locked.
template <class Form>
class ComplexValuePool {
public:
    /// Resets it and keeps it; the caller no longer uses it.
    static void Recycle(std::shared_ptr<Form> value) {
        if (!value)
            return;
        value->Reset();
        recycled.push_back(std::move(value));
    }
    static int Count() { return static_cast<int>(recycled.size()); }

protected:
    static std::shared_ptr<Form> Take() {
        if (recycled.empty())
            return nullptr;
        std::shared_ptr<Form> value = std::move(recycled.back());
        recycled.pop_back();
        return value;
    }

private:
    static inline std::vector<std::shared_ptr<Form>> recycled;
};

class ComplexInt : public ComplexValue<std::int32_t, IntModifier>, public ComplexValuePool<ComplexInt> {
public:
    ComplexInt() = default;
    /// One additive modifier at priority 0.
    explicit ComplexInt(std::int32_t initialValue);

    static std::shared_ptr<ComplexInt> GetComplexInt();
    /// 0 gives a value without modifiers.
    static std::shared_ptr<ComplexInt> GetComplexInt(std::int32_t initialValue);

    explicit operator std::int32_t() { return GetValue(false); }
};

class ComplexFloat : public ComplexValue<float, FloatModifier>, public ComplexValuePool<ComplexFloat> {
public:
    ComplexFloat() = default;
    explicit ComplexFloat(float initialValue);
    explicit ComplexFloat(std::shared_ptr<FloatModifier> initialValue);
    /// Follows the modifier's running total at once.
    explicit ComplexFloat(std::shared_ptr<CumulativeFloatModifier> initialValue);

    static std::shared_ptr<ComplexFloat> GetComplexFloat();
    static std::shared_ptr<ComplexFloat> GetComplexFloat(float initialValue);
    static std::shared_ptr<ComplexFloat> GetComplexFloat(std::shared_ptr<FloatModifier> initialValue);
    static std::shared_ptr<ComplexFloat> GetComplexFloat(std::shared_ptr<CumulativeFloatModifier> initialValue);

    float GetDefault() const override { return 0; }
    /// Halves go to the even neighbour.
    int GetValueRounded();
    int GetCachedValueRounded() const;
    /// Also stops following a cumulative modifier.
    void Reset() override;

    explicit operator float() { return GetValue(false); }

private:
    void Follow(const std::shared_ptr<CumulativeFloatModifier>& modifier);

    std::shared_ptr<CumulativeFloatModifier> followed;
};

class ComplexFloat3 : public ComplexValue<engine::Vector3, Float3Modifier> {
public:
    ComplexFloat3() = default;
    explicit ComplexFloat3(engine::Vector3 initialValue);

    engine::Vector3 GetVector3Value() { return GetValue(false); }
    explicit operator engine::Vector3() { return GetValue(false); }
};

template <class E>
class ComplexEnum : public ComplexValue<E, EnumModifier<E>>, public ComplexValuePool<ComplexEnum<E>> {
    using Base = ComplexValue<E, EnumModifier<E>>;
    using Pool = ComplexValuePool<ComplexEnum<E>>;

public:
    ComplexEnum() = default;
    explicit ComplexEnum(E initialValue) {
        this->Add(0, EnumModifier<E>::StaticModifier(initialValue, ""), true);
        this->SetCachedValue(initialValue);
    }
    explicit ComplexEnum(std::shared_ptr<EnumModifier<E>> initialValue) {
        const E start = initialValue->Modify(E{});
        this->Add(0, std::move(initialValue), true);
        this->SetCachedValue(start);
    }

    static std::shared_ptr<ComplexEnum> GetComplexEnum() {
        std::shared_ptr<ComplexEnum> value = Pool::Take();
        return value ? value : std::make_shared<ComplexEnum>();
    }
    /// Every initial value gets its modifier, also the enumeration's 0.
    static std::shared_ptr<ComplexEnum> GetComplexEnum(E initialValue) {
        std::shared_ptr<ComplexEnum> value = Pool::Take();
        if (!value)
            return std::make_shared<ComplexEnum>(initialValue);
        value->Add(0, EnumModifier<E>::StaticModifier(initialValue, ""), true);
        return value;
    }

    explicit operator E() { return this->GetValue(false); }
};

} // namespace Velmoran
