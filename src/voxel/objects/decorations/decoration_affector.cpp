/*
 * Keeps one process-wide list of shared entries holding each enabled component's position, colour
 * and range. Enabling fills the entry before appending it, a frame update rewrites it in place,
 * and disabling removes it, all under the one mutex.
 */
#include "voxel/objects/decorations/decoration_affector.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace holdvane {

namespace {

struct AffectorList {
    std::mutex mutex;
    std::vector<std::shared_ptr<AffectorInRange>> entries;

    static AffectorList& Get() {
        static AffectorList list;
        return list;
    }
};

} // namespace

// The returned lock must outlive the use of the list. The mutex is not recursive, so a thread
// holding it must not call this again.
std::unique_lock<std::mutex> DecorationAffector::Lock() {
    return std::unique_lock(AffectorList::Get().mutex);
}

const std::vector<std::shared_ptr<AffectorInRange>>& DecorationAffector::Affectors() {
    return AffectorList::Get().entries;
}

void DecorationAffector::OnEnable() {
    const auto lock = Lock();
    *entry = {GetTransform().Position(), Color, Range};
    AffectorList::Get().entries.push_back(entry);
}

void DecorationAffector::OnDisable() {
    const auto lock = Lock();
    auto& entries = AffectorList::Get().entries;
    // Matches by pointer, so another affector with equal values stays listed.
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
}

void DecorationAffector::OnFrame() {
    const auto lock = Lock();
    *entry = {GetTransform().Position(), Color, Range};
}

void DecorationAffector::Describe(engine::TypeBuilder<DecorationAffector>& type) {
    type.Base<engine::Component>();
    type.Field("Color", &DecorationAffector::Color);
    type.Field("Range", &DecorationAffector::Range);
}

} // namespace holdvane
