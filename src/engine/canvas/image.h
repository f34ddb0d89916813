#pragma once

#include "engine/canvas/graphic.h"

namespace engine {

class Sprite;
class Texture;

enum class ImageType : std::uint8_t {
    Simple,
    Sliced, ///< The sprite's borders keep their size; the middle stretches.
    Filled, ///< Only a part is shown, `fillAmount` of it, as `fillMethod` says.
};

enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

enum class GradientDirection : std::uint8_t { None, Vertical, Horizontal };

/// A sprite, or a plain colour without one, with the looks that screens animate: a gradient towards a second colour,
/// a shine that sweeps across, a dissolve into cells and a wipe. All of these are made of triangles and vertex colours,
/// so they batch with everything else.
class Image : public Graphic {
public:
    std::shared_ptr<engine::Sprite> Sprite() const { return sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> value);
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);
    /// 0 shows it whole, 1 not at all.
    void SetDissolve(float amount);
    /// Where the shine's band stands, 0 at the left edge to 1 at the right; below 0 there is none.
    void SetShine(float position);
    /// 0 shows it whole; up to 1 it is wiped away from the left.
    void SetTransition(float amount);
    /// Sizes it as its sprite is.
    void SetNativeSize();
    /// The sprite's size in canvas units, or none without one.
    Vector2 PreferredSize() const;

    std::shared_ptr<Texture> MainTexture() const override;

    std::shared_ptr<engine::Sprite> sprite;
    ImageType type = ImageType::Simple;
    /// Keeps the sprite's proportions inside the rectangle.
    bool preserveAspect = false;
    bool fillCenter = true;
    /// Scales a sliced sprite's borders.
    float pixelsPerUnitMultiplier = 1;

    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    GradientDirection gradient = GradientDirection::None;
    /// Towards the top, or the right.
    Color gradientColor = Color::white;

    float dissolve = 0;
    /// Cells across the shorter side.
    int dissolveCells = 12;
    float shine = -1;
    float shineWidth = 0.2f; ///< of the width
    Color shineColor{1, 1, 1, 0.6f};
    float transition = 0;

    static void Describe(TypeBuilder<Image>& type);

protected:
    void Populate(GraphicMesh& mesh, const MeshContext& context) override;

private:
    void Simple(GraphicMesh& mesh, const engine::Rect& area, const engine::Rect& uv);
    void Sliced(GraphicMesh& mesh, const engine::Rect& area, const engine::Rect& uv);
    void Filled(GraphicMesh& mesh, const engine::Rect& area, const engine::Rect& uv);
    void Shine(GraphicMesh& mesh, const engine::Rect& area);
    /// The colour at a point of the rectangle, with the gradient.
    Color32 ColorAt(const engine::Rect& area, Vector2 point) const;
};

/// A texture as it is, such as what a camera draws into a render texture.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> MainTexture() const override { return texture; }
    void SetTexture(std::shared_ptr<Texture> value);

    std::shared_ptr<Texture> texture;
    /// The part of the texture shown, as fractions.
    engine::Rect uvRect{0, 0, 1, 1};

    static void Describe(TypeBuilder<RawImage>& type);

protected:
    void Populate(GraphicMesh& mesh, const MeshContext& context) override;
};

} // namespace engine
