/*
 * Each late frame of a running shared session either sends the object's pose, on the peer with
 * state authority, or moves a copy along the poses received. Arrive fills a queue whose times
 * strictly increase, and Follow drains it from the front while playing it back late. Teleport
 * empties the queue and sets a time limit that Arrive checks, so poses from before a jump stay
 * out.
 */
#include "engine/session/pose_sync.h"

#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace engine {

namespace {
// At the default 20 poses a second this spans 1.6 s. With interpolation off Follow never thins the
// queue, so this cap bounds it.
constexpr std::size_t maxSamples = 32;
}

void PoseSync::OnSpawned() {
    samples.clear();
    lastSent = -1e9;
    forgetUntil = -1e9;
}

void PoseSync::Teleport(Vector3 position, Quaternion rotation) {
    // Must be read before the queue is cleared below.
    if (!samples.empty())
        forgetUntil = std::max(forgetUntil, samples.back().time);
    // Poses travel apart from the call that announced the jump and may arrive after it: those sent up to about the
    // moment of the jump are dropped too. One sent from the new place just after it is dropped as well, harmlessly.
    if (const Session* session = GetSession())
        forgetUntil = std::max(forgetUntil, session->SimulationTime() - interpolationDelay);
    samples.clear();
    GetTransform().SetPose(position, rotation);
}

void PoseSync::SnapToLatest() {
    if (samples.empty())
        return;
    GetTransform().SetPose(samples.back().position, samples.back().rotation);
}

void PoseSync::Arrive(float time, Vector3 position, Quaternion rotation) {
    if ((!samples.empty() && time <= samples.back().time) || time <= forgetUntil)
        return; // older than what is held: poses travel unordered
    samples.push_back({time, position, rotation});
    while (samples.size() > maxSamples)
        samples.pop_front();
    if (!interpolate)
        SnapToLatest();
}

void PoseSync::OnLateFrame() {
    Session* session = GetSession();
    if (!session || session->Mode() != SessionMode::Shared || !session->IsRunning())
        return;
    if (HasStateAuthority()) {
        // Samples kept from a time as a copy would be replayed if authority were lost again.
        samples.clear();
        const double now = session->SimulationTime();
        if (now - lastSent < 1.0 / sendRate)
            return;
        const Vector3 position = GetTransform().Position();
        const Quaternion rotation = GetTransform().Rotation();
        const bool moved = position != sentPosition || rotation != sentRotation;
        // Returning without touching lastSent leaves the rate gate open, so an object at rest
        // sends its first movement without delay.
        if (!moved && now - lastSent < keepAlive)
            return;
        lastSent = now;
        sentPosition = position;
        sentRotation = rotation;
        session->SendPose(*NetworkObject(), position, rotation);
        return;
    }
    if (interpolate)
        Follow();
}

void PoseSync::Follow() {
    if (samples.empty())
        return;
    const double shown = GetSession()->SimulationTime() - interpolationDelay;
    // Leaves the pair around the shown time in front: with samples at 10.00, 10.05, 10.10 and
    // 10.15 and 10.12 shown, the first two go and t becomes 0.4.
    while (samples.size() > 2 && samples[1].time <= shown)
        samples.pop_front();
    const Sample& from = samples.front();
    if (samples.size() == 1 || shown <= from.time) {
        GetTransform().SetPose(from.position, from.rotation);
        return;
    }
    const Sample& to = samples[1];
    // Arrive's strict order keeps the divisor above zero. When the newest pose is already past, t
    // stops at 1 and the copy waits there.
    const float t = static_cast<float>(std::clamp((shown - from.time) / (to.time - from.time), 0.0, 1.0));
    GetTransform().SetPose(glm::mix(from.position, to.position, t), glm::slerp(from.rotation, to.rotation, t));
}

void PoseSync::Describe(TypeBuilder<PoseSync>& type) {
    type.Base<SessionBehaviour>();
    type.Field("sendRate", &PoseSync::sendRate);
    type.Field("interpolationDelay", &PoseSync::interpolationDelay);
    type.Field("interpolate", &PoseSync::interpolate);
    type.Field("keepAlive", &PoseSync::keepAlive);
    type.Command("SnapToLatest", &PoseSync::SnapToLatest);
}

} // namespace engine
