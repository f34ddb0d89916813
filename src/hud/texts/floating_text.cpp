/*
 * Turns game numbers and short strings into pooled labels that drift through the world. Each Setup
 * method skips zero or empty input, picks the text and colour, and passes them to Show; Show takes
 * an object from the pool, sets its size, colour, speed and place, and starts its animation. The
 * animation is a routine run on the manager, and at its full duration it hands the object back to
 * the pool. Two things arrive late: the spawner, looked up two frames after the start, and the
 * gameplay camera, taken once the level has loaded.
 */
#include "hud/texts/floating_text.h"

#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "level/spawn_manager.h"
#include "match/game_manager.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_object.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr std::string_view PoolName = "WorldText";
constexpr float LargeValue = 500;   ///< a value from which a text is shown at its largest
constexpr float SmallScale = 0.02f; ///< the label's scale for the smallest value
constexpr float ScaleRange = 0.01f; ///< what the largest value adds to it

engine::Color Mix(engine::Color a, engine::Color b, float k) {
    // Blends each channel, alpha included, in a straight line: k = 0 gives a and k = 1 gives b. k
    // is not clamped here, so callers pass one already held to 0..1.
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

std::string Number(int value) {
    return TextUtils::NumberFormat(value);
}

} // namespace

// The manager ------------------------------------------------------------------------------------------------------

void FloatingTextManager::OnCreate() {
    instance = *this;
    // The game manager may come up before or after this component. If it is there, it is used at
    // once; otherwise OnMatch runs when InstanceInit announces it.
    if (const auto manager = GameManager::Instance())
        OnMatch(*manager);
    else
        GameManager::InstanceInit.Add(this, &FloatingTextManager::OnMatch);
}

void FloatingTextManager::OnMatch(GameManager& manager) {
    GameManager::InstanceInit.RemoveAll(this);
    watched = &manager;
    manager.LevelLoaded.Add(this, &FloatingTextManager::LevelLoaded);
}

void FloatingTextManager::LevelLoaded() {
    // Unsubscribing makes this a one-time step: the camera is taken at the watched manager's next
    // level load and then kept.
    if (watched)
        watched->LevelLoaded.RemoveAll(this);
    if (MultiplayerInitVoxel::GameplayCamera)
        gameCamera = &MultiplayerInitVoxel::GameplayCamera->GetTransform();
}

void FloatingTextManager::OnStart() {
    StartRoutine(FindSpawner());
}

engine::Routine FloatingTextManager::FindSpawner() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    // Until this line has run, textSpawner is empty and Show drops requests silently.
    textSpawner = SpawnManager::FindSpawnManager(std::string(PoolName));
    if (!textSpawner)
        engine::LogError("WorldText Spawner not found!");
}

void FloatingTextManager::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (watched)
        watched->LevelLoaded.RemoveAll(this);
    // Clears the shared reference just when it still points here, so a manager created in the
    // meantime stays registered.
    if (instance.Get() == this)
        instance = {};
}

float FloatingTextManager::ValueBasedMultiplier(float value) {
    // For example, 250 gives 0.5, while 1000 is held at 1 and a negative value at 0.
    return std::clamp(value / LargeValue, 0.f, 1.f);
}

void FloatingTextManager::Show(engine::Vector3 at, const std::string& text, engine::Color colour, float k, bool byValue,
                               float size) {
    if (!textSpawner)
        return;
    const auto spawned = textSpawner->GetSpawn(true, {});
    if (!spawned)
        return;
    spawned->SetActive(true);
    const auto floating = spawned->GetComponent<FloatingText>();
    if (!floating)
        return;
    // With byValue, the scale runs from 0.02 to 0.03 and size is ignored: a value of 250 has k =
    // 0.5, hence scale 0.025 and speedMod 0.5. Without it, size is the scale itself and k has no
    // effect.
    const float s = byValue ? SmallScale + ScaleRange * k : size;
    floating->speedMod = byValue ? 1 - k : 1;
    if (floating->label) {
        // The scale has to be in place before StartFloating, since the animation takes the label's
        // current scale as its full size.
        floating->label->GetTransform().SetLocalScale(engine::Vector3(s));
        floating->label->SetTextDirectly(text);
        floating->label->SetColor(colour);
    }
    // Placed before the animation starts, because FloatingActive adds each move to the position it
    // finds.
    spawned->GetTransform().SetPosition(at);
    floating->StartFloating();
}

void FloatingTextManager::SetupHealingText(engine::Vector3 at, int value) {
    if (value == 0)
        return;
    const float k = ValueBasedMultiplier(static_cast<float>(value));
    Show(at, Number(value), Mix(colorHealingLight, colorHealingHeavy, k), k, true);
}

void FloatingTextManager::SetupDamageTakenText(engine::Vector3 at, int value) {
    if (value == 0)
        return;
    const float k = ValueBasedMultiplier(static_cast<float>(value));
    // The sign is flipped for the text alone; k comes from the value as passed. Damage of 100
    // reads as -100 with k = 0.2, a fifth of the way from the light colour to the heavy one.
    Show(at, Number(-value), Mix(colorDamageTakenLight, colorDamageTakenHeavy, k), k, true);
}

void FloatingTextManager::SetupDamageDealtText(engine::Vector3 at, int value) {
    if (value == 0)
        return;
    const float k = ValueBasedMultiplier(static_cast<float>(value));
    Show(at, Number(value), colorDamageDealt, k, true);
}

void FloatingTextManager::SetupCoinCollect(engine::Vector3 at, int value) {
    if (value == 0)
        return;
    // Coins are weighted by ten, so 50 of them count as 500 and reach full size, while the text
    // shows the unweighted number.
    const float k = ValueBasedMultiplier(static_cast<float>(value * 10));
    Show(at, Number(value), colorCoinCollect, k, true);
}

void FloatingTextManager::SetupCoinCollectMultiplier(engine::Vector3 at, int value) {
    if (value == 0)
        return;
    // Weighted by a hundred: x2 counts as 200, so k = 0.4 and the scale is 0.024. From x5 on the
    // text is at its largest.
    const float k = ValueBasedMultiplier(static_cast<float>(value * 100));
    Show(at, "x" + Number(value), colorCoinCollectMultiplier, k, true);
}

void FloatingTextManager::SetupText(engine::Vector3 at, const std::string& value, engine::Color colour, float size) {
    if (value.empty())
        return;
    // The size becomes the label's scale directly, so it compares with the 0.02 to 0.03 that
    // numbers get. The text rises at the speed of the smallest numbers.
    Show(at, value, colour, 0, false, size);
}

void FloatingTextManager::Describe(engine::TypeBuilder<FloatingTextManager>& type) {
    type.Base<engine::Component>();
    type.Field("colorHealingLight", &FloatingTextManager::colorHealingLight);
    type.Field("colorHealingHeavy", &FloatingTextManager::colorHealingHeavy);
    type.Field("colorDamageTakenLight", &FloatingTextManager::colorDamageTakenLight);
    type.Field("colorDamageTakenHeavy", &FloatingTextManager::colorDamageTakenHeavy);
    type.Field("colorDamageDealt", &FloatingTextManager::colorDamageDealt);
    type.Field("colorCoinCollect", &FloatingTextManager::colorCoinCollect);
    type.Field("colorCoinCollectMultiplier", &FloatingTextManager::colorCoinCollectMultiplier);
}

// One text ---------------------------------------------------------------------------------------------------------

void FloatingText::OnCreate() {
    // Looked up once, so a label assigned later is neither popped open nor shrunk.
    if (label)
        fontTransform = label->GetComponent<engine::RectTransform>();
}

void FloatingText::StartFloating() {
    const auto manager = FloatingTextManager::Instance();
    if (!manager)
        return;
    cameraTransform = manager->gameCamera;
    // The manager runs the animation, so that a text taken back by its pool mid-way does not end it.
    manager->StartRoutine(FloatingActive());
}

engine::Routine FloatingText::FloatingActive() {
    static const auto showEaser = AutoEase::FromType(EaseType::ElasticOut);
    static const auto hideEaser = AutoEase::FromType(EaseType::ElasticIn);
    if (cameraTransform)
        GetTransform().SetRotation(cameraTransform->Rotation());
    float t = 0;
    // A speedMod of 0 to 1 becomes a factor of 0.5 to 1.5, so the largest value still rises,
    // starting at a third of the smallest one's speed.
    float v = floatingSpeed * (speedMod + 0.5f);
    engine::Transform* font = fontTransform ? &fontTransform->GetTransform() : nullptr;
    // Read before the label is flattened below; the other way round, zero height would become the
    // full size. The hidden scale keeps x, so the label opens and closes in height.
    const engine::Vector3 shown = font ? font->LocalScale() : engine::Vector3(1);
    const engine::Vector3 hidden{shown.x, 0, 0};
    if (font)
        font->SetLocalScale(hidden);
    co_await engine::NextFrame();
    while (true) {
        if (!cameraTransform)
            co_return;
        t += engine::Time::Delta();
        // p is the share of the duration that has passed. At 2.5 s the label opens during the
        // first 0.5 s and closes from 2 s on; the factor 5 stretches each of these fifths to the
        // 0..1 the easers take.
        const float p = t / floatingDuration;
        if (font && p < 0.2f)
            font->SetLocalScale(hidden + (shown - hidden) * showEaser(5 * p));
        else if (font && p > 0.8f)
            font->SetLocalScale(shown + (hidden - shown) * hideEaser(5 * (p - 0.8f)));
        GetTransform().SetRotation(cameraTransform->Rotation());
        GetTransform().SetPosition(GetTransform().Position() + floatDirection * v);
        v += acceleration;
        if (p >= 1) {
            // The closing step has just flattened the label, so its scale is restored before the
            // object goes back. Recycling comes last, as the pool may hand the object out again.
            if (font)
                font->SetLocalScale(shown);
            if (const auto pooled = GetComponent<PoolObject>())
                pooled->PoolRecycle();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void FloatingText::Describe(engine::TypeBuilder<FloatingText>& type) {
    type.Base<engine::Component>();
    type.Field("label", &FloatingText::label);
    type.Field("floatDirection", &FloatingText::floatDirection);
    type.Field("floatingSpeed", &FloatingText::floatingSpeed);
    type.Field("floatingDuration", &FloatingText::floatingDuration);
    type.Field("acceleration", &FloatingText::acceleration);
}

} // namespace holdvane
