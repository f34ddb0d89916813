#pragma once

#include "combat/powerups/power_up.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class Renderer;
} // namespace engine

namespace holdvane {

struct CoinMagnetPowerUpData : PowerUpData {
    std::string reference; ///< the magnet's template
    static void Describe(engine::TypeBuilder<CoinMagnetPowerUpData>& type);
};
struct CoinTrailPowerUpData : PowerUpData {
    std::string reference; ///< the coin's template; its path names the coins' pool
    int coins = 20;
    static void Describe(engine::TypeBuilder<CoinTrailPowerUpData>& type);
};

/// Animates the magnet around a car: it grows in from twice its size while dissolving in, and shrinks back out.
/// Its trigger on the "CoinMagnet" layer lets collectibles that accept magnets count a touch as the car's.
class CoinMagnetController : public engine::Component {
public:
    static constexpr float showTime = 2;     ///< s
    static constexpr float hideTime = 1.35f; ///< s

    void Show();
    void Hide();
    bool Showing() const { return showing; }

    engine::Ref<engine::Renderer> MR, shadowMR;

    static void Describe(engine::TypeBuilder<CoinMagnetController>& type);

protected:
    void OnCreate() override;

private:
    engine::Routine Animate(bool show);
    void Apply(const engine::Vector3& scale, float dissolve);

    engine::Vector3 defaultSize{1}, hiddenSize{2};
    engine::Routine running;
    bool showing = false;
};

/// Shows a magnet around the car while held, so that it collects from farther away. Each power-up object has its
/// own magnet, made once and reused.
class CoinMagnetPowerUp : public PowerUp {
public:
    ~CoinMagnetPowerUp() override;
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

    engine::Ref<engine::SceneObject> Magnet() const { return magnet; }

private:
    engine::Ref<engine::SceneObject> magnet;
    engine::Ref<CoinMagnetController> controller;
};

/// While held, the car drops a coin from a pool every time it has travelled more than 10 m, unless the level
/// already holds more than `maxCoins` collectibles that count. In the score mode a car cannot collect its own coins.
/// At the match's end every dropped coin goes back.
class CoinTrailPowerUp : public PowerUp {
public:
    static constexpr int maxCoins = 150;
    static constexpr float dropDistance = 10; ///< m

    ~CoinTrailPowerUp() override;
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;
    /// Drops one coin; false when the level holds too many collectibles or there is no coin.
    bool UsePowerUp() override;
    void ClearCoins();

    const std::vector<engine::Ref<engine::SceneObject>>& Coins() const { return myCoins; }

private:
    engine::Routine Spawn();

    engine::Ref<SpawnManager> coinTrailSpawner;
    engine::Routine main;
    bool preventCollectOwnCoins = false;
    std::vector<engine::Ref<engine::SceneObject>> myCoins;
    engine::Ref<engine::Transform> targetTransform;
    engine::Vector3 usePosition{0};
    engine::Vector3 prevPos{0};
    int coinsLeft = 0;
    engine::Tracked subscriber;
};

} // namespace holdvane
