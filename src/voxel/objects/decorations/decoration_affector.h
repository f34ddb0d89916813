#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/decorations/decoration_chunk.h"

#include <memory>
#include <mutex>
#include <vector>

namespace holdvane {

/// Something that bends the decorations near it (a car): while enabled it is on the shared list that the decoration
/// workers read, with its position refreshed every frame.
class DecorationAffector : public engine::Component {
public:
    engine::Vector4 Color{0};
    float Range = 18; ///< world units

    /// The enabled affectors, one entry each; the workers read them one at a time under `Lock`.
    static std::unique_lock<std::mutex> Lock();
    /// Under `Lock`.
    static const std::vector<std::shared_ptr<AffectorInRange>>& Affectors();

    static void Describe(engine::TypeBuilder<DecorationAffector>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnFrame() override;

    std::shared_ptr<AffectorInRange> entry = std::make_shared<AffectorInRange>();
};

} // namespace holdvane
