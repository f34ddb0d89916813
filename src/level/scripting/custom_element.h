#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/io/bytes.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "voxel/objects/manager/voxel_mods.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Velmoran {
class TimingHost;
}

namespace holdvane {

class CustomObject;
class CustomElement;
class CustomCondition;
class CustomAction;

/// What a trigger acts upon: a car, a spawned object, a collectible; absent when the firing had no cause.
using TargetObject = engine::Ref<engine::SceneObject>;

/// The parameters that a trigger hands to one of the actions it fires, by text key.
class CustomElementParameters {
public:
    virtual ~CustomElementParameters() = default;

    /// False, and `T()` in `value`, for an absent key. A stored value of another class than `T` is a fault of the
    /// level data and throws `std::bad_cast`; a stored nothing gives `T()` for a pointer.
    template <class T>
    bool TryGetObject(const std::string& key, T& value) const;
    void SetObject(const std::string& key, engine::Boxed value) { parameters[key] = std::move(value); }

    std::map<std::string, engine::Boxed> parameters;
    /// The element that the bag belongs to; pointed at the live action when its trigger initializes. Not stored.
    CustomElement* parent = nullptr;

    static void Describe(engine::TypeBuilder<CustomElementParameters>& type);
};

/// One trigger, condition or action of a scripted object, known to the others of its kind by its id key.
class CustomElement : public engine::Tracked {
public:
    ~CustomElement() override = default;

    /// The first action of `spawner` with that id, looking into preset actions too; null without a spawner.
    static std::shared_ptr<CustomAction> FindModificationByKey(const CustomObject* spawner, const std::string& key);
    static std::shared_ptr<class CustomTrigger> FindTriggerByKey(const CustomObject* spawner, const std::string& key);
    static std::shared_ptr<CustomCondition> FindConditionByKey(const CustomObject* spawner, const std::string& key);

    /// Before the element is stored.
    virtual void Serialize() {}
    /// After the element was read and given its object: rebuilds what is not stored.
    virtual void Deserialize() {}
    /// The element's object took a new transform.
    virtual void ReattachTransform() {}
    /// Whether a trigger keeps a parameter bag for this element.
    virtual bool UsesParameters() const { return false; }
    virtual std::shared_ptr<CustomElementParameters> GetParametersInstance() { return nullptr; }

    std::string idKey;
    /// The scripted object that holds the element; not stored.
    CustomObject* mySpawner = nullptr;
    /// What an element kind packs itself (a collider trigger's volumes).
    std::optional<engine::Bytes> serializedData;

    static void Describe(engine::TypeBuilder<CustomElement>& type);
};

/// How a clearing firing checks conditions.
enum class ClearConditionBehaviour : std::int32_t { Disabled = 0, SameAsApply = 1, DifferentThanApply = 2 };

/// The when of a scripted object: when its source reports, it applies or clears its actions on its targets, at once
/// or after a delay, once its conditions pass. The base is also the plain trigger definition of remote triggers.
class CustomTrigger : public CustomElement {
public:
    /// The target names, in the order that pickers show them.
    static const std::vector<std::string>& GetTargetIDs();

    /// The objects that the actions act upon, for a firing caused by `input`. A failure while collecting keeps what
    /// was collected so far.
    virtual std::vector<TargetObject> GetTargets(TargetObject input);
    /// Resolves the target object, actions and conditions; concrete triggers then attach to their source.
    virtual void InitTrigger();
    /// Detaches, so that no further reports arrive.
    virtual void ClearTrigger() { Initialized = false; }

    /// The actions of `spawner` named in `targetList`, or in `triggeredIDs` when the list is absent (no list at all
    /// gives none). Ids without an action are skipped; an action of another class than `T` throws `std::bad_cast`.
    template <class T>
    std::vector<std::shared_ptr<T>> FindActions(const CustomObject* spawner,
                                                const std::optional<std::vector<std::string>>& targetList) const;
    /// The conditions of `spawner` with these ids, in their order; ids without a condition are skipped.
    static std::vector<std::shared_ptr<CustomCondition>>
    FindConditions(const CustomObject* spawner, const std::optional<std::vector<std::string>>& ids);

    /// True once the target object is known; looks it up in the registry until then.
    bool FindSpawnerInstance();
    /// Makes the target object the one named by `targetSpawner` when it is registered, resolves the actions there
    /// and points their parameter bags at them.
    void ReattachParameterParents();
    /// Whether this firing may go on. Stops at the first failing condition, so later ones keep their state.
    bool CheckConditions(bool apply) const;

    /// The object whose actions this trigger runs; null when it is not found.
    CustomObject* TargetSpawner() const { return targetSpawnerInstance.Get(); }

    std::optional<std::vector<std::string>> triggeredIDs;
    std::optional<std::vector<std::string>> conditionsIDs;
    /// One of the names of `GetTargetIDs`; empty is "Input".
    std::string targetID;
    bool AutoInit = true;
    /// Each firing first cancels this trigger's pending delayed firings.
    bool StopPreviousDelayedCalls = false;
    /// The object that caused a firing is not passed on.
    bool BlockCallerObject = false;
    ClearConditionBehaviour clearConditionBehaviour = ClearConditionBehaviour::Disabled;
    std::optional<std::vector<std::string>> clearConditionsIDs;
    /// The id of the object whose actions and conditions this trigger uses; empty is its own.
    std::string targetSpawner;
    /// Runs a random choice of `RandomizeAmount` actions instead of all.
    bool RandomizeTriggerCalls = false;
    std::int32_t RandomizeAmount = 1;
    /// Per action id.
    std::optional<std::map<std::string, std::shared_ptr<CustomElementParameters>>> actionParameters;

    // Not stored.
    std::vector<std::shared_ptr<CustomCondition>> conditions;
    std::vector<std::shared_ptr<CustomCondition>> clearConditions;
    std::vector<std::shared_ptr<CustomAction>> actions;
    bool Initialized = false;
    engine::Ref<CustomObject> targetSpawnerInstance;

    static void Describe(engine::TypeBuilder<CustomTrigger>& type);
};

/// The if of a scripted object: one yes or no question, asked when a trigger fires.
class CustomCondition : public CustomElement {
public:
    virtual bool CheckCondition() { return false; }

    static void Describe(engine::TypeBuilder<CustomCondition>& type);
};

/// The what of a scripted object. Each kind raises the pre and post events around the work it does, with the
/// target object; one that skips its work raises neither.
class CustomAction : public CustomElement {
public:
    /// Drops every listener of the four events before storing.
    void Serialize() override;

    /// Once, after its object has initialized.
    virtual void InitModification() {}
    /// When its object is disabled.
    virtual void DestroyModification() {}
    virtual void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters);
    /// For actions outside a scripted object: runs its routines on `host`, and applies with no parameters.
    virtual void ApplyModification(TargetObject target, Velmoran::TimingHost& host);
    virtual void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters);
    /// The scripted object `oldId` took the id `newId`: the action rewrites the object ids it keeps.
    virtual void UpdateTargetIDs(const std::string& /*oldId*/, const std::string& /*newId*/) {}

    engine::Event<TargetObject> PreApplied;
    engine::Event<TargetObject> PostApplied;
    engine::Event<TargetObject> PreCleared;
    engine::Event<TargetObject> PostCleared;

    /// Where the action runs its routines; not stored.
    engine::Ref<Velmoran::TimingHost> targetHost;

    static void Describe(engine::TypeBuilder<CustomAction>& type);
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
    void Add(const engine::TypeInfo& type, int number, std::string prefix);
};

struct TriggersData {
    static ElementTypeTable& Table();
    /// A new trigger of that number on `spawner`, with a free id; null for an unknown number.
    static std::shared_ptr<CustomTrigger> GetInstance(int type, CustomObject& spawner);
    /// The trigger classes in the order of their numbers.
    static std::vector<const engine::TypeInfo*> DeclaredTypes();
};
struct ConditionsData {
    static ElementTypeTable& Table();
    static std::shared_ptr<CustomCondition> GetInstance(int type, CustomObject& spawner);
    /// Without an object the id is the bare prefix.
    static std::shared_ptr<CustomCondition> GetInstance(int type);
};
struct ActionsData {
    static ElementTypeTable& Table();
    static std::shared_ptr<CustomAction> GetInstance(int type, CustomObject& spawner);
    static std::shared_ptr<CustomAction> GetInstance(int type);
    /// Stand-alone action type to the action type it stands for.
    static std::map<int, int>& StandaloneToActual();
};
class GameplayObjective;

struct GameplayObjectiveData {
    static ElementTypeTable& Table();
    /// A new objective of that kind (`GameplayObjectiveTypes`) with default settings; null for another number.
    static std::shared_ptr<GameplayObjective> GetInstance(int type);
};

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
    /// A selection mask: bit i for entry i; an index listed twice counts twice. Masks hold up to 31 entries.
    static std::int32_t GetMaskValue(const std::vector<int>& indexes);
    /// All of n entries selected: 2^n - 1, and 0 for n <= 0.
    static std::int32_t GetMaskMaxValue(int n);
    static std::vector<std::string> GetKeysFromMask(std::int32_t mask, const std::vector<std::string>& keys);
    static std::vector<std::string> GetAllKeys(const std::vector<std::string>& keys) { return keys; }
    /// For each selected key in order, the index of every equal entry of `keys`.
    static std::vector<int> GetIndexes(const std::vector<std::string>& selected, const std::vector<std::string>& keys);
    template <class Element>
    static std::vector<std::string> GetKeys(const std::vector<std::shared_ptr<Element>>& elements) {
        std::vector<std::string> keys;
        for (const auto& element : elements)
            keys.push_back(element ? element->idKey : std::string());
        return keys;
    }
    /// The actions that are a `T`, a preset action standing for the `T` it wraps; the rest are skipped.
    template <class T>
    static std::vector<std::shared_ptr<CustomElement>>
    ConvertType(const std::vector<std::shared_ptr<CustomAction>>& customs);
    /// A list of one kind seen as plain elements, in order, empty slots kept: the lists in which free ids are
    /// looked for.
    static std::vector<std::shared_ptr<CustomElement>>
    ConvertType(const std::vector<std::shared_ptr<CustomTrigger>>& list);
    static std::vector<std::shared_ptr<CustomElement>>
    ConvertType(const std::vector<std::shared_ptr<CustomCondition>>& list);
    static std::vector<std::shared_ptr<CustomElement>>
    ConvertType(const std::vector<std::shared_ptr<CustomAction>>& list);
    /// The objectives whose id is not `skippedId`, in order: the others an objective's id must differ from.
    static std::vector<std::shared_ptr<CustomElement>>
    ConvertType(const std::vector<std::shared_ptr<GameplayObjective>>& objectives, const std::string& skippedId);
};

/// An action of the shared preset configuration, standing in for it: each scripted object works on its own copy of
/// the configured action, made when the object sets up its presets. Listeners of the preset hear the copy's events.
class PresetModification : public CustomAction {
public:
    /// Takes the configured action itself.
    void Deserialize() override;
    /// Replaces the configured action by a copy of its own, owned by this action's object.
    void Instantiate();
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The key of the configured action.
    std::string actionID;
    /// The action it stands for; not stored.
    std::shared_ptr<CustomAction> action;

    static void Describe(engine::TypeBuilder<PresetModification>& type);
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
