#pragma once

#include "engine/core/event.h"

#include <fmt/format.h>

#include <any>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Velmoran {

class ISmartProperty;

/// Something whose content changes and tells so.
template <class T>
class IContentUpdateNotifier {
public:
    virtual ~IContentUpdateNotifier() = default;
    virtual engine::Event<T>& ContentChanged() = 0;
};

/// A control whose content can be read and set: input fields, sliders, toggles, labels.
template <class T>
class IContentContainer {
public:
    virtual ~IContentContainer() = default;
    virtual T Content() const = 0;
    virtual void SetContent(T value) = 0;
};

/// An object that wants to hear when its data was changed from outside, as configuration nodes are by patches.
class IExternalUpdateController {
public:
    virtual ~IExternalUpdateController() = default;
    virtual bool WantsExternalUpdates() const = 0;
};

class IExternalUpdateNotifier {
public:
    virtual ~IExternalUpdateNotifier() = default;
    /// After an outside change of the object's data.
    virtual void UpdatedExternally() = 0;
};

/// The untyped view of an observable value.
class ISmartProperty {
public:
    virtual ~ISmartProperty() = default;
    virtual std::any UntypedValue() const = 0;
    /// Throws `std::bad_any_cast`, and changes nothing, for a value of another type.
    virtual void SetUntypedValue(const std::any& value) = 0;
    /// Raised with the property itself after a real change.
    engine::Event<ISmartProperty&> SmartPropertyValueChanged;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

/// The equality of the change rule: not-a-number equals itself, and shared objects (arrays and records) compare by
/// identity.
template <class T>
bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else if constexpr (IsOptional<T>::value)
        return a.has_value() == b.has_value() && (!a || SameValue(*a, *b));
    else
        return a == b;
}

template <class T>
std::string TextOf(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? "True" : "False";
    else if constexpr (IsOptional<T>::value || IsShared<T>::value)
        return value ? TextOf(*value) : "null";
    else if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_enum_v<T>)
        return fmt::format("{}", static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (fmt::is_formattable<T>::value)
        return fmt::format("{}", value);
    else
        return "object";
}

} // namespace detail

/// An observable value: a box around one `T` that tells its subscribers when the value really changes. It has no
/// locks; a property belongs to one thread at a time, in practice the main one. Handlers run at once, in the order
/// of subscription, and may set the property again (which runs a nested change first).
template <class T>
class SmartProperty : public ISmartProperty, public IContentUpdateNotifier<T>, public engine::Tracked {
public:
    SmartProperty() = default;
    explicit SmartProperty(T value) : storedValue(std::move(value)) {}
    /// A copy holds the same value with no subscribers.
    SmartProperty(const SmartProperty& other) : storedValue(other.storedValue) {}
    SmartProperty& operator=(const SmartProperty&) = delete;

    const T& Value() const { return storedValue; }
    /// For records and lists that are edited in place: no change event is raised, so a holder that saves the
    /// value saves it explicitly afterwards.
    T& EditableValue() { return storedValue; }
    /// Stores the value and raises the change events, unless it equals the stored one.
    void SetValue(T value) {
        if (detail::SameValue(storedValue, value))
            return;
        T previous = std::exchange(storedValue, std::move(value));
        SendUpdateEvent(previous);
    }

    /// Stores without telling anyone: true when the value differed. Holders of many properties change them all
    /// first and then call `SendUpdateEvent` on each changed one, so that no handler sees a half-updated set.
    bool Update(T value) {
        if (detail::SameValue(storedValue, value))
            return false;
        storedValue = std::move(value);
        return true;
    }
    /// Raises the change events as after a real change from `previous`.
    void SendUpdateEvent(const T& previous) {
        ValueChange();
        if (ValueChanged.HasHandlers())
            ValueChanged.Raise(storedValue);
        if (ValueChangedFrom.HasHandlers())
            ValueChangedFrom.Raise(storedValue, previous);
        if (SmartPropertyValueChanged.HasHandlers())
            SmartPropertyValueChanged.Raise(*this);
    }

    std::any UntypedValue() const override { return storedValue; }
    void SetUntypedValue(const std::any& value) override { SetValue(std::any_cast<const T&>(value)); }

    /// "null" for an empty optional or pointer, "True"/"False" for flags, else the value's usual text.
    std::string ToString() const { return detail::TextOf(storedValue); }

    /// The value of a property that may be null: the default of `T` then.
    static T ValueOf(const SmartProperty* property) { return property ? property->storedValue : T{}; }

    engine::Event<T>& ContentChanged() override { return ValueChanged; }

    /// With the new value.
    engine::Event<T> ValueChanged;
    /// With (new value, previous value).
    engine::Event<T, T> ValueChangedFrom;

protected:
    /// Called first whenever the change events are raised.
    virtual void ValueChange() {}

private:
    T storedValue{};
};

} // namespace Velmoran
