/*
 * Ties a jump or nitro pedal to the power-up of the local player's car. Binding uses the power-up
 * at once if the car has it, or waits for the car's event, and both ways end in Applied, which the
 * two pedals extend with their own marks and hookups. A loaded vehicle and each accepted press
 * bind again, so a pedal does not keep working an earlier car. Pressing and releasing then
 * broadcast use and stop through the bound power-up.
 */
#include "vehicle/abilities/ability_pedals.h"

#include "combat/powerups/power_up.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/powerups/power_up_button.h"
#include "match/game_manager.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/pedals.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {

namespace {

// The car's two own power-ups announce themselves by different names.
engine::Event<std::shared_ptr<PowerUp>>& AppliedEvent(BaseCarJump& jump) {
    // These overloads give the template one name for each ability's event and power-up; a new
    // ability needs its own pair.
    return jump.JumpApplied;
}
engine::Event<std::shared_ptr<PowerUp>>& AppliedEvent(BaseCarNitro& nitro) {
    return nitro.NitroApplied;
}
const std::shared_ptr<PowerUp>& Taken(const BaseCarJump& jump) {
    return jump.Jump();
}
const std::shared_ptr<PowerUp>& Taken(const BaseCarNitro& nitro) {
    return nitro.Nitro();
}

} // namespace

template <class Ability>
void AbilityPedal<Ability>::OnCreate() {
    Pedal::OnCreate();
    gameManager = GameManager::Instance();
    // The list is static per ability type, so jump and nitro pedals are kept apart. References to
    // destroyed pedals are dropped before adding this one.
    std::erase_if(all, [](const engine::Ref<AbilityPedal>& pedal) { return !pedal; });
    all.emplace_back(this);
}

template <class Ability>
void AbilityPedal<Ability>::OnStart() {
    if (gameManager)
        gameManager->VehicleLoaded.Add(this, &AbilityPedal::OnNewCar);
    // Catches a car that was loaded before this pedal subscribed.
    Bind({});
}

template <class Ability>
void AbilityPedal<Ability>::OnDestroy() {
    std::erase_if(all, [this](const engine::Ref<AbilityPedal>& pedal) { return !pedal || pedal.Get() == this; });
    if (gameManager)
        gameManager->VehicleLoaded.Remove(this, &AbilityPedal::OnNewCar);
    Unsubscribe();
    bound.reset();
}

template <class Ability>
void AbilityPedal<Ability>::Unsubscribe() {
    if (ability)
        AppliedEvent(*ability).Remove(this, &AbilityPedal::Applied);
}

template <class Ability>
void AbilityPedal<Ability>::Bind(engine::Ref<CarVoxelCollision> target) {
    if (!target)
        target = CarVoxelCollision::LocalPlayersCar();
    // With neither a target nor a local car, the present binding stays as it is.
    if (!target)
        return;
    // Has to run before ability is replaced, since it removes the handler from the old car's
    // event.
    Unsubscribe();
    car = target;
    ability = car->template GetComponent<Ability>();
    if (!ability)
        return;
    // Applied is virtual, so the derived pedal's version runs on either path.
    if (Taken(*ability))
        Applied(Taken(*ability));
    else
        AppliedEvent(*ability).Add(this, &AbilityPedal::Applied);
}

template <class Ability>
void AbilityPedal<Ability>::Applied(std::shared_ptr<PowerUp> powerUp) {
    // The wait is over after one power-up, so the handler is removed before the power-up is
    // stored.
    Unsubscribe();
    bound = std::move(powerUp);
}

template <class Ability>
void AbilityPedal<Ability>::RebuildSeparators(const PowerUp& powerUp, std::optional<float> spacing) {
    const auto local = CarVoxelCollision::LocalPlayersCar();
    // Every accepted press binds again and can end up here, so marks are rebuilt only when the
    // local car differs from the last one.
    if (local == separatorsCar)
        return;
    separatorsCar = local;
    for (const auto& mark : separators)
        if (mark)
            engine::Destroy(mark);
    separators.clear();
    if (powerUp.amount <= 0.5f || !separatorPrefab || !separatorParent)
        return;
    // Without spacing the amount is cut to whole charges: 3.6 is passed as 3. With spacing the
    // amount goes through uncut.
    separators =
        spacing ? PowerUpButton::CreateSeperators(powerUp.amount, *spacing, *separatorPrefab, *separatorParent)
                : PowerUpButton::CreateSeperators(static_cast<int>(powerUp.amount), *separatorPrefab, *separatorParent);
}

template <class Ability>
void AbilityPedal<Ability>::OnNewCar() {
    // Ends a hold begun in the previous car before the pedal moves to the new one.
    Release();
    Bind({});
}

template <class Ability>
void AbilityPedal<Ability>::SetFireOnAll(bool on) {
    // Walks a copy, because activating objects may create or destroy pedals and so change the
    // list.
    for (const engine::Ref<AbilityPedal>& pedal : std::vector(all))
        if (pedal)
            pedal->SetFire(on);
}

template <class Ability>
void AbilityPedal<Ability>::SetFire(bool on) {
    fireOn = on;
    if (fire)
        fire->SetActive(on);
}

template <class Ability>
void AbilityPedal<Ability>::OnPedalDown(bool touch) {
    if (!InputEnabled() || !MatchIsPlaying() || !Ready())
        return;
    Press(touch);
    // Binds again so that the press acts on the car the player has now, even if no load event
    // announced it.
    Bind({});
    if (bound && car && car->IsAlive()) {
        bound->BroadcastPowerUpUse();
        if (ability)
            ability->Active = true;
    }
}

template <class Ability>
void AbilityPedal<Ability>::OnPedalUp(bool) {
    // Unlike a press, a release does not ask for InputEnabled or Ready, so a hold can still be
    // ended after input is switched off.
    if (!MatchIsPlaying())
        return;
    Release();
    if (bound) {
        bound->BroadcastPowerUpUseStopped();
        if (ability)
            ability->Active = false;
    }
}

template <class Ability>
void AbilityPedal<Ability>::OnFrame() {
    Pedal::OnFrame();
    if (fill && bound)
        fill->SetFillAmount(PowerUpButton::GetFill(bound->GetFill()));
}

// The member definitions live in this source file, so each ability must be instantiated here for
// other files to link against it.
template class AbilityPedal<BaseCarJump>;
template class AbilityPedal<BaseCarNitro>;

// The jump.

void JumpPedal::OnCreate() {
    AbilityPedal::OnCreate();
    instance = this;
}

void JumpPedal::OnDestroy() {
    AbilityPedal::OnDestroy();
    // Several pedals may exist and the last one created is the instance. If A and then B were
    // created, destroying A leaves B in place.
    if (instance.Get() == this)
        instance = {};
}

void JumpPedal::Applied(std::shared_ptr<PowerUp> powerUp) {
    // The base takes its own copy of the pointer and moves from that, so powerUp is still valid
    // below.
    AbilityPedal::Applied(powerUp);
    if (powerUp)
        RebuildSeparators(*powerUp, std::nullopt);
}

// The nitro.

void NitroPedal::OnCreate() {
    AbilityPedal::OnCreate();
    instance = this;
}

void NitroPedal::OnDestroy() {
    AbilityPedal::OnDestroy();
    if (instance.Get() == this)
        instance = {};
}

void NitroPedal::Applied(std::shared_ptr<PowerUp> powerUp) {
    AbilityPedal::Applied(powerUp);
    // Only the local player's car gets its touch controller linked to the nitro; a pedal bound to
    // another target skips this.
    if (car && car == CarVoxelCollision::LocalPlayersCar())
        if (const auto controller = car->GetComponent<TouchScreenCarController>())
            controller->nitro = ability;
    if (powerUp)
        RebuildSeparators(*powerUp, 2.f);
}

void NitroPedal::OnNewCar() {
    Release();
    // A car received at time 40 ignores presses until 43, and a press at exactly 43 counts. The
    // initial 0 means there is no wait before the first load event.
    newNitroEnabled = engine::Time::Now() + 3;
    Bind({});
}

bool NitroPedal::Ready() const {
    return engine::Time::Now() >= newNitroEnabled;
}

void JumpPedal::Describe(engine::TypeBuilder<JumpPedal>& type) {
    type.Base<Pedal>();
    type.Field("fill", &JumpPedal::fill);
    type.Field("fire", &JumpPedal::fire);
    type.Field("separatorPrefab", &JumpPedal::separatorPrefab);
    type.Field("separatorParent", &JumpPedal::separatorParent);
    type.Command("Fire", &JumpPedal::Fire);
}

void NitroPedal::Describe(engine::TypeBuilder<NitroPedal>& type) {
    type.Base<Pedal>();
    // The shared fill member is registered as "nitroFill" here but as "fill" on the jump pedal, so
    // a lookup by name must use the right one.
    type.Field("nitroFill", &NitroPedal::fill);
    type.Field("fire", &NitroPedal::fire);
    type.Field("separatorPrefab", &NitroPedal::separatorPrefab);
    type.Field("separatorParent", &NitroPedal::separatorParent);
    type.Command("Fire", &NitroPedal::Fire);
    type.Command("NewNitroEnabled", &NitroPedal::NewNitroEnabled);
}

} // namespace holdvane
