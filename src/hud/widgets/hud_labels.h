#pragma once

#include "engine/scene/component.h"

#include <string>

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// Names the level group being played on the label of its own object: the group's name by its localized key, or the
/// group's id as it stands where no such group is configured. It follows the choice as it changes.
class SetGameModeName : public engine::Component {
public:
    /// What the label shows for that group.
    static void Apply(Velmoran::UI::Label& label, const std::string& groupID);

    static void Describe(engine::TypeBuilder<SetGameModeName>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnGroupChanged(std::string groupID);
};

/// Names the loaded level on the label of its own object: "level7" shows as 7, a name that is no number is shown by
/// its localized key.
class SetLevelName : public engine::Component {
public:
    static void Apply(Velmoran::UI::Label& label, const std::string& levelName);

    static void Describe(engine::TypeBuilder<SetLevelName>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnLevelLoaded();
};

/// Shrinks its object on screens narrower than 1.7 wide to 1 tall (4:3, 16:10), where the element would crowd its
/// neighbours; wider screens keep it as it is.
class SetScaleOnAspect : public engine::Component {
public:
    float scale = 0.55f;

    /// Applies the scale for that aspect (width / height).
    void ApplyFor(float aspect);

    static void Describe(engine::TypeBuilder<SetScaleOnAspect>& type);

private:
    void OnCreate() override;
};

} // namespace holdvane
