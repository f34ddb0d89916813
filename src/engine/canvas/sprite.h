#pragma once

#include "engine/canvas/rect.h"
#include "engine/resources/asset.h"

#include <map>

namespace engine {

class Texture;
class Texture2D;

/// A picture cut from a texture, usually from an atlas of many. Its borders are the parts that a sliced image keeps
/// unstretched. A sprite of the atlas "Sprites/Ui" named "panel" is the resource "Sprites/Ui/panel".
class Sprite : public Asset {
public:
    std::shared_ptr<Texture> texture;
    /// px in the texture, from its bottom left. Empty means the whole texture.
    engine::Rect rect;
    /// px, inward from each edge.
    Borders border;
    /// px of the picture per canvas unit at native size.
    float pixelsPerUnit = 1;

    /// The rectangle, or the texture's whole area when none is set.
    engine::Rect PixelRect() const;
    /// `PixelRect` as fractions of the texture.
    engine::Rect UvRect() const;
    /// Its size in canvas units.
    Vector2 Size() const { return PixelRect().Size() / pixelsPerUnit; }

    /// A sprite over the whole of a loaded texture, named after it; none without a texture.
    static std::shared_ptr<Sprite> WholeTexture(std::shared_ptr<Texture2D> texture, float pixelsPerUnit);

    static void Describe(TypeBuilder<Sprite>& type);
};

/// Many sprites in one texture, so that they draw together. Baked from SVG files; written as
///     {"$type": "SpriteAtlas", "texture": "Sprites/Ui.atlas", "sprites": {"panel": {"rect": ..., "border": ...}}}
class SpriteAtlas : public Asset {
public:
    std::shared_ptr<Texture2D> texture;
    struct Entry {
        engine::Rect rect;
        Borders border;
        float pixelsPerUnit = 1;

        static void Describe(TypeBuilder<Entry>& type);
    };
    std::map<std::string, Entry> sprites;

    /// Null when it has none of that name. The same name gives the same sprite.
    std::shared_ptr<Sprite> Find(std::string_view name);

    static void Describe(TypeBuilder<SpriteAtlas>& type);

private:
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> made;
};

} // namespace engine
