/*
 * Turns sprites and image settings into the triangles that a canvas graphic draws. A sprite names
 * a pixel rectangle of a texture, and an atlas makes such sprites on demand and keeps them. The
 * image setters only store a value and mark the vertices dirty; Populate does the work at the next
 * rebuild. It first settles the area (aspect, then transition), then builds a plain, sliced or
 * filled mesh, then applies dissolve, and adds the shine last. The raw image skips all of this and
 * draws one quad.
 */
#include "engine/canvas/image.h"

#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

namespace engine {

// Sprites.

Rect Sprite::PixelRect() const {
    // A rectangle without area stands for the whole texture. With no texture either, one pixel is
    // returned, so that code dividing by the size does not meet zero.
    if (rect.width > 0 && rect.height > 0)
        return rect;
    return texture ? engine::Rect{0, 0, float(texture->Width()), float(texture->Height())} : engine::Rect{0, 0, 1, 1};
}

std::shared_ptr<Sprite> Sprite::WholeTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
    if (!texture)
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    // The name must be read before the texture is moved into the sprite below, which leaves this
    // pointer null.
    sprite->SetName(texture->Name());
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->texture = std::move(texture); // no rect: the whole texture
    return sprite;
}

Rect Sprite::UvRect() const {
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return {0, 0, 1, 1};
    const engine::Rect pixels = PixelRect();
    const Vector2 size(texture->Size());
    // Pixels to fractions of the texture: {64, 0, 32, 32} in a texture of 128 by 64 gives {0.5, 0,
    // 0.25, 0.5}.
    return {pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y};
}

void Sprite::Describe(TypeBuilder<Sprite>& type) {
    type.Base<Asset>();
    type.Field("texture", &Sprite::texture);
    type.Field("rect", &Sprite::rect);
    type.Field("border", &Sprite::border);
    type.Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
    type.AfterRead([](Sprite& sprite) {
        // Written as a negation so that NaN is refused too. Sliced divides by this value.
        if (!(sprite.pixelsPerUnit > 0))
            throw ContentError("a sprite's pixelsPerUnit is positive");
    });
    // "Sprites/Ui/panel" is the sprite "panel" of the atlas "Sprites/Ui".
    type.Attribute(AssetLookup{[](std::string_view path) -> std::shared_ptr<Asset> {
        const auto slash = path.rfind('/');
        // A path without a slash has no atlas part, so there is nothing to look up.
        if (slash == std::string_view::npos)
            return nullptr;
        const auto atlas = Resources::Load<SpriteAtlas>(path.substr(0, slash));
        return atlas ? atlas->Find(path.substr(slash + 1)) : nullptr;
    }});
}

void SpriteAtlas::Entry::Describe(TypeBuilder<Entry>& type) {
    type.Field("rect", &Entry::rect);
    type.Field("border", &Entry::border);
    type.Field("pixelsPerUnit", &Entry::pixelsPerUnit);
}

// Makes each sprite on its first request and keeps it, so later requests for that name share the
// same object. An unknown name gives null and is not remembered.
std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view name) {
    if (const auto found = made.find(name); found != made.end())
        return found->second;
    const auto entry = sprites.find(std::string(name));
    if (entry == sprites.end())
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->SetName(std::string(name));
    sprite->texture = texture;
    sprite->rect = entry->second.rect;
    sprite->border = entry->second.border;
    // This sprite is built in code, so the check made after reading a sprite does not cover it; a
    // zero or negative value becomes 1 here.
    sprite->pixelsPerUnit = entry->second.pixelsPerUnit > 0 ? entry->second.pixelsPerUnit : 1;
    made.emplace(std::string(name), sprite);
    return sprite;
}

void SpriteAtlas::Describe(TypeBuilder<SpriteAtlas>& type) {
    type.Base<Asset>();
    type.Field("texture", &SpriteAtlas::texture);
    type.Field("sprites", &SpriteAtlas::sprites);
    // Sprites made from the former entries are dropped, so the next Find builds from the new ones.
    // Those already handed out live on with their old values.
    type.AfterRead([](SpriteAtlas& atlas) { atlas.made.clear(); });
}

// Images.

void Image::SetSprite(std::shared_ptr<engine::Sprite> value) {
    if (value == sprite)
        return;
    sprite = std::move(value);
    // A sprite brings its own uv and borders, which changes the triangles, and its own size, which
    // changes the preferred size the layout asks for.
    SetVerticesDirty();
    SetLayoutDirty();
}

void Image::SetFillAmount(float amount) {
    // NaN is unequal even to itself, so if let through it would mark the image dirty on each call.
    if (!std::isfinite(amount))
        return;
    amount = Clamp01(amount);
    if (amount != fillAmount)
        fillAmount = amount, SetVerticesDirty();
}

void Image::SetDissolve(float amount) {
    // Compared after clamping, so passing 1.5 to an image already at 1 rebuilds nothing.
    if (std::isfinite(amount) && Clamp01(amount) != dissolve)
        dissolve = Clamp01(amount), SetVerticesDirty();
}

void Image::SetShine(float position) {
    // Not clamped, unlike its neighbours: a negative position is how the shine is switched off.
    if (std::isfinite(position) && position != shine)
        shine = position, SetVerticesDirty();
}

void Image::SetTransition(float amount) {
    if (std::isfinite(amount) && Clamp01(amount) != transition)
        transition = Clamp01(amount), SetVerticesDirty();
}

Vector2 Image::PreferredSize() const {
    return sprite ? sprite->Size() : Vector2(0);
}

void Image::SetNativeSize() {
    if (!sprite)
        return;
    RectTransform& rect = Rect();
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite->Size().x);
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite->Size().y);
}

std::shared_ptr<Texture> Image::MainTexture() const {
    return sprite ? sprite->texture : nullptr;
}

// The colour of one vertex; between vertices the device interpolates. The gradient runs from color
// at the left or bottom of the area to gradientColor at the right or top: with y 10 and height 40,
// a point at y 30 gets the even mix. An area without size takes the plain colour, which avoids
// dividing by zero.
Color32 Image::ColorAt(const engine::Rect& area, Vector2 point) const {
    if (gradient == GradientDirection::None || area.width <= 0 || area.height <= 0)
        return Color32(color);
    const float t =
        gradient == GradientDirection::Vertical ? (point.y - area.y) / area.height : (point.x - area.x) / area.width;
    return Color32(Lerp(color, gradientColor, t));
}

void Image::Simple(GraphicMesh& mesh, const engine::Rect& area, const engine::Rect& uv) {
    const Vector2 low = area.Min(), high = area.Max();
    const Vector2 uvLow = uv.Min(), uvHigh = uv.Max();
    const std::array<Vector2, 4> corners{Vector2(low.x, low.y), Vector2(low.x, high.y), Vector2(high.x, high.y),
                                         Vector2(high.x, low.y)};
    mesh.AddQuad(
        corners,
        {Vector2(uvLow.x, uvLow.y), Vector2(uvLow.x, uvHigh.y), Vector2(uvHigh.x, uvHigh.y),
         Vector2(uvHigh.x, uvLow.y)},
        {ColorAt(area, corners[0]), ColorAt(area, corners[1]), ColorAt(area, corners[2]), ColorAt(area, corners[3])});
}

// Cuts the area into three by three cells, so that corners keep their size while edges and centre
// stretch. Needs a sprite, which Populate checks before calling.
void Image::Sliced(GraphicMesh& mesh, const engine::Rect& area, const engine::Rect& uv) {
    const Borders border = sprite->border;
    const engine::Rect pixels = sprite->PixelRect();
    // Borders in units, shrunk together where the rectangle is too small for both.
    const float unitsPerPixel = 1 / (sprite->pixelsPerUnit * pixelsPerUnitMultiplier);
    // A border of 10 pixels at 2 pixels per unit and a multiplier of 1 is 5 units wide.
    float left = border.left * unitsPerPixel, right = border.right * unitsPerPixel;
    float bottom = border.bottom * unitsPerPixel, top = border.top * unitsPerPixel;
    if (left + right > area.width && left + right > 0) {
        // Both sides shrink by the same factor and so keep their proportion: 30 and 10 in a width
        // of 20 become 15 and 5, and the middle column vanishes.
        const float k = area.width / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > area.height && bottom + top > 0) {
        const float k = area.height / (bottom + top);
        bottom *= k, top *= k;
    }
    const float xs[4]{area.x, area.x + left, area.x + area.width - right, area.x + area.width};
    const float ys[4]{area.y, area.y + bottom, area.y + area.height - top, area.y + area.height};
    // Texture cuts come from the borders in pixels, not from the shrunk units, so a squeezed
    // border still shows its whole picture. A border of 8 in a sprite 32 pixels wide cuts at a
    // quarter of its uv width.
    const float us[4]{uv.x, uv.x + uv.width * border.left / pixels.width,
                      uv.x + uv.width * (1 - border.right / pixels.width), uv.x + uv.width};
    const float vs[4]{uv.y, uv.y + uv.height * border.bottom / pixels.height,
                      uv.y + uv.height * (1 - border.top / pixels.height), uv.y + uv.height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1 && !fillCenter)
                continue;
            // Drops cells without area, as where a border is zero or the shrunk borders meet.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                continue;
            const std::array<Vector2, 4> corners{Vector2(xs[column], ys[row]), Vector2(xs[column], ys[row + 1]),
                                                 Vector2(xs[column + 1], ys[row + 1]),
                                                 Vector2(xs[column + 1], ys[row])};
            mesh.AddQuad(corners,
                         {Vector2(us[column], vs[row]), Vector2(us[column], vs[row + 1]),
                          Vector2(us[column + 1], vs[row + 1]), Vector2(us[column + 1], vs[row])},
                         {ColorAt(area, corners[0]), ColorAt(area, corners[1]), ColorAt(area, corners[2]),
                          ColorAt(area, corners[3])});
        }
}

// Shows part of the image, cut as a strip or as a fan. Cuts are worked out in a unit square and
// mapped to both the area and the uv, so the picture is cropped rather than squeezed.
void Image::Filled(GraphicMesh& mesh, const engine::Rect& area, const engine::Rect& uv) {
    if (fillAmount <= 0)
        return;
    const auto point = [&](Vector2 t) { return area.At(t); };
    const auto uvAt = [&](Vector2 t) { return uv.At(t); };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        Vector2 low(0), high(1);
        // Origin 1 fills from the right or top, any other value from the left or bottom. A quarter
        // fill covers 0.75 to 1 in the first case and 0 to 0.25 in the second.
        if (fillOrigin == 1)
            low[axis] = 1 - fillAmount;
        else
            high[axis] = fillAmount;
        const engine::Rect part = engine::Rect::FromMinMax(point(low), point(high));
        const engine::Rect partUv = engine::Rect::FromMinMax(uvAt(low), uvAt(high));
        Simple(mesh, part, partUv);
        return;
    }
    // Radial: a fan about the centre (or a corner or edge), cut at the fill angle.
    const float sweep = fillMethod == FillMethod::Radial90 ? 90.f : fillMethod == FillMethod::Radial180 ? 180.f : 360.f;
    Vector2 center(0.5f);
    float startAngle = 0; // degrees, counter-clockwise from +x, in normalised space
    // In C++ the remainder of a negative number is negative, so it is shifted and taken again: -1
    // becomes 3, and the tables below are always indexed from 0 to 3.
    const int origin = ((fillOrigin % 4) + 4) % 4;
    if (fillMethod == FillMethod::Radial90) {
        // Corners go lower left, upper left, upper right, lower right. Each start angle is the one
        // from which 90 degrees counter-clockwise sweep the inside of the square.
        static constexpr Vector2 corners[]{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static constexpr float starts[]{0, 270, 180, 90};
        center = corners[origin];
        startAngle = starts[origin];
    } else if (fillMethod == FillMethod::Radial180) {
        // Bottom, left, top and right edge, each with the angle from which a half turn
        // counter-clockwise covers the square.
        static constexpr Vector2 edges[]{{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static constexpr float starts[]{0, 270, 180, 90};
        center = edges[origin];
        startAngle = starts[origin];
    } else {
        // The centre stays in the middle; the origin only picks where the turn starts: bottom,
        // left, top or right.
        static constexpr float starts[]{270, 180, 90, 0};
        startAngle = starts[origin];
    }
    const float direction = fillClockwise ? -1.f : 1.f;
    // A clockwise fill begins at the far end of the sweep and runs back, so it stays inside the
    // square: from the lower left corner it goes from 90 down to 0. A full turn starts and ends on
    // the same ray and needs no shift.
    if (fillMethod != FillMethod::Radial360 && fillClockwise)
        startAngle += sweep;
    // About one step for every 6 degrees shown, and at least two: half of a full turn takes 30.
    const int steps = std::max(2, int(std::ceil(sweep * fillAmount / 6)));
    const auto edgePoint = [&](float degrees) {
        // Where a ray from the centre at that angle leaves the unit square.
        const Vector2 ray(std::cos(degrees * degreesToRadians), std::sin(degrees * degreesToRadians));
        float distance = infinity;
        for (int axis = 0; axis < 2; ++axis) {
            // A ray along one axis never meets the walls of the other. At 90 degrees the cosine
            // can round to a tiny negative number, and from the lower left corner that would give
            // a distance of zero and pull the point back onto the centre.
            if (std::abs(ray[axis]) < 1e-6f)
                continue;
            const float wall = ray[axis] > 0 ? 1.f : 0.f;
            // The nearer wall is where the ray leaves: from the middle at 0 degrees that is x = 1
            // after 0.5, which gives (1, 0.5).
            distance = std::min(distance, (wall - center[axis]) / ray[axis]);
        }
        return glm::clamp(center + ray * distance, Vector2(0), Vector2(1));
    };
    // The centre vertex, shared by all triangles of the fan.
    const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({point(center), uvAt(center), ColorAt(area, point(center))});
    for (int i = 0; i <= steps; ++i) {
        // Runs from 0 to steps inclusive, so there is one more rim point than triangles; the first
        // point only opens the fan.
        const float angle = startAngle + direction * sweep * fillAmount * float(i) / float(steps);
        const Vector2 t = edgePoint(angle);
        mesh.vertices.push_back({point(t), uvAt(t), ColorAt(area, point(t))});
        if (i > 0) {
            const auto current = static_cast<std::uint16_t>(mesh.vertices.size() - 1);
            // The rim is walked in opposite directions, so the order is swapped to give all
            // triangles the same winding as those of AddQuad.
            if (fillClockwise)
                mesh.AddTriangle(first, std::uint16_t(current - 1), current);
            else
                mesh.AddTriangle(first, current, std::uint16_t(current - 1));
        }
    }
}

void Image::Shine(GraphicMesh& mesh, const engine::Rect& area) {
    if (shine < 0 || shineWidth <= 0 || shineColor.a <= 0)
        return;
    // A slanted band of light: a quad whose middle edge is bright and whose outer edges fade out.
    const float half = shineWidth * area.width / 2;
    const float slant = area.height * 0.3f;
    // At 0 the band lies just left of the area and at 1 just right of it. With x 0, width 100,
    // half 10 and slant 15 the middle goes from -10 to 125, where the band's leftmost point, 25
    // further left, is at 100.
    const float middle = area.x + shine * (area.width + 2 * half + slant) - half;
    const Color32 bright(shineColor), clear(shineColor.WithAlpha(0));
    // Nothing else cuts the band, so its corners are held inside the area; a half that lies wholly
    // outside collapses to no width.
    const auto clampX = [&](float x) { return Clamp(x, area.x, area.x + area.width); };
    const float low = area.y, high = area.y + area.height;
    // The left half goes from clear to bright and the right half from bright to clear. The corners
    // are picked by side so that both keep the order AddQuad expects.
    for (const float side : {-1.f, 1.f}) {
        const float outerBottom = clampX(middle + side * half - slant), outerTop = clampX(middle + side * half);
        const float innerBottom = clampX(middle - slant), innerTop = clampX(middle);
        const std::array<Vector2, 4> corners{
            Vector2(side < 0 ? outerBottom : innerBottom, low), Vector2(side < 0 ? outerTop : innerTop, high),
            Vector2(side < 0 ? innerTop : outerTop, high), Vector2(side < 0 ? innerBottom : outerBottom, low)};
        // The glow stays on the plain white part of the texture: uv of its centre.
        const Vector2 uv = sprite ? sprite->UvRect().Center() : Vector2(0.5f);
        mesh.AddQuad(corners, {uv, uv, uv, uv},
                     side < 0 ? std::array<Color32, 4>{clear, clear, bright, bright}
                              : std::array<Color32, 4>{bright, bright, clear, clear});
    }
}

// Relies on Rebuild having emptied the mesh. The order matters: each later step works on the area
// the earlier ones left.
void Image::Populate(GraphicMesh& mesh, const MeshContext&) {
    engine::Rect area = Rect().GetRect();
    const engine::Rect uv = sprite ? sprite->UvRect() : engine::Rect{0, 0, 1, 1};
    if (preserveAspect && sprite && type != ImageType::Sliced) {
        const Vector2 native = sprite->Size();
        if (native.x > 0 && native.y > 0 && area.width > 0 && area.height > 0) {
            // The smaller ratio makes the whole sprite fit: 200 by 100 in an area of 100 by 100 is
            // scaled by 0.5 to 100 by 50 and moved up by 25 to be centred.
            const float scale = std::min(area.width / native.x, area.height / native.y);
            const Vector2 size = native * scale;
            area = {area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2, size.x, size.y};
        }
    }
    if (transition > 0) {
        // Wiped away from the left.
        const float cut = area.width * transition;
        // Fully wiped: nothing is drawn, not even the shine.
        if (cut >= area.width)
            return;
        // Moving the left edge and narrowing by the same amount keeps the right edge in place.
        area.x += cut;
        area.width -= cut;
    }
    // A sliced image whose sprite is missing or has no borders is drawn as a plain one.
    if (type == ImageType::Sliced && sprite && !sprite->border.IsZero())
        Sliced(mesh, area, uv);
    else if (type == ImageType::Filled)
        Filled(mesh, area, uv);
    else
        Simple(mesh, area, uv);

    if (dissolve > 0 && !mesh.vertices.empty()) {
        // Dissolves into cells that vanish one by one in a scattered order, each cut from the triangles above.
        GraphicMesh whole;
        // Leaves the mesh empty to receive the cells, and keeps the finished triangles for the
        // images that fade instead.
        std::swap(whole, mesh);
        // The cells are squares sized by the shorter side: 100 by 50 with 10 cells gives a side of
        // 5, in 20 columns and 10 rows. The lower bound keeps the divisions below away from zero.
        const float cell = std::max(std::min(area.width, area.height) / float(std::max(dissolveCells, 1)), 1e-3f);
        const int columns = std::max(1, CeilToInt(area.width / cell)),
                  rows = std::max(1, CeilToInt(area.height / cell));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                // Depends only on the cell's place, so each rebuild scatters the cells alike and a
                // growing dissolve only removes more of them. The products may overflow, which for
                // unsigned numbers simply wraps.
                const std::uint32_t hash = (std::uint32_t(column) * 73856093u) ^ (std::uint32_t(row) * 19349663u);
                // The upper 24 bits as a fraction from 0 to just below 1, so a dissolve of 1
                // removes every cell. Cell 0, 0 hashes to 0 and is the first to go.
                const float order = float((hash * 2654435761u) >> 8) / float(1u << 24);
                if (order < dissolve)
                    continue;
                // The last column and row are cut at the edge of the area: with a width of 52 and
                // cells of 5, the eleventh column is 2 wide.
                const engine::Rect piece{area.x + float(column) * cell, area.y + float(row) * cell,
                                         std::min(cell, area.x + area.width - (area.x + float(column) * cell)),
                                         std::min(cell, area.y + area.height - (area.y + float(row) * cell))};
                // The cell's place as a fraction of the area, used to pick the matching part of
                // the uv, so the remaining cells show the picture unmoved.
                const Vector2 t0 = (piece.Min() - area.Min()) / area.Size();
                const Vector2 t1 = (piece.Max() - area.Min()) / area.Size();
                if (type == ImageType::Simple || !sprite)
                    Simple(mesh, piece, engine::Rect::FromMinMax(uv.At(t0), uv.At(t1)));
            }
        // Sliced and filled images dissolve as a whole, by fading.
        if (type != ImageType::Simple && sprite) {
            mesh = std::move(whole);
            // Scales the alpha already there: 200 at a dissolve of 0.25 becomes 150.
            for (OverlayVertex& vertex : mesh.vertices)
                vertex.color.a = static_cast<std::uint8_t>(float(vertex.color.a) * (1 - dissolve));
        }
    }
    // Appended after the dissolve, so the band is neither cut into cells nor faded with the image.
    Shine(mesh, area);
}

void Image::Describe(TypeBuilder<Image>& type) {
    type.Base<Graphic>();
    type.Field("sprite", &Image::sprite);
    type.Field("type", &Image::type);
    type.Field("preserveAspect", &Image::preserveAspect);
    type.Field("fillCenter", &Image::fillCenter);
    type.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    type.Field("fillMethod", &Image::fillMethod);
    type.Field("fillAmount", &Image::fillAmount);
    type.Field("fillOrigin", &Image::fillOrigin);
    type.Field("fillClockwise", &Image::fillClockwise);
    type.Field("gradient", &Image::gradient);
    type.Field("gradientColor", &Image::gradientColor);
    type.Field("dissolve", &Image::dissolve);
    type.Field("dissolveCells", &Image::dissolveCells);
    type.Field("shine", &Image::shine);
    type.Field("shineWidth", &Image::shineWidth);
    type.Field("shineColor", &Image::shineColor);
    type.Field("transition", &Image::transition);
    type.Command("SetFillAmount", &Image::SetFillAmount);
    type.Command("SetDissolve", &Image::SetDissolve);
    type.Command("SetShine", &Image::SetShine);
    type.Command("SetTransition", &Image::SetTransition);
    type.Command("SetNativeSize", &Image::SetNativeSize);
    type.AfterRead([](Image& image) {
        // Sliced divides by this too, so zero, negative numbers and NaN are refused.
        if (!(image.pixelsPerUnitMultiplier > 0))
            throw ContentError("an image's pixelsPerUnitMultiplier is positive");
        // Fields are read straight into the members, past the setters, so their clamping and the
        // dirty mark are made up for here.
        image.fillAmount = Clamp01(image.fillAmount);
        image.dissolve = Clamp01(image.dissolve);
        image.transition = Clamp01(image.transition);
        image.SetVerticesDirty();
    });
}

// Raw images.

void RawImage::SetTexture(std::shared_ptr<Texture> value) {
    if (value != texture)
        texture = std::move(value), SetVerticesDirty();
}

void RawImage::Populate(GraphicMesh& mesh, const MeshContext&) {
    // One quad over the whole rectangle, with uvRect used as given and one colour for all four
    // corners.
    mesh.AddQuad(Rect().GetRect(), uvRect, Color32(color));
}

void RawImage::Describe(TypeBuilder<RawImage>& type) {
    type.Base<Graphic>();
    type.Field("texture", &RawImage::texture);
    type.Field("uvRect", &RawImage::uvRect);
}

} // namespace engine
