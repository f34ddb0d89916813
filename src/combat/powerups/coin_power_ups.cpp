/*
 * Gives a car one of two coin aids while it holds the pickup: a magnet shown around it, or a trail
 * of pooled coins dropped as it drives. The magnet object is made once in Initialize, hung under
 * the car on application and detached on clear; its controller animates scale and dissolve and
 * switches the object off after hiding. The trail is a hosted routine that watches how far the car
 * has moved and drops coins through UsePowerUp. Both need Initialize to have run first, since
 * ApplyPowerUp refuses without the magnet or the pool.
 */
#include "combat/powerups/coin_power_ups.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/collection_object.h"
#include "menus/widgets/auto.h"
#include "multiplayer/pool_object.h"

#include <algorithm>

namespace holdvane {

// CoinMagnetController -----------------------------------------------------------------------------------------

void CoinMagnetController::OnCreate() {
    // Without a main renderer the sizes keep their defaults of 1 and 2. The template's own scale
    // counts as the shown size, so it must be read before Apply overwrites it below.
    if (MR) {
        defaultSize = MR->GetTransform().LocalScale();
        hiddenSize = defaultSize * 2.f;
    }
    Apply(hiddenSize, 1);
}

void CoinMagnetController::Apply(const engine::Vector3& scale, float dissolve) {
    for (const auto& renderer : {MR, shadowMR})
        if (renderer) {
            renderer->GetTransform().SetLocalScale(scale);
            renderer->GetMaterial().SetFloat("_Dissolve", dissolve);
        }
}

void CoinMagnetController::Show() {
    // Stops a hide that is still running; otherwise both routines would write the scale, and the
    // hide would switch the object off at its end.
    running.Stop();
    showing = true;
    running = StartRoutine(Animate(true));
}

void CoinMagnetController::Hide() {
    running.Stop();
    showing = false;
    running = StartRoutine(Animate(false));
}

engine::Routine CoinMagnetController::Animate(bool show) {
    if (!MR)
        co_return;
    // Starts from the present scale, so a Hide that interrupts a Show does not jump in size.
    const engine::Vector3 start = MR->GetTransform().LocalScale();
    const engine::Vector3 end = show ? defaultSize : hiddenSize;
    const float duration = show ? showTime : hideTime;
    float elapsed = 0;
    while (elapsed < duration) {
        const float p = std::clamp(elapsed / duration, 0.f, 1.f);
        // Grows in with a spring and dissolves in; shrinks out with a wind-up and dissolves away.
        const float eased = show ? AutoEase::ElasticOut(p) : AutoEase::BackIn(p);
        // Dissolve runs from 1 to -0.1 when showing and back when hiding; at p = 0.5 both
        // directions give 0.45.
        Apply(start + (end - start) * eased, show ? 1 - 1.1f * p : 1.1f * p - 0.1f);
        co_await engine::NextFrame();
        // The renderer may have been destroyed during the wait, so it is tested again before
        // Apply.
        if (!MR)
            co_return;
        elapsed += engine::Time::Delta();
    }
    // The loop ends before p reaches 1, so the exact end values are set here.
    Apply(end, show ? -0.1f : 1);
    if (!show)
        Object().SetActive(false);
}

void CoinMagnetController::Describe(engine::TypeBuilder<CoinMagnetController>& type) {
    type.Base<engine::Component>();
    type.Field("MR", &CoinMagnetController::MR);
    type.Field("shadowMR", &CoinMagnetController::shadowMR);
    type.Command("Showing", &CoinMagnetController::Showing);
}

// CoinMagnetPowerUp --------------------------------------------------------------------------------------------

CoinMagnetPowerUp::~CoinMagnetPowerUp() {
    // The magnet is parented to a car or to nothing, so nothing else here would destroy it along
    // with the power-up.
    if (magnet)
        engine::Destroy(magnet);
}

void CoinMagnetPowerUp::Initialize() {
    PowerUp::Initialize();
    const auto* record = RecordOf<CoinMagnetPowerUpData>(*this);
    const auto made = record ? engine::Resources::LoadTemplate(record->reference) : engine::Ref<engine::SceneObject>();
    if (!made)
        return;
    // Made inactive, so that nothing shows until the first application.
    magnet = engine::Instantiate(*made, {.active = false});
    controller = magnet->GetComponent<CoinMagnetController>();
}

bool CoinMagnetPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!magnet) {
        engine::LogError("Coin magnet missing for {}", data ? data->id : std::string());
        return false;
    }
    FindCar(&on, id);
    magnet->SetActive(true);
    // As a child of the car its trigger belongs to the car's body, which is how collectibles find the collector.
    magnet->GetTransform().SetParent(on.GetTransform(), engine::Keep::LocalPose);
    magnet->GetTransform().SetLocalPosition(engine::Vector3(0));
    if (controller)
        controller->Show();
    return PowerUp::ApplyPowerUp(on, id);
}

void CoinMagnetPowerUp::ClearPowerUp() {
    if (magnet) {
        // Detached in its world pose, so it shrinks where the car left it; the controller
        // deactivates it afterwards and the next application reuses it.
        magnet->GetTransform().SetParent({}, engine::Keep::WorldPose);
        if (controller)
            controller->Hide();
    }
    PowerUp::ClearPowerUp();
}

// CoinTrailPowerUp ---------------------------------------------------------------------------------------------

CoinTrailPowerUp::~CoinTrailPowerUp() {
    // The routine and the match-end handler both use this object, so both must be gone before it
    // is.
    main.Stop();
    if (const auto match = GameManager::Instance())
        match->GameFinished.RemoveAll(&subscriber);
}

void CoinTrailPowerUp::Initialize() {
    PowerUp::Initialize();
    const auto* record = RecordOf<CoinTrailPowerUpData>(*this);
    if (!record || !SpawnManager::GetSpawnManager(coinTrailSpawner, record->reference, {}, record->coins))
        return;
    preventCollectOwnCoins = GameRules::GetGameModeType() == GameModeType::Score;
    if (const auto match = GameManager::Instance())
        match->GameFinished.Add(&subscriber, [this] { ClearCoins(); });
}

bool CoinTrailPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    const auto* record = RecordOf<CoinTrailPowerUpData>(*this);
    if (!coinTrailSpawner || !record)
        return false;
    FindCar(&on, id);
    coinsLeft = record->coins;
    targetTransform = on.GetTransform();
    usePosition = engine::Vector3(0);
    if (record->anchors.empty())
        engine::LogError("Both Anchor Override and Default Declaration missing");
    else
        usePosition = record->anchors[0].position;
    viewID = id;
    // A second application while the trail is running only refreshes the fields above; a second
    // routine would drop coins twice as often.
    if (!main || main.IsFinished())
        main = Host(Spawn());
    return PowerUp::ApplyPowerUp(on, id);
}

engine::Routine CoinTrailPowerUp::Spawn() {
    // Measuring starts at the car's present place, so the first coin falls only after more than 10
    // m.
    if (targetTransform)
        prevPos = targetTransform->Position();
    while (coinsLeft >= 1) {
        // This is the straight line from the last drop, not the path driven: a car circling within
        // 10 m of that point drops nothing. The point moves even if UsePowerUp then refuses, so a
        // refused drop is not retried until the next 10 m.
        if (targetTransform && engine::Length(targetTransform->Position() - prevPos) > dropDistance) {
            prevPos = targetTransform->Position();
            UsePowerUp();
        }
        co_await engine::NextFrame();
    }
}

bool CoinTrailPowerUp::UsePowerUp() {
    const auto ledger = CollectionsManager::Instance();
    // Exactly 150 still lets one more coin through; 151 refuses. The base use is not called, so a
    // drop spends no charge and starts no cooldown.
    if (ledger && static_cast<int>(ledger->AICollectionSize()) > maxCoins)
        return false;
    if (!coinTrailSpawner || !targetTransform)
        return false;
    const auto coin = coinTrailSpawner->GetSpawn();
    if (!coin)
        return false;
    // The anchor offset is turned with the car, so the coin keeps its place relative to the body
    // whichever way the car faces.
    coin->GetTransform().SetPosition(targetTransform->Position() + targetTransform->Rotation() * usePosition);
    coin->GetTransform().SetRotation(engine::Quaternion(1, 0, 0, 0));
    if (IPoolObject* pooled = coin->GetComponent<IPoolObject>().Get())
        pooled->SetActive(true);
    else
        coin->SetActive(true);
    // A coin that comes back from the pool already has the component, so it is added only once.
    if (!coin->GetComponent<RecycleOnCollected>())
        coin->AddComponent<RecycleOnCollected>();
    if (preventCollectOwnCoins)
        if (const auto collectible = coin->GetComponent<CollectionObject>())
            collectible->viewIdPreventCollect = viewID;
    myCoins.push_back(coin);
    return true;
}

void CoinTrailPowerUp::ClearPowerUp() {
    // Ends the dropping only. Coins already in the level stay there until ClearCoins at the
    // match's end.
    PowerUp::ClearPowerUp();
    main.Stop();
    main = {};
}

void CoinTrailPowerUp::ClearCoins() {
    if (const auto match = GameManager::Instance())
        match->GameFinished.RemoveAll(&subscriber);
    for (const auto& coin : myCoins)
        if (coin) {
            if (IPoolObject* pooled = coin->GetComponent<IPoolObject>().Get())
                pooled->PoolRecycle();
            else
                coin->SetActive(false);
        }
    myCoins.clear();
    main.Stop();
    main = {};
}

void CoinMagnetPowerUpData::Describe(engine::TypeBuilder<CoinMagnetPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("reference", &CoinMagnetPowerUpData::reference);
}
void CoinTrailPowerUpData::Describe(engine::TypeBuilder<CoinTrailPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("reference", &CoinTrailPowerUpData::reference);
    type.Field("coins", &CoinTrailPowerUpData::coins);
}

} // namespace holdvane
