/*
 * Holds the machinery shared by scripted elements: type tables that create them by number,
 * look-ups by key, and the targets and checks that triggers use. Stored triggers name conditions
 * by idKey, and InitTrigger turns those keys into pointers on the target spawner, which
 * CheckConditions then relies on. PresetModification stands in for an action from the shared
 * config: Instantiate makes its own copy, InitModification relays that copy's events, and apply
 * and clear calls are passed on. The config node restores its actions in Deserialize and can
 * filter them against the action table, which has to be filled first.
 */
#include "level/scripting/custom_element.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_host.h"
#include "foundation/util/object_serializer.h"
#include "framework/serialization/binary_serializer.h"
#include "level/scripting/custom_object.h"
#include "level/scripting/preset_custom_object_config_node.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <algorithm>
#include <exception>

namespace holdvane {

namespace {

// Creates the element registered under a type number, or returns null when the number is unknown,
// the class cannot be created or it is not an Element. The key is chosen before the element joins
// the list, so the new element is not yet among its spawner's when GetUnusedID runs. Without a
// spawner the key is the bare prefix, so two elements of one type made that way share a key.
template <class Element, class List>
std::shared_ptr<Element> MakeElement(const ElementTypeTable& table, int type, CustomObject* spawner, List* list) {
    const engine::TypeInfo* kind = table.TypeOfNumber(type);
    if (!kind || !kind->CanCreate())
        return nullptr;
    auto element = kind->Create().template ShareAs<Element>();
    if (!element)
        return nullptr;
    element->mySpawner = spawner;
    const auto name = table.defaultNames.find(type);
    const std::string prefix = name == table.defaultNames.end() ? std::string() : name->second;
    element->idKey = spawner ? spawner->GetUnusedID<Element>(prefix) : prefix;
    if (list)
        list->push_back(element);
    return element;
}

/// The registered class of `object`; null for a class that was never described, which no table holds either.
template <class Base>
const engine::TypeInfo* RealClass(const Base& object) {
    // The const_cast only serves the look-up's signature. A failed look-up becomes null here, so
    // callers have to expect null as a class.
    try {
        return engine::TypeOf<Base>().MostDerived(const_cast<Base*>(&object)).type;
    } catch (const engine::TypeError&) {
        return nullptr;
    }
}

// Empty entries are skipped and the first match wins, so a later element with the same key cannot
// be found this way.
template <class Element>
std::shared_ptr<Element> FirstWithKey(const std::vector<std::shared_ptr<Element>>& list, const std::string& key) {
    for (const auto& element : list)
        if (element && element->idKey == key)
            return element;
    return nullptr;
}

// An empty car reference gives an empty target rather than being dereferenced.
TargetObject ObjectOf(const MultiplayerInitVoxel::CarRef& car) {
    return car ? TargetObject(car->Object()) : TargetObject();
}

} // namespace

// Look-ups.

std::shared_ptr<CustomAction> CustomElement::FindModificationByKey(const CustomObject* spawner,
                                                                   const std::string& key) {
    if (!spawner)
        return nullptr;
    // Own keys and the keys of wrapped actions are tested in one pass, so list order decides
    // between them: a preset at index 0 whose inner action is called "a" wins over a plain action
    // "a" at index 1.
    for (const auto& action : spawner->customActions) {
        if (!action)
            continue;
        if (action->idKey == key)
            return action;
        // A match on the inner key returns the wrapped action itself, not the preset around it.
        if (const auto preset = std::dynamic_pointer_cast<PresetModification>(action);
            preset && preset->action && preset->action->idKey == key)
            return preset->action;
    }
    return nullptr;
}

std::shared_ptr<CustomTrigger> CustomElement::FindTriggerByKey(const CustomObject* spawner, const std::string& key) {
    return spawner ? FirstWithKey(spawner->customTriggers, key) : nullptr;
}

std::shared_ptr<CustomCondition> CustomElement::FindConditionByKey(const CustomObject* spawner,
                                                                   const std::string& key) {
    return spawner ? FirstWithKey(spawner->customConditions, key) : nullptr;
}

// Triggers.

const std::vector<std::string>& CustomTrigger::GetTargetIDs() {
    // GetTargets compares targetID with these same texts, so a name changed here has to change
    // there too, and stored triggers with the old name would then match nothing.
    static const std::vector<std::string> names{"Input", "Local Player", "All Real Players", "All Bots", "All Players"};
    return names;
}

// Resolves targetID to a list of objects at the moment of the call. An empty ID is written back as
// "Input", so the member itself changes, and an unrecognised ID gives an empty list.
std::vector<TargetObject> CustomTrigger::GetTargets(TargetObject input) {
    if (targetID.empty())
        targetID = "Input";
    std::vector<TargetObject> targets;
    // The caller's object is passed through as it is, so the list has one entry even if that
    // object is empty.
    if (targetID == "Input") {
        targets.push_back(input);
        return targets;
    }
    if (targetID == "Local Player") {
        // Without a local car the list stays empty, so callers cannot count on one entry here.
        if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
            targets.push_back(ObjectOf(car));
        return targets;
    }
    const bool real = targetID == "All Real Players";
    const bool bots = targetID == "All Bots";
    if (!real && !bots && targetID != "All Players")
        return targets;
    for (const auto& car : MultiplayerInitVoxel::cars) {
        // An empty entry ends the walk, so only cars ahead of the first one are considered.
        if (!car)
            break;
        // For "All Players" both flags are false and nothing is skipped. For "All Bots" a car with
        // AI unset is passed over.
        if ((real && car->AI) || (bots && !car->AI))
            continue;
        targets.push_back(ObjectOf(car));
    }
    return targets;
}

// Resolves keys in the order of ids, so that is also the order in which the conditions are
// checked. A key that is not found is left out without a message, and a key listed twice is
// checked twice.
std::vector<std::shared_ptr<CustomCondition>>
CustomTrigger::FindConditions(const CustomObject* spawner, const std::optional<std::vector<std::string>>& ids) {
    std::vector<std::shared_ptr<CustomCondition>> found;
    if (!ids)
        return found;
    for (const std::string& key : *ids)
        if (auto condition = FindConditionByKey(spawner, key))
            found.push_back(std::move(condition));
    return found;
}

bool CustomTrigger::FindSpawnerInstance() {
    // Once found, the spawner is kept and a later change of targetSpawner is not looked at here;
    // ReattachParameterParents does search again.
    if (targetSpawnerInstance)
        return true;
    // An empty name means the trigger's own spawner. With neither a name nor mySpawner the result
    // is false.
    if (targetSpawner.empty()) {
        if (mySpawner)
            targetSpawnerInstance = *mySpawner;
    } else {
        targetSpawnerInstance = CustomObject::FindCustomSpawn(targetSpawner);
    }
    return static_cast<bool>(targetSpawnerInstance);
}

// Rebuilds the action list and the parents of the parameter bags for a trigger that may already be
// initialised. A named spawner is searched for again, but if the search fails the earlier instance
// stays in use.
void CustomTrigger::ReattachParameterParents() {
    if (!targetSpawner.empty())
        if (const auto found = CustomObject::FindCustomSpawn(targetSpawner))
            targetSpawnerInstance = found;
    if (!targetSpawnerInstance)
        return;
    actions = FindActions<CustomAction>(targetSpawnerInstance.Get(), std::nullopt);
    if (!actionParameters)
        return;
    // Bags are matched to actions by idKey. The parent is set from action.get(), which hands over
    // no ownership; the shared pointers are held in actions.
    for (const auto& action : actions)
        if (const auto bag = actionParameters->find(action->idKey); bag != actionParameters->end() && bag->second)
            bag->second->parent = action.get();
}

// Resolves the stored names into pointers once. Initialized is set only at the very end, so a
// trigger whose spawner was not found can be initialised by a later call.
void CustomTrigger::InitTrigger() {
    if (Initialized)
        return;
    if (!FindSpawnerInstance()) {
        engine::LogError("FAILED TO FIND TARGET SPAWNER FOR TRIGGER, Object {} / ID {}",
                         mySpawner ? mySpawner->IdKey() : std::string(), idKey);
        return;
    }
    CustomObject* target = targetSpawnerInstance.Get();
    actions = FindActions<CustomAction>(target, std::nullopt);
    if (actionParameters)
        for (const auto& action : actions)
            if (const auto bag = actionParameters->find(action->idKey); bag != actionParameters->end() && bag->second)
                bag->second->parent = action.get();
    // Keys are looked up on the target spawner, which may differ from mySpawner, so conditionsIDs
    // must name conditions that exist there.
    conditions = FindConditions(target, conditionsIDs);
    // The separate clear list is resolved only for the one behaviour that reads it in
    // CheckConditions.
    if (clearConditionBehaviour == ClearConditionBehaviour::DifferentThanApply)
        clearConditions = FindConditions(target, clearConditionsIDs);
    Initialized = true;
}

// Joins the conditions with AND; an empty list passes. For a clear call, Disabled passes at once,
// SameAsApply reuses the apply list and DifferentThanApply uses its own.
bool CustomTrigger::CheckConditions(bool apply) const {
    const std::vector<std::shared_ptr<CustomCondition>>* list = &conditions;
    if (!apply) {
        if (clearConditionBehaviour == ClearConditionBehaviour::Disabled)
            return true;
        if (clearConditionBehaviour == ClearConditionBehaviour::DifferentThanApply)
            list = &clearConditions;
    }
    // Stopping at the first failure matters because some checks change state: a CallLimitCondition
    // placed after a failing condition is not asked and does not count. With SameAsApply, one with
    // limit 1 that passed on apply fails on clear.
    for (const auto& condition : *list)
        if (condition && !condition->CheckCondition())
            return false;
    return true;
}

// Actions.

void CustomAction::Serialize() {
    // Drops the event handlers before the action is written; the base class writes nothing itself.
    // Whoever listens has to subscribe again afterwards.
    PreApplied.Clear();
    PostApplied.Clear();
    PreCleared.Clear();
    PostCleared.Clear();
}

void CustomAction::ApplyModification(TargetObject, const std::shared_ptr<CustomElementParameters>&) {}

// The host is stored before the call, so an override can already read targetHost. It stays set
// afterwards, and the parameters are null on this path.
void CustomAction::ApplyModification(TargetObject target, Velmoran::TimingHost& host) {
    targetHost = host;
    ApplyModification(std::move(target), nullptr);
}

void CustomAction::ClearModification(TargetObject, const std::shared_ptr<CustomElementParameters>&) {}

// Preset actions.

void PresetModification::Deserialize() {
    // Here action is the config's own object, shared with whoever else looks it up; Instantiate
    // later swaps it for a copy. Without a config, action keeps its current value.
    CustomAction::Deserialize();
    if (const auto config = CustomObject::PresetConfig())
        action = config->FindAction(actionID);
}

// Gives this preset a copy of the configured action by writing it to bytes and reading it back, so
// that running state is not shared between presets with the same actionID. Call it before
// InitModification, which attaches to whatever action holds at that time.
void PresetModification::Instantiate() {
    const auto config = CustomObject::PresetConfig();
    const std::shared_ptr<CustomAction> configured = config ? config->FindAction(actionID) : nullptr;
    if (!configured) {
        engine::LogError("Failed to Load Preset action {}", actionID);
        // With action empty, the init, destroy, apply and clear calls of this preset do nothing.
        action.reset();
        return;
    }
    // Serialize has to come first: the base version clears the handlers, and overrides can bring
    // their stored form up to date before the bytes are made.
    configured->Serialize();
    const engine::Bytes blob = Velmoran::BinarySerializer::Serialize(configured);
    action = Velmoran::BinarySerializer::Deserialize<std::shared_ptr<CustomAction>>(blob);
    if (!action)
        return;
    // The copy gets this preset's spawner before Deserialize, so that an override can use
    // mySpawner while it restores itself.
    action->mySpawner = mySpawner;
    action->Deserialize();
}

// Relays the four events of the wrapped action, so that listeners on the preset hear them as if it
// had acted itself. The relays are added after the inner initialisation, so events raised during
// it are not passed on.
void PresetModification::InitModification() {
    if (!action)
        return;
    action->InitModification();
    action->PreApplied.Add(this, [this](TargetObject target) { PreApplied.Raise(target); });
    action->PostApplied.Add(this, [this](TargetObject target) { PostApplied.Raise(target); });
    action->PreCleared.Add(this, [this](TargetObject target) { PreCleared.Raise(target); });
    action->PostCleared.Add(this, [this](TargetObject target) { PostCleared.Raise(target); });
}

void PresetModification::DestroyModification() {
    if (action)
        action->DestroyModification();
}

// Raises nothing itself: PreApplied and PostApplied reach the preset's listeners only when the
// wrapped action raises them.
void PresetModification::ApplyModification(TargetObject target,
                                           const std::shared_ptr<CustomElementParameters>& parameters) {
    if (action)
        action->ApplyModification(std::move(target), parameters);
}

void PresetModification::ClearModification(TargetObject target,
                                           const std::shared_ptr<CustomElementParameters>& parameters) {
    if (action)
        action->ClearModification(std::move(target), parameters);
}

// The index is tested before the cast to size_t, because -1 would turn into a huge index.
std::shared_ptr<CustomAction> PresetCustomObjectConfigNode::FindAction(const std::string& id) const {
    const int index = FindActionIndex(id);
    return index < 0 ? nullptr : actions[static_cast<std::size_t>(index)];
}

int PresetCustomObjectConfigNode::FindActionIndex(const std::string& id) const {
    for (std::size_t index = 0; index < actions.size(); ++index)
        if (actions[index] && actions[index]->idKey == id)
            return static_cast<int>(index);
    return -1;
}

// An empty entry gives an empty string instead of being skipped, so position i here is still
// position i in actions.
std::vector<std::string> PresetCustomObjectConfigNode::GetActionIDs() const {
    std::vector<std::string> ids;
    for (const auto& action : actions)
        ids.push_back(action ? action->idKey : std::string());
    return ids;
}

// Sets one bit per index: {0, 2} gives 1 + 4 = 5. The bits are added, so the indexes have to be
// distinct. Indexes outside 0 to 31 are ignored, and the unsigned mask lets index 31 use the top
// bit, which makes the result negative.
std::int32_t MultiselectHelper::GetMaskValue(const std::vector<int>& indexes) {
    std::uint32_t mask = 0;
    for (const int index : indexes)
        if (index >= 0 && index < 32)
            mask += 1u << index;
    return static_cast<std::int32_t>(mask);
}

// The mask with the lowest n bits set: n = 3 gives 8 - 1 = 7. From 31 on the result is capped,
// which also avoids a shift by 32 or more, undefined for a 32-bit value.
std::int32_t MultiselectHelper::GetMaskMaxValue(int n) {
    if (n <= 0)
        return 0;
    return n >= 31 ? INT32_MAX : static_cast<std::int32_t>((1u << n) - 1);
}

// The reverse of GetMaskValue: mask 5 with keys a, b, c selects a and c. Keys past the 32nd have
// no bit and are never selected.
std::vector<std::string> MultiselectHelper::GetKeysFromMask(std::int32_t mask, const std::vector<std::string>& keys) {
    std::vector<std::string> selected;
    for (std::size_t i = 0; i < keys.size() && i < 32; ++i)
        if (static_cast<std::uint32_t>(mask) & (1u << i))
            selected.push_back(keys[i]);
    return selected;
}

// Results follow the order of selected: {c, a} against {a, b, c} gives {2, 0}. An unknown name
// adds nothing, and a name that occurs twice in keys adds both positions.
std::vector<int> MultiselectHelper::GetIndexes(const std::vector<std::string>& selected,
                                               const std::vector<std::string>& keys) {
    std::vector<int> indexes;
    for (const std::string& key : selected)
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                indexes.push_back(static_cast<int>(i));
    return indexes;
}

namespace {

// The iterator range converts each pointer to the base class and shares ownership with the source
// list. Empty entries stay, so positions match.
template <class Element>
std::vector<std::shared_ptr<CustomElement>> AsElements(const std::vector<std::shared_ptr<Element>>& list) {
    return {list.begin(), list.end()};
}

} // namespace

std::vector<std::shared_ptr<CustomElement>>
MultiselectHelper::ConvertType(const std::vector<std::shared_ptr<CustomTrigger>>& list) {
    return AsElements(list);
}

std::vector<std::shared_ptr<CustomElement>>
MultiselectHelper::ConvertType(const std::vector<std::shared_ptr<CustomCondition>>& list) {
    return AsElements(list);
}

std::vector<std::shared_ptr<CustomElement>>
MultiselectHelper::ConvertType(const std::vector<std::shared_ptr<CustomAction>>& list) {
    return AsElements(list);
}

// Leaves out empty entries and the objective with skippedId, so positions in the result need not
// match those in objectives.
std::vector<std::shared_ptr<CustomElement>>
MultiselectHelper::ConvertType(const std::vector<std::shared_ptr<GameplayObjective>>& objectives,
                               const std::string& skippedId) {
    std::vector<std::shared_ptr<CustomElement>> others;
    for (const auto& objective : objectives)
        if (objective && objective->idKey != skippedId)
            others.push_back(objective);
    return others;
}

// The actions prepare themselves before the list is encoded, since the text holds whatever state
// they have at that point. An empty list returns first and leaves actionsSerialized untouched.
void PresetCustomObjectConfigNode::Serialize() {
    if (actions.empty())
        return;
    for (const auto& action : actions)
        if (action)
            action->Serialize();
    actionsSerialized = Velmoran::ObjectSerializer::Serialize(actions);
}

// Runs after the node's fields are read. Stored text, when present, replaces the whole actions
// list; when it is empty, the listed actions stay and their own Deserialize is not called here.
void PresetCustomObjectConfigNode::Deserialize() {
    if (actionsSerialized.empty())
        return;
    try {
        actions =
            Velmoran::ObjectSerializer::Deserialize<std::vector<std::shared_ptr<CustomAction>>>(actionsSerialized);
    } catch (const std::exception& error) {
        // The presets read as plain entries, if any, stay.
        engine::LogError("The stored preset actions cannot be read ({}); the listed ones are kept", error.what());
        return;
    }
    // Starts only once the whole list is decoded, so each action restores itself with the full
    // list in place.
    for (const auto& action : actions)
        if (action)
            action->Deserialize();
}

// Removes entries that cannot serve as presets: empty ones, classes missing from the action table,
// and presets themselves. It depends on ActionsData::Table being filled, because with an empty
// table each action would be removed. Later entries move up, so indexes taken before are no longer
// valid.
void PresetCustomObjectConfigNode::KeepScriptingActionsOnly() {
    std::erase_if(actions, [](const std::shared_ptr<CustomAction>& action) {
        if (!action) {
            engine::LogError("A preset action is empty; ignored");
            return true;
        }
        const engine::TypeInfo* type = RealClass<CustomElement>(*action);
        // The null test comes first, so an undescribed class is never looked up in the table.
        // PresetModification is refused even if registered, which keeps a preset from wrapping
        // another.
        if (!type || !ActionsData::Table().typeToEnum.contains(type) || type == &engine::TypeOf<PresetModification>()) {
            engine::LogError("Preset action {} is of class {}, which is no scripting action; ignored", action->idKey,
                             type ? type->name : std::string("unknown"));
            return true;
        }
        return false;
    });
}

// Type tables.

int ElementTypeTable::TypeNumber(const engine::TypeInfo* type) const {
    // An unregistered class gives 0, so a class registered under 0 could not be told apart from
    // it.
    const auto found = typeToEnum.find(type);
    return found == typeToEnum.end() ? 0 : found->second;
}

// Searches the map backwards by value, so the cost grows with the number of types, and numbers
// should be unique for a definite answer.
const engine::TypeInfo* ElementTypeTable::TypeOfNumber(int number) const {
    for (const auto& [type, value] : typeToEnum)
        if (value == number)
            return type;
    return nullptr;
}

// Classes are keyed by the address of their TypeInfo, so type must outlive the table and be the
// same object that later look-ups pass. Adding a class again replaces its number, but the prefix
// under the old number remains.
void ElementTypeTable::Add(const engine::TypeInfo& type, int number, std::string prefix) {
    typeToEnum[&type] = number;
    defaultNames[number] = std::move(prefix);
}

// A function-local static is built on the first call, so registration code that runs during static
// initialisation still finds a ready table. Each kind of element has its own, so the same number
// can be used in two of them.
ElementTypeTable& TriggersData::Table() {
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
std::map<int, int>& ActionsData::StandaloneToActual() {
    static std::map<int, int> table;
    return table;
}

std::shared_ptr<CustomTrigger> TriggersData::GetInstance(int type, CustomObject& spawner) {
    return MakeElement<CustomTrigger>(Table(), type, &spawner, &spawner.customTriggers);
}
// Passing through an ordered map sorts the classes by number: 7, 2, 5 come out as 2, 5, 7. Where
// two classes share a number, emplace keeps only the first one met.
std::vector<const engine::TypeInfo*> TriggersData::DeclaredTypes() {
    std::map<int, const engine::TypeInfo*> byNumber;
    for (const auto& [type, number] : Table().typeToEnum)
        byNumber.emplace(number, type);
    std::vector<const engine::TypeInfo*> types;
    for (const auto& [number, type] : byNumber)
        types.push_back(type);
    return types;
}

std::shared_ptr<CustomCondition> ConditionsData::GetInstance(int type, CustomObject& spawner) {
    return MakeElement<CustomCondition>(Table(), type, &spawner, &spawner.customConditions);
}
// Makes a condition that belongs to no spawner and joins no list. The cast gives the null pointer
// a type, from which the List parameter is deduced.
std::shared_ptr<CustomCondition> ConditionsData::GetInstance(int type) {
    return MakeElement<CustomCondition>(Table(), type, nullptr,
                                        static_cast<std::vector<std::shared_ptr<CustomCondition>>*>(nullptr));
}
// The new action is also appended to the spawner's customActions, so the caller need not add it.
std::shared_ptr<CustomAction> ActionsData::GetInstance(int type, CustomObject& spawner) {
    return MakeElement<CustomAction>(Table(), type, &spawner, &spawner.customActions);
}
std::shared_ptr<CustomAction> ActionsData::GetInstance(int type) {
    return MakeElement<CustomAction>(Table(), type, nullptr,
                                     static_cast<std::vector<std::shared_ptr<CustomAction>>*>(nullptr));
}

const engine::TypeInfo* CustomElementData::ClassOf(const CustomElement& element) {
    const CustomElement* looked = &element;
    // A preset stands for the action it wraps, unless that is only the plain base.
    if (const auto* preset = dynamic_cast<const PresetModification*>(&element); preset && preset->action) {
        // A wrapped action of an undescribed class gives null here, which differs from
        // CustomAction, so the final result is null and not the preset's class.
        const engine::TypeInfo* wrapped = RealClass<CustomElement>(*preset->action);
        if (wrapped != &engine::TypeOf<CustomAction>())
            looked = preset->action.get();
    }
    return RealClass<CustomElement>(*looked);
}

// Descriptions.

void CustomElementParameters::Describe(engine::TypeBuilder<CustomElementParameters>& type) {
    type.Name("Holdvane.CustomElementParameters");
    type.Field("parameters", &CustomElementParameters::parameters);
}

// mySpawner is not registered; MakeElement and PresetModification::Instantiate set it on the
// elements they make.
void CustomElement::Describe(engine::TypeBuilder<CustomElement>& type) {
    type.Name("Holdvane.CustomElement");
    type.Field("idKey", &CustomElement::idKey);
    type.Field("serializedData", &CustomElement::serializedData);
}

void Describe(engine::TypeBuilder<ClearConditionBehaviour>& type) {
    type.Name("Holdvane.ClearConditionBehaviour");
    type.Value("Disabled", ClearConditionBehaviour::Disabled)
        .Value("SameAsApply", ClearConditionBehaviour::SameAsApply)
        .Value("DifferentThanApply", ClearConditionBehaviour::DifferentThanApply);
}

// Only names and settings are registered. The resolved spawner, actions and conditions, and
// Initialized, are left out because InitTrigger works them out from these names.
void CustomTrigger::Describe(engine::TypeBuilder<CustomTrigger>& type) {
    type.Name("Holdvane.CustomTrigger");
    type.Base<CustomElement>();
    type.Field("triggeredIDs", &CustomTrigger::triggeredIDs);
    type.Field("conditionsIDs", &CustomTrigger::conditionsIDs);
    type.Field("targetID", &CustomTrigger::targetID);
    type.Field("AutoInit", &CustomTrigger::AutoInit);
    type.Field("StopPreviousDelayedCalls", &CustomTrigger::StopPreviousDelayedCalls);
    type.Field("BlockCallerObject", &CustomTrigger::BlockCallerObject);
    type.Field("clearConditionBehaviour", &CustomTrigger::clearConditionBehaviour);
    type.Field("clearConditionsIDs", &CustomTrigger::clearConditionsIDs);
    type.Field("targetSpawner", &CustomTrigger::targetSpawner);
    type.Field("RandomizeTriggerCalls", &CustomTrigger::RandomizeTriggerCalls);
    type.Field("RandomizeAmount", &CustomTrigger::RandomizeAmount);
    type.Field("actionParameters", &CustomTrigger::actionParameters);
}

void CustomCondition::Describe(engine::TypeBuilder<CustomCondition>& type) {
    type.Name("Holdvane.CustomCondition");
    type.Base<CustomElement>();
}

void CustomAction::Describe(engine::TypeBuilder<CustomAction>& type) {
    type.Name("Holdvane.CustomAction");
    type.Base<CustomElement>();
}

// The wrapped action is not registered, only its ID, so it has to be fetched from the config
// through Deserialize or Instantiate.
void PresetModification::Describe(engine::TypeBuilder<PresetModification>& type) {
    type.Name("Holdvane.PresetModification");
    type.Base<CustomAction>();
    type.Field("actionID", &PresetModification::actionID);
}

void PresetCustomObjectConfigNode::Describe(engine::TypeBuilder<PresetCustomObjectConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("actionsSerialized", &PresetCustomObjectConfigNode::actionsSerialized);
    type.Field("actions", &PresetCustomObjectConfigNode::actions);
    // Deserialize needs both fields above: it reads actionsSerialized and falls back on actions,
    // so it is hooked to run after reading.
    type.AfterRead(&PresetCustomObjectConfigNode::Deserialize);
}

} // namespace holdvane
