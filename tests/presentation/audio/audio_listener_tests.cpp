/*
 * Checks where the audio listener sits and how sources in a scene follow the effects volume. The
 * first test binds the listener to one object after another and then resets it. The second puts a
 * source, its volume follower and a volume reporter on one object, changes volume and mute on the
 * service, and looks at what each component makes of it. The changes reach them by activation, by
 * the settings event or by a direct call, so the order of the steps matters.
 */
#include "engine/canvas/canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "menus/settings/settings_window.h"
#include "presentation/audio/audio_fixture.h"
#include "presentation/audio/audio_source_volume.h"
#include "presentation/audio/dynamic_audio_listener_service.h"

namespace Velmoran::Audio {
namespace {

TEST_F(AudioTest, TheListenerFollowsWhatItIsBoundToAndComesBackToTheOrigin) {
    Start("");
    const auto listener = Core::GetModule<DynamicAudioListener>();
    ASSERT_TRUE(listener);
    const auto& service = dynamic_cast<DynamicAudioListenerService&>(*listener);
    const engine::Ref<engine::SceneObject> ears = service.ListenerObject();
    ASSERT_TRUE(ears && ears->GetComponent<engine::AudioListener>());

    engine::SceneObject& camera = engine::SceneObject::Create("Camera");
    camera.GetTransform().SetPosition({1, 2, 3});
    listener->BindToObject(camera);
    EXPECT_EQ(ears->GetTransform().Position(), engine::Vector3(1, 2, 3));

    ears->GetTransform().SetLocalPosition({0, 1, -2});
    engine::SceneObject& other = engine::SceneObject::Create("Other");
    // Passing false keeps the local offset of (0, 1, -2) under the new parent, whereas the first
    // call, without the flag, put the listener right on its target.
    listener->BindToObject(other, false);
    EXPECT_EQ(ears->GetTransform().LocalPosition(), engine::Vector3(0, 1, -2)) << "kept relative to the camera";

    listener->Reset();
    EXPECT_FALSE(ears->GetTransform().Parent());
    EXPECT_EQ(&ears->GetScene(), &Core::Scene());
    EXPECT_EQ(ears->GetTransform().Position(), engine::Vector3(0));
}

TEST_F(AudioTest, SceneSourcesFollowTheEffectsVolume) {
    AudioService& audio = Start("");
    engine::SceneObject& speaker = engine::SceneObject::Create("Speaker");
    // Kept inactive while it is built, so that the source volume and the reporter's action are in
    // place when the components are activated.
    speaker.SetActive(false);
    speaker.AddComponent<engine::AudioSource>().volume = 0.6f;
    auto& follower = speaker.AddComponent<AudioSourceVolume>();
    // The reporter hands the volume to a group's alpha, as a slider's value would be.
    auto& shown = speaker.AddComponent<engine::CanvasGroup>();
    auto& reporter = speaker.AddComponent<SetSoundVolume>();
    Events::EventAction action;
    action.classType = "CanvasGroup";
    action.classMethod = "SetAlpha";
    action.parameterType = Events::ParameterType::EventDefined;
    action.actionComponent = shown;
    reporter.Volume.actions.push_back(action);

    audio.SetVolume(0.5f, SoundType::Sfx);
    speaker.SetActive(true);
    // The follower scales the source, 0.6 * 0.5 = 0.3, while the reporter passes on the plain 0.5.
    EXPECT_FLOAT_EQ(follower.source->volume, 0.3f);
    EXPECT_FLOAT_EQ(shown.alpha, 0.5f);
    audio.SetVolume(1, SoundType::Sfx);
    holdvane::SettingsWindow::SFXChanged.Raise();
    // The factor applies to the volume the source started with: 0.6 * 1 = 0.6. Scaling the current
    // 0.3 would leave it at 0.3.
    EXPECT_FLOAT_EQ(follower.source->volume, 0.6f);

    audio.SetMute(true, SoundType::Sfx);
    follower.SFXChanged();
    EXPECT_FLOAT_EQ(follower.source->volume, 0.6f) << "mutes are not its business";
    // Switching the reporter off and on makes it hand on the volume again.
    reporter.SetEnabled(false);
    reporter.SetEnabled(true);
    EXPECT_EQ(shown.alpha, 0) << "a muted effects volume is handed on as 0";
}

} // namespace
} // namespace Velmoran::Audio
