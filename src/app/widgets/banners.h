#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// Dresses a league banner for one of the five leagues: its sprite, its light and dark tier colours and the league's
/// own object.
class BannerAssigner : public engine::Component {
public:
    static constexpr int LeagueCount = 5;

    /// Leagues outside 0 to 4 show league 0; an index beyond the tier colours changes nothing.
    void ChangeBanner(int index);
    /// Reloads the tier colours.
    void AssigneColors();
    int Index() const { return index; }

    std::vector<engine::Ref<engine::Image>> bckRectangles;
    std::vector<engine::Ref<engine::Image>> badges;
    std::vector<engine::Ref<engine::Image>> badgeRectangles;
    std::vector<engine::Ref<engine::SceneObject>> league;
    engine::Ref<engine::Image> glow;
    engine::Ref<engine::Image> glow2;
    std::vector<engine::Ref<engine::Image>> bannerImages;
    engine::Ref<Velmoran::UI::Label> leagueLabel;
    std::vector<engine::Ref<engine::Image>> additionalColorImagesLight;
    std::vector<engine::Ref<engine::Image>> additionalColorImagesDark;
    std::vector<std::shared_ptr<engine::Sprite>> banners;

    static void Describe(engine::TypeBuilder<BannerAssigner>& type);

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

    std::vector<engine::Color> lightColors;
    std::vector<engine::Color> darkColors;
    int index = -1;
};

/// Gives the space kept for an ad banner back to the layout when banner ads are off.
class BannerUIAdjustment : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> ScaleReset;
    std::vector<engine::Ref<engine::RectTransform>> AnchoredPositionReset;

    static void Describe(engine::TypeBuilder<BannerUIAdjustment>& type);

private:
    void OnCreate() override;
};

/// Stretches the graphic it sits beside over the whole root canvas, each time it is enabled, optionally keeping its
/// aspect and a least width.
class FitRectToScreen : public engine::Component {
public:
    bool xAxis = true;
    bool yAxis = true;
    bool useMinWidth = false;
    float minWidth = 0; ///< canvas units
    bool maintainAspect = false;
    /// Width over height; 0 takes it from the graphic when first enabled.
    float aspect = 0;

    static void Describe(engine::TypeBuilder<FitRectToScreen>& type);

private:
    void OnEnable() override;
};

} // namespace holdvane
