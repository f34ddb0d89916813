#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Text;
} // namespace engine

namespace holdvane {

/// Shows the loading progress on the loading window as a number and a filled bar; its `parent` appears once a value
/// arrives.
class LoadingBar : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> slider; ///< its fill amount is the progress
    engine::Ref<engine::SceneObject> parent;

    static void Describe(engine::TypeBuilder<LoadingBar>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(std::int32_t value);
};

/// A spinner of image fragments on a circle: a head runs around it and a fading trail follows.
class LoadingFragment : public engine::Component {
public:
    /// Places the fragment at its share of the circle and takes its colour as the base.
    void Init(float percent, float radius);
    /// Alpha from 0 just behind the head to almost 1 at the trail's end, 0 elsewhere.
    void RefreshImage(float maxPercent, float minPercent, float disparity);

    float FragmentPercent() const { return fragmentPercent; }
    float Alpha() const;

    static void Describe(engine::TypeBuilder<LoadingFragment>& type);

private:
    engine::Ref<engine::Image> img;
    float fragmentPercent = 0;
    engine::Color baseColor{1, 1, 1, 1};
};

class LoadingHandler : public engine::Component {
public:
    std::vector<engine::Ref<LoadingFragment>> fragments;
    float radius = 100;      ///< canvas units
    float rotationSpeed = 1; ///< turns per second; the sign gives the direction
    float disparity = 0.5f;  ///< the trail's length, as a share of a turn

    void Init();

    static void Describe(engine::TypeBuilder<LoadingHandler>& type);

protected:
    void OnStart() override;

private:
    void OnFrame() override;
    void Refresh();

    float maxPercent = 0;
    float minPercent = 0;
    float direction = 1;
};

/// Makes the scene that holds its object the one new objects go to, once the object starts: a scene loaded beside
/// others marks itself as the one in charge.
class SetSceneAsActive : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SetSceneAsActive>& type);

protected:
    void OnStart() override;
};

} // namespace holdvane
