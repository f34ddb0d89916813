#pragma once

#include "engine/core/event.h"
#include "level/serializable_transform_element.h"
#include "match/level_data.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
struct Collision;
}

namespace holdvane {

/// Every object that a level or scenery file places: it keeps the record it was placed from and reads its own
/// parameters when that record is applied. The kinds of element derive from it.
class LevelElement : public SerializableTransformElement {
public:
    /// A new record of the element as it stands now, its parameters holding `MinimumPerformanceClass`.
    LevelElementSerializable ElementSerializable();
    /// Applies the pose and takes the record's parameters (the same list, so later changes show in the record); a
    /// record without parameters reads none.
    void SetElementSerializable(std::shared_ptr<LevelElementSerializable> record);
    /// Puts the pose of the placed record back.
    void ResetTransformToDefault();

    const std::shared_ptr<LevelElementSerializable>& Record() const { return elementSerializable; }
    /// Null when the element has no parameter list. It lives in the record, which the element keeps.
    ParameterMap* Parameters() const { return elementParameters; }
    /// The parameter under a text or enumeration key; empty when absent.
    engine::Boxed Parameter(const engine::Boxed& key) const;

    std::string elementPath;
    /// Placed by a scenery file rather than a level file.
    bool SceneryTier = false;
    /// Devices of this class or slower leave the element out; -1 places it everywhere.
    std::int32_t disabledPerformanceClass = -1;

    /// Back to the element's start state, for kinds that change during a match.
    virtual void ResetObjectState() {}

    static void Describe(engine::TypeBuilder<LevelElement>& type);

protected:
    /// Before the parameters are read out for saving: a kind writes its keys.
    virtual void ElementParametersSaving() {}
    /// After a record was applied: a kind reads its keys.
    virtual void ElementParametersLoaded() {}

    /// Shapes the object's box collider from "_boxColliderCenter" and "_boxColliderSize", or, without a box, its
    /// sphere collider from "_sphereColliderSize" (a radius). A key that is missing or holds another kind is skipped.
    void LoadColliderParameters();
    /// Writes the same keys from the colliders as they stand.
    void SaveColliderParameters();

    std::shared_ptr<LevelElementSerializable> elementSerializable;
    ParameterMap* elementParameters = nullptr;
};

/// A level element whose parts keep their own poses in the record: each active part that carries a pose, the element
/// first and then its descendants in hierarchy order, is saved under "childTransform" and its number.
class LevelElementWithChildsTransform : public LevelElement {
public:
    static void Describe(engine::TypeBuilder<LevelElementWithChildsTransform>& type);

protected:
    void ElementParametersSaving() override;
    /// A part without a stored pose keeps the one it has.
    void ElementParametersLoaded() override;
};

/// A level element that stands in the cars' way: bot waypoints and the wind and lift zones build on it.
/// `collisionPenalty` is set by the level's authors and read by nothing yet.
class Obstacle : public LevelElement {
public:
    float collisionPenalty = 0; ///< s

    /// What a kind does when something hits it; nothing here, and nothing calls it yet.
    virtual void ReactToCollision(const engine::Collision& /*collision*/) {}

    static void Describe(engine::TypeBuilder<Obstacle>& type);
};

/// An element inside another element's template: it keeps a placed record like a level element, without a
/// performance class of its own.
class NestedLevelElement : public SerializableTransformElement {
public:
    /// A new record of the element as it stands now.
    LevelElementSerializable ElementSerializable();
    /// Applies the pose and takes the record's parameters; a record without parameters reads none.
    void SetElementSerializable(std::shared_ptr<LevelElementSerializable> record);

    /// Null when the element has no parameter list.
    ParameterMap* Parameters() const { return elementParameters; }
    engine::Boxed Parameter(const engine::Boxed& key) const;

    std::string elementPath;

    virtual void ResetObjectState() {}

    static void Describe(engine::TypeBuilder<NestedLevelElement>& type);

protected:
    virtual void ElementParametersSaving() {}
    virtual void ElementParametersLoaded() {}

    std::shared_ptr<LevelElementSerializable> elementSerializable;
    ParameterMap* elementParameters = nullptr;
};

/// Finds and clears the elements that levels placed.
class LevelElementManager {
public:
    /// Every active level-tier element of the loaded scenes.
    static std::vector<engine::Ref<LevelElement>> GetAllElements();
    /// Destroys those elements' objects; they go at the end of the frame.
    static void DestroyElements();
    /// The same as `DestroyElements`.
    static void ClearElements() { DestroyElements(); }
    /// Before a load or restart: raises `ClearingLevelElements`, recycles the pooled spawns and lets go of the
    /// player's car and the match's participants.
    static void ResetGameplayRelatedData();

    /// Pairs of placed elements, each pair once and the earlier first, that stand less than 1 cm apart: a check for
    /// level authors.
    static std::vector<std::pair<engine::Ref<LevelElement>, engine::Ref<LevelElement>>> GetDuplicates();
    /// Pairs of the listed elements whose drawn boxes overlap, each pair once: a check for level authors.
    std::vector<std::pair<engine::Ref<LevelElement>, engine::Ref<LevelElement>>> GetIntersections() const;

    static LevelElementManager& Instance();
    /// Elements gathered for the checks; the game itself adds none.
    std::vector<engine::Ref<LevelElement>> elements;

    static inline engine::Event<> ClearingLevelElements;
};

} // namespace holdvane
