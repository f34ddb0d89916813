#pragma once

#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

/// Connects one stored player value to commands wired in content: while enabled it passes every change of the
/// value on, and it hands the stored value over on each enable. The setters write the value even while the
/// component is disabled, once it was enabled before.
template <class T>
class DataPropertyEvent : public engine::Component {
public:
    /// Writes through the bound property; nothing before the first enable.
    void Set(T value) {
        if (property)
            property->SetValue(std::move(value));
    }

    std::string propertyName;
    std::string dataContainerKey;
    std::vector<engine::CommandBinding> ValueChanged;

protected:
    virtual void OnPropertyChange(T value) { engine::InvokeAll(ValueChanged, engine::Boxed::Of(std::move(value))); }

    void OnEnable() override;
    void OnDisable() override {
        if (property)
            property->ValueChanged.RemoveAll(this);
    }

    std::shared_ptr<Velmoran::SmartProperty<T>> property;
};

class BoolPropertyEvent : public DataPropertyEvent<bool> {
public:
    void Toggle() {
        if (property)
            property->SetValue(!property->Value());
    }
    void SetTrue() { Set(true); }
    void SetFalse() { Set(false); }

    static void Describe(engine::TypeBuilder<BoolPropertyEvent>& type);
};

/// Also tells `ValueChangedNonEmpty` of every value that is not empty.
class StringPropertyEvent : public DataPropertyEvent<std::string> {
public:
    std::vector<engine::CommandBinding> ValueChangedNonEmpty;

    static void Describe(engine::TypeBuilder<StringPropertyEvent>& type);

protected:
    void OnPropertyChange(std::string value) override;
};

/// Turns a text into whether it equals `Value`, case and all, for the commands of `EqualsChanged`.
class StringEqualsEvent : public engine::Component {
public:
    void Set(std::string value);

    std::string Value;
    std::vector<engine::CommandBinding> EqualsChanged;

    static void Describe(engine::TypeBuilder<StringEqualsEvent>& type);
};

} // namespace holdvane
