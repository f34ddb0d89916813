#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <mutex>
#include <vector>

namespace engine {
class Mesh;
}

namespace holdvane {

/// The tyre marks of every car, drawn as one mesh of quads. A sliding wheel adds points; each point names the point
/// before it in its streak, and every such pair is one quad. Points live in a ring, so the oldest marks give way to new
/// ones. The mesh is rebuilt on a voxel worker in frames after marks were added, and uploaded on the main thread.
class Skidmarks : public engine::Component {
public:
    /// The match scene's marks, looked up there on first use; null outside a match.
    static engine::Ref<Skidmarks> Instance();

    /// One point of a streak.
    struct MarkSection {
        engine::Vector3 pos;  ///< Centre, lifted off the ground along its normal.
        engine::Vector3 posl; ///< Left edge.
        engine::Vector3 posr; ///< Right edge.
        float intensity = 0;  ///< Opacity, 0 to 1.
        int lastIndex = 0;    ///< Mark number of the point before it in the streak; -1 for a streak's first.
    };

    /// Adds a point after mark `lastIndex` (-1 starts a streak) and returns its mark number, which the wheel passes
    /// back for its next point. A point too close to the previous one is dropped and `lastIndex` comes back; a negative
    /// intensity is refused with -1. Allocates nothing.
    int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity, int lastIndex);

    /// A mark was added since the last rebuild was queued.
    bool SkidActive() const { return skidActive; }
    /// `SkidActive` as it was at the start of this frame.
    bool LastSkidActive() const { return lastSkidActive; }
    float LastIntensity() const { return lastIntensity; }
    /// Marks ever added.
    int MarkCount() const { return numMarks; }
    const std::shared_ptr<engine::Mesh>& Mesh() const { return mesh; }
    /// The section in ring slot `mark` modulo `maxMarks`.
    MarkSection Section(int mark) const;

    int maxMarks = 1024;        ///< Points kept.
    float markWidth = 0.275f;   ///< m
    float groundOffset = 0.02f; ///< m, along the ground's normal
    bool useMinDistance = true;
    float minDistance = 0.1f; ///< m

    static void Describe(engine::TypeBuilder<Skidmarks>& type);

private:
    /// What the worker and the main thread share: the ring and the mesh arrays, under one lock.
    struct Buffers {
        std::mutex mutex;
        std::vector<MarkSection> ring;
        std::vector<engine::Vector3> vertices;
        std::vector<engine::Color> colors;
        std::vector<engine::Vector2> uvs;
        std::vector<int> triangles;
        int numMarks = 0;
        int maxMarks = 0;
    };

    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    static void Rebuild(Buffers& buffers);
    static void Upload(Buffers& buffers, engine::Mesh& mesh);

    std::shared_ptr<Buffers> buffers;
    std::shared_ptr<engine::Mesh> mesh;
    int numMarks = 0;
    bool skidActive = false;
    bool lastSkidActive = false;
    float lastIntensity = 0;

    static inline engine::Ref<Skidmarks> instance;
};

} // namespace holdvane
