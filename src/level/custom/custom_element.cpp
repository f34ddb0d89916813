/*
 * Creates triggers, conditions and actions from type numbers and attaches them to a custom object,
 * looks actions up by key and tells the registered class of an element. Each kind has one shared
 * table that links classes, numbers and default names. GetInstance goes from number to class
 * through that table and then through MakeElement, so a table without entries yields only null.
 * Creation and class lookup both depend on the reflection data that the Describe methods register.
 */
#include "level/custom/custom_element.h"

#include "level/custom/custom_object.h"

namespace holdvane {

namespace {

// Gives null for an unknown number, a class that cannot be created, or an object that is not an
// Element. The spawner's list is touched only after these checks, so a failure leaves it
// unchanged.
template <class Element, class List>
std::shared_ptr<Element> MakeElement(const ElementTypeTable& table, int type, CustomObject& spawner, List& list) {
    const engine::TypeInfo* kind = table.TypeOfNumber(type);
    if (!kind || !kind->CanCreate())
        return nullptr;
    auto element = kind->Create().template ShareAs<Element>();
    if (!element)
        return nullptr;
    element->mySpawner = &spawner;
    const auto name = table.defaultNames.find(type);
    // A type without a default name asks for an ID based on an empty string. The key is set before
    // the element joins the list, so no element is listed without having been given one.
    element->idKey = spawner.GetUnusedID<Element>(name == table.defaultNames.end() ? std::string() : name->second);
    // The list and the caller share ownership of the same element.
    list.push_back(element);
    return element;
}

/// The registered class of `object`; null for a class that was never described, which no table holds either.
template <class Base>
const engine::TypeInfo* RealClass(const Base& object) {
    try {
        return engine::TypeOf<Base>().MostDerived(const_cast<Base*>(&object)).type;
    } catch (const engine::TypeError&) {
        return nullptr;
    }
}

} // namespace

// The first match in list order wins, and an action's own key is tested before the one it wraps.
// For a preset "a" around an action "b", the key "a" returns the preset and "b" returns the inner
// action itself.
std::shared_ptr<CustomAction> CustomElement::FindModificationByKey(const CustomObject* spawner,
                                                                   const std::string& key) {
    if (!spawner)
        return nullptr;
    for (const auto& action : spawner->customActions) {
        if (!action)
            continue;
        if (action->idKey == key)
            return action;
        if (const auto preset = std::dynamic_pointer_cast<PresetModification>(action);
            preset && preset->action && preset->action->idKey == key)
            return preset->action;
    }
    return nullptr;
}

// Zero is the answer for an unlisted class, so it cannot be told apart from a class listed under
// zero.
int ElementTypeTable::TypeNumber(const engine::TypeInfo* type) const {
    const auto found = typeToEnum.find(type);
    return found == typeToEnum.end() ? 0 : found->second;
}

// Searches the map by value; if two classes share a number, the one the map reaches first is
// returned.
const engine::TypeInfo* ElementTypeTable::TypeOfNumber(int number) const {
    for (const auto& [type, value] : typeToEnum)
        if (value == number)
            return type;
    return nullptr;
}

ElementTypeTable& TriggersData::Table() {
    // Created on the first call, so code that fills the table during start-up does not depend on
    // the order in which other statics are built.
    static ElementTypeTable table;
    return table;
}
ElementTypeTable& ConditionsData::Table() {
    static ElementTypeTable table;
    return table;
}
ElementTypeTable& ActionsData::Table() {
    static ElementTypeTable table;
    return table;
}
ElementTypeTable& GameplayObjectiveData::Table() {
    static ElementTypeTable table;
    return table;
}

std::shared_ptr<CustomTrigger> TriggersData::GetInstance(int type, CustomObject& spawner) {
    return MakeElement<CustomTrigger>(Table(), type, spawner, spawner.customTriggers);
}
std::shared_ptr<CustomCondition> ConditionsData::GetInstance(int type, CustomObject& spawner) {
    return MakeElement<CustomCondition>(Table(), type, spawner, spawner.customConditions);
}
std::shared_ptr<CustomAction> ActionsData::GetInstance(int type, CustomObject& spawner) {
    return MakeElement<CustomAction>(Table(), type, spawner, spawner.customActions);
}

const engine::TypeInfo* CustomElementData::ClassOf(const CustomElement& element) {
    const CustomElement* looked = &element;
    // A preset stands for the action it wraps, unless that is only the plain base.
    if (const auto* preset = dynamic_cast<const PresetModification*>(&element); preset && preset->action) {
        const engine::TypeInfo* wrapped = RealClass<CustomElement>(*preset->action);
        // A preset around a plain CustomAction reports its own class. A wrapped action whose class
        // was never described gives null here, which also differs from the base, so the result is
        // null and not the preset's class. Only one level is unwrapped.
        if (wrapped != &engine::TypeOf<CustomAction>())
            looked = preset->action.get();
    }
    return RealClass<CustomElement>(*looked);
}

void CustomElementParameters::Describe(engine::TypeBuilder<CustomElementParameters>& type) {
    type.Name("Holdvane.CustomElementParameters");
    type.Field("parameters", &CustomElementParameters::parameters);
}

// The key is registered on the base, so every kind of element inherits it; the spawner pointer is
// not registered and is set by MakeElement.
void CustomElement::Describe(engine::TypeBuilder<CustomElement>& type) {
    type.Name("Holdvane.CustomElement");
    type.Field("idKey", &CustomElement::idKey);
}

void CustomTrigger::Describe(engine::TypeBuilder<CustomTrigger>& type) {
    type.Name("Holdvane.CustomTrigger");
    type.Base<CustomElement>();
    type.Field("triggeredIDs", &CustomTrigger::triggeredIDs);
}

void CustomCondition::Describe(engine::TypeBuilder<CustomCondition>& type) {
    type.Name("Holdvane.CustomCondition");
    type.Base<CustomElement>();
}

void CustomAction::Describe(engine::TypeBuilder<CustomAction>& type) {
    type.Name("Holdvane.CustomAction");
    type.Base<CustomElement>();
}

// The wrapped action is registered beside the preset's inherited key, so both keys that
// FindModificationByKey compares are known to reflection.
void PresetModification::Describe(engine::TypeBuilder<PresetModification>& type) {
    type.Name("Holdvane.PresetModification");
    type.Base<CustomAction>();
    type.Field("action", &PresetModification::action);
}

} // namespace holdvane
