#pragma once

#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "voxel/objects/manager/voxel_mods.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace holdvane {

class CustomObject;
class CustomElement;

/// The parameters that a trigger hands to the actions it fires, by text key.
class CustomElementParameters {
public:
    /// False, and `T()` in `value`, for an absent key. A stored value of another class than `T` is a fault of the
    /// level data and throws `std::bad_cast`; a stored nothing gives `T()` for a pointer.
    template <class T>
    bool TryGetObject(const std::string& key, T& value) const;
    void SetObject(const std::string& key, engine::Boxed value) { parameters[key] = std::move(value); }

    std::map<std::string, engine::Boxed> parameters;
    CustomElement* parent = nullptr;

    static void Describe(engine::TypeBuilder<CustomElementParameters>& type);
};

/// One trigger, condition or action of a scripted object, known to the others by its id key.
class CustomElement {
public:
    virtual ~CustomElement() = default;

    /// The first action of `spawner` with that id, looking into preset actions too; null without a spawner.
    static std::shared_ptr<class CustomAction> FindModificationByKey(const CustomObject* spawner,
                                                                     const std::string& key);

    std::string idKey;
    /// The scripted object that holds the element; not stored.
    CustomObject* mySpawner = nullptr;

    static void Describe(engine::TypeBuilder<CustomElement>& type);
};

/// The when of a scripted object: fires the actions it lists.
class CustomTrigger : public CustomElement {
public:
    /// The actions of `spawner` named in `targetList`, or in `triggeredIDs` when the list is absent (no list at all
    /// gives none). Ids without an action are skipped; an action of another class than `T` throws `std::bad_cast`.
    template <class T>
    std::vector<std::shared_ptr<T>> FindActions(const CustomObject* spawner,
                                                const std::optional<std::vector<std::string>>& targetList) const;

    /// The ids of the actions it fires; absent differs from empty.
    std::optional<std::vector<std::string>> triggeredIDs;

    static void Describe(engine::TypeBuilder<CustomTrigger>& type);
};

/// The if of a scripted object.
class CustomCondition : public CustomElement {
public:
    virtual bool CheckCondition() { return false; }

    static void Describe(engine::TypeBuilder<CustomCondition>& type);
};

/// The what of a scripted object.
class CustomAction : public CustomElement {
public:
    static void Describe(engine::TypeBuilder<CustomAction>& type);
};

/// An action of the configured presets that stands in for the action it wraps.
class PresetModification : public CustomAction {
public:
    std::shared_ptr<CustomAction> action;

    static void Describe(engine::TypeBuilder<PresetModification>& type);
};

/// The stored type numbers of one kind of element. Each kind's class is a type number of the level data; the
/// default names prefix the id of a new element.
struct ElementTypeTable {
    /// Element class to its type number.
    std::map<const engine::TypeInfo*, int> typeToEnum;
    /// Type number to the prefix of a new element's id.
    std::map<int, std::string> defaultNames;

    /// 0 for a class that the table does not hold.
    int TypeNumber(const engine::TypeInfo* type) const;
    /// Null for a number that the table does not hold.
    const engine::TypeInfo* TypeOfNumber(int number) const;
};

struct TriggersData {
    static ElementTypeTable& Table();
    /// A new trigger of that number on `spawner`, with a free id; null for an unknown number.
    static std::shared_ptr<CustomTrigger> GetInstance(int type, CustomObject& spawner);
};
struct ConditionsData {
    static ElementTypeTable& Table();
    static std::shared_ptr<CustomCondition> GetInstance(int type, CustomObject& spawner);
};
struct ActionsData {
    static ElementTypeTable& Table();
    static std::shared_ptr<CustomAction> GetInstance(int type, CustomObject& spawner);
};
struct GameplayObjectiveData {
    static ElementTypeTable& Table();
};

class GameplayObjective;

/// Generic operations over the kinds of scripted element.
class CustomElementData {
public:
    /// A new element of kind `T` and that type number on `spawner`; null for another `T` or an unknown number.
    template <class T>
    static std::shared_ptr<CustomElement> GetInstance(int type, CustomObject& spawner);
    /// The type number of the element's class; a preset action counts as the action it wraps. 0 for a class that
    /// its table does not hold and for any other `T`.
    template <class T>
    static int TranslateTypeToEnumValue(const T& element);

private:
    static const engine::TypeInfo* ClassOf(const CustomElement& element);
};

/// Lists of the authoring tool's multi-select fields.
class MultiselectHelper {
public:
    /// The actions that are a `T`, a preset action standing for the `T` it wraps; the rest are skipped.
    template <class T>
    static std::vector<std::shared_ptr<CustomElement>>
    ConvertType(const std::vector<std::shared_ptr<CustomAction>>& customs);
};

template <class T>
bool CustomElementParameters::TryGetObject(const std::string& key, T& value) const {
    const auto found = parameters.find(key);
    value = T();
    if (found == parameters.end())
        return false;
    if constexpr (requires { typename T::element_type; }) {
        using Element = typename T::element_type;
        if (!found->second)
            return true;
        if (!found->second.template As<Element>())
            throw std::bad_cast();
        value = found->second.template ShareAs<Element>();
    } else {
        if (found->second.Type() != &engine::TypeOf<T>())
            throw std::bad_cast();
        value = *found->second.template As<T>();
    }
    return true;
}

template <class T>
std::vector<std::shared_ptr<T>>
CustomTrigger::FindActions(const CustomObject* spawner,
                           const std::optional<std::vector<std::string>>& targetList) const {
    std::vector<std::shared_ptr<T>> found;
    const auto& ids = targetList ? targetList : triggeredIDs;
    if (!ids)
        return found;
    for (const std::string& key : *ids) {
        const std::shared_ptr<CustomAction> action = FindModificationByKey(spawner, key);
        if (!action)
            continue;
        auto typed = std::dynamic_pointer_cast<T>(action);
        if (!typed)
            throw std::bad_cast();
        found.push_back(std::move(typed));
    }
    return found;
}

template <class T>
std::vector<std::shared_ptr<CustomElement>>
MultiselectHelper::ConvertType(const std::vector<std::shared_ptr<CustomAction>>& customs) {
    std::vector<std::shared_ptr<CustomElement>> converted;
    for (const auto& action : customs) {
        if (std::dynamic_pointer_cast<T>(action)) {
            converted.push_back(action);
        } else if (const auto preset = std::dynamic_pointer_cast<PresetModification>(action)) {
            if (std::dynamic_pointer_cast<T>(preset->action))
                converted.push_back(preset->action);
        }
    }
    return converted;
}

template <class T>
std::shared_ptr<CustomElement> CustomElementData::GetInstance(int type, CustomObject& spawner) {
    if constexpr (std::is_same_v<T, CustomTrigger>)
        return TriggersData::GetInstance(type, spawner);
    else if constexpr (std::is_same_v<T, CustomCondition>)
        return ConditionsData::GetInstance(type, spawner);
    else if constexpr (std::is_same_v<T, CustomAction>)
        return ActionsData::GetInstance(type, spawner);
    else
        return nullptr;
}

template <class T>
int CustomElementData::TranslateTypeToEnumValue(const T& element) {
    if constexpr (std::is_same_v<T, CustomTrigger>)
        return TriggersData::Table().TypeNumber(ClassOf(element));
    else if constexpr (std::is_same_v<T, CustomCondition>)
        return ConditionsData::Table().TypeNumber(ClassOf(element));
    else if constexpr (std::is_same_v<T, CustomAction>)
        return ActionsData::Table().TypeNumber(ClassOf(element));
    else if constexpr (std::is_same_v<T, GameplayObjective>)
        return GameplayObjectiveData::Table().TypeNumber(ClassOf(element));
    else if constexpr (std::is_same_v<T, CustomVoxelMod>)
        return static_cast<int>(VoxelModsData::KindOf(element).value_or(VoxelModTypes{}));
    else
        return 0;
}

} // namespace holdvane
