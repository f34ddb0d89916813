/*
 * Links stored player values to commands wired in content. Each enable fetches the property from
 * the data service, starts listening and then pushes the current value; later changes take the
 * same path through OnPropertyChange, which StringPropertyEvent extends with a second list of
 * commands. StringEqualsEvent stores no text: it only compares what it is given.
 */
#include "menus/properties/property_events.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "menus/properties/container_of.h"

namespace holdvane {

using Velmoran::Core;

template <class T>
void DataPropertyEvent<T>::OnEnable() {
    if (Core::Data)
        property = Core::Data->GetProperty<T>(propertyName, T{}, ContainerOf(dataContainerKey));
    if (!property)
        return;
    property->ValueChanged.Add(this, [this](const T& value) { OnPropertyChange(value); });
    // Pushed by hand, so the commands run on each enable even if the value has not changed since
    // the last one.
    OnPropertyChange(property->Value());
}

// The body of OnEnable lives in this file, so a value type without a line here would not link.
template class DataPropertyEvent<bool>;
template class DataPropertyEvent<std::string>;

void BoolPropertyEvent::Describe(engine::TypeBuilder<BoolPropertyEvent>& type) {
    type.Name("Holdvane.UI.BoolPropertyEvent");
    type.Base<engine::Component>();
    type.Field("propertyName", &BoolPropertyEvent::propertyName)
        .Field("dataContainerKey", &BoolPropertyEvent::dataContainerKey)
        .Field("ValueChanged", &BoolPropertyEvent::ValueChanged);
    type.Command("Set", &BoolPropertyEvent::Set)
        .Command("Toggle", &BoolPropertyEvent::Toggle)
        .Command("SetTrue", &BoolPropertyEvent::SetTrue)
        .Command("SetFalse", &BoolPropertyEvent::SetFalse);
}

void StringPropertyEvent::OnPropertyChange(std::string value) {
    // The base gets a copy, so `value` is still whole for the check and the move below. Its
    // `ValueChanged` commands run first.
    DataPropertyEvent<std::string>::OnPropertyChange(value);
    if (!value.empty())
        engine::InvokeAll(ValueChangedNonEmpty, engine::Boxed::Of(std::move(value)));
}

void StringPropertyEvent::Describe(engine::TypeBuilder<StringPropertyEvent>& type) {
    type.Name("Holdvane.UI.StringPropertyEvent");
    type.Base<engine::Component>();
    type.Field("propertyName", &StringPropertyEvent::propertyName)
        .Field("dataContainerKey", &StringPropertyEvent::dataContainerKey)
        .Field("ValueChanged", &StringPropertyEvent::ValueChanged)
        .Field("ValueChangedNonEmpty", &StringPropertyEvent::ValueChangedNonEmpty);
    type.Command("Set", &StringPropertyEvent::Set);
}

void StringEqualsEvent::Set(std::string value) {
    // Runs on each call, also when the result is the same as last time.
    engine::InvokeAll(EqualsChanged, engine::Boxed::Of(value == Value));
}

void StringEqualsEvent::Describe(engine::TypeBuilder<StringEqualsEvent>& type) {
    type.Name("StringEqualsEvent");
    type.Base<engine::Component>();
    type.Field("Value", &StringEqualsEvent::Value).Field("EqualsChanged", &StringEqualsEvent::EqualsChanged);
    type.Command("Set", &StringEqualsEvent::Set);
}

} // namespace holdvane
