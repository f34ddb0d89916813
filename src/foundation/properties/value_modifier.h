#pragma once

#include "engine/core/event.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velmoran {

class ComplexInt;

/// A value that can be read and watched: complex values and the running totals of cumulative modifiers.
template <class T>
class IValue {
public:
    virtual ~IValue() = default;
    virtual T Value() const = 0;
    /// Raised with the new value.
    virtual engine::Event<T>& ChangedEvent() = 0;
};

/// What a modifier is known by, for taking it back out of a value. Several may share one.
class ValueModifierBase : public engine::Tracked {
public:
    const std::string& ID() const { return id; }
    void SetID(std::string newId) { id = std::move(newId); }

private:
    std::string id;
};

/// One step in the computation of a complex value: the running value in, a new one out. Modifiers are shared: a value
/// keeps them in its list but never frees, resets or recycles them.
template <class T>
class ValueModifier : public ValueModifierBase {
public:
    using Function = std::function<T(T)>;

    ValueModifier() = default;
    ValueModifier(const ValueModifier&) = delete;
    ValueModifier& operator=(const ValueModifier&) = delete;

    /// Without a function the value passes unchanged.
    virtual T Modify(T input) const { return mod ? mod(input) : input; }
    void SetMod(Function function) { mod = std::move(function); }

private:
    Function mod;
};

/// The spare modifiers of one kind, shared by every thread.
template <class Modifier>
class ModifierPool {
public:
    /// A spare one with its old function and an empty ID, or a new one.
    static std::shared_ptr<Modifier> GetModifier() {
        {
            std::lock_guard lock(mutex);
            if (!recycled.empty()) {
                std::shared_ptr<Modifier> modifier = std::move(recycled.back());
                recycled.pop_back();
                return modifier;
            }
        }
        return std::make_shared<Modifier>();
    }
    /// The caller no longer uses it afterwards.
    static void Recycle(std::shared_ptr<Modifier> modifier) {
        if (!modifier)
            return;
        modifier->SetID("");
        std::lock_guard lock(mutex);
        recycled.push_back(std::move(modifier));
    }
    static int Count() {
        std::lock_guard lock(mutex);
        return static_cast<int>(recycled.size());
    }

protected:
    template <class Function>
    static std::shared_ptr<Modifier> Make(Function function, std::string id) {
        std::shared_ptr<Modifier> modifier = GetModifier();
        modifier->SetMod(std::move(function));
        modifier->SetID(std::move(id));
        return modifier;
    }

private:
    static inline std::mutex mutex;
    static inline std::vector<std::shared_ptr<Modifier>> recycled;
};

/// Integer arithmetic here wraps around in 32 bits.
class IntModifier : public ValueModifier<std::int32_t>, public ModifierPool<IntModifier> {
public:
    static std::shared_ptr<IntModifier> AdditiveModifier(std::int32_t value, std::string id);
    static std::shared_ptr<IntModifier> MultiplicativeModifier(std::int32_t value, std::string id);
    /// Truncates toward zero; dividing by 0 gives 0.
    static std::shared_ptr<IntModifier> DivisiveModifier(std::int32_t value, std::string id);
    /// A new modifier that adds a running total, which starts at `value`.
    static std::shared_ptr<IntModifier> CumulativeModifier(std::int32_t value, std::string id);
    static std::shared_ptr<IntModifier> CustomModifier(Function mod, std::string id);
    /// Adds the other value as it was last computed.
    static std::shared_ptr<IntModifier> CustomModifier(std::shared_ptr<ComplexInt> mod, std::string id);
};

class CumulativeFloatModifier;

class FloatModifier : public ValueModifier<float>, public ModifierPool<FloatModifier> {
public:
    static std::shared_ptr<FloatModifier> AdditiveModifier(float value, std::string id);
    static std::shared_ptr<FloatModifier> MultiplicativeModifier(float value, std::string id);
    static std::shared_ptr<CumulativeFloatModifier> CumulativeModifier(float value, std::string id);
    static std::shared_ptr<FloatModifier> CustomModifier(Function mod, std::string id);
};

/// Works component by component.
class Float3Modifier : public ValueModifier<engine::Vector3>, public ModifierPool<Float3Modifier> {
public:
    static std::shared_ptr<Float3Modifier> AdditiveModifier(engine::Vector3 value, std::string id);
    static std::shared_ptr<Float3Modifier> MultiplicativeModifier(engine::Vector3 value, std::string id);
    /// Float division: a zero component gives an infinite or NaN one.
    static std::shared_ptr<Float3Modifier> DivisiveModifier(engine::Vector3 value, std::string id);
    static std::shared_ptr<Float3Modifier> CumulativeModifier(engine::Vector3 value, std::string id);
    static std::shared_ptr<Float3Modifier> CustomModifier(Function mod, std::string id);
};

template <class E>
class EnumModifier : public ValueModifier<E>, public ModifierPool<EnumModifier<E>> {
    using Pool = ModifierPool<EnumModifier<E>>;

public:
    static std::shared_ptr<EnumModifier> CustomModifier(typename ValueModifier<E>::Function mod, std::string id) {
        return Pool::Make(std::move(mod), std::move(id));
    }
    /// Sets the value, whatever it was.
    static std::shared_ptr<EnumModifier> StaticModifier(E value, std::string id) {
        return Pool::Make([value](E) { return value; }, std::move(id));
    }
};

namespace detail {
/// Integers wrap around in 32 bits instead of overflowing.
template <class T>
T Plus(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return engine::WrappingAdd(a, b);
    else
        return a + b;
}
} // namespace detail

/// A running total that its modifier adds to the value, and that can itself be changed and watched.
template <class Base, class T>
class CumulativeModifierOf : public Base, public IValue<T> {
public:
    /// Adds the running total.
    CumulativeModifierOf() {
        this->SetMod([this](T input) { return detail::Plus(input, total); });
    }
    /// A function of its own, which the running total does not enter.
    explicit CumulativeModifierOf(typename Base::Function function) { this->SetMod(std::move(function)); }

    /// Raised with the previous and the new total.
    engine::Event<T, T> ValueChanged;
    engine::Event<T> Changed;

    T Value() const override { return total; }
    /// The running total.
    explicit operator T() const { return total; }
    engine::Event<T>& ChangedEvent() override { return Changed; }
    /// A total that differs by the type's own comparison (so NaN always) is stored and announced.
    void Set(T value) {
        if (!Differs(value))
            return;
        const T previous = std::exchange(total, value);
        OnValueChanged(previous, value);
    }
    void Add(T value) { Set(detail::Plus(total, value)); }

private:
    bool Differs(const T& value) const {
        if constexpr (std::is_arithmetic_v<T>)
            return value != total;
        else
            return !(value.x == total.x && value.y == total.y && value.z == total.z);
    }
    void OnValueChanged(T previous, T now) {
        ValueChanged.Raise(previous, now);
        Changed.Raise(now);
    }

    T total{};
};

class CumulativeIntModifier : public CumulativeModifierOf<IntModifier, std::int32_t> {
public:
    using CumulativeModifierOf::CumulativeModifierOf;
};
class CumulativeFloatModifier : public CumulativeModifierOf<FloatModifier, float> {
public:
    using CumulativeModifierOf::CumulativeModifierOf;
    CumulativeFloatModifier() = default;
    /// Adds `total` to what it modifies, as one made without a function whose total was then set.
    explicit CumulativeFloatModifier(float total) { Set(total); }
};
class CumulativeFloat3Modifier : public CumulativeModifierOf<Float3Modifier, engine::Vector3> {
public:
    using CumulativeModifierOf::CumulativeModifierOf;
};

/// Sets the enumeration to its own value, which can be changed and watched.
template <class E>
class DynamicEnumModifier : public EnumModifier<E>, public IValue<E> {
public:
    explicit DynamicEnumModifier(E value = E{}) : current(value) {
        this->SetMod([this](E) { return current; });
    }

    engine::Event<E, E> ValueChanged;
    engine::Event<E> Changed;

    E Value() const override { return current; }
    engine::Event<E>& ChangedEvent() override { return Changed; }
    void Set(E value) {
        if (value == current)
            return;
        const E previous = std::exchange(current, value);
        ValueChanged.Raise(previous, value);
        Changed.Raise(value);
    }

private:
    E current;
};

/// How a modifier combines with the value, for data that names it.
enum class PropertyModifier { Additive = 0, Multiplicative = 1 };

} // namespace Velmoran
