#pragma once

#include "engine/math/vector.h"

#include <string>
#include <string_view>
#include <variant>

namespace holdvane {

/// One loose value of the older three-value messages: a number, a point or a text, as the sender chose it.
using MessageValue = std::variant<int, float, engine::Vector3, std::string>;

/// The integer codes of the match's message vocabulary. Only `MessageStartGame` and `MultiplayerProperties::CloseLobby`
/// cross the network, as short messages; the damage kinds only choose which networked damage call a collision makes;
/// objective progress stays on the sending device. The values are shared by every build that plays together, so they
/// never change, and several repeat: a receiver that tests `MapDamage` also accepts `MapFixedDamage`.
struct MultiplayerMessages {
    static constexpr int MapDamage = 0;
    static constexpr int CarDamage = 1;
    static constexpr int PropDamage = 2;
    static constexpr int MapDamageNotCausedByPlayer = 10;
    static constexpr int MapFixedDamage = 0;
    static constexpr int CarFixedDamage = 1;
    static constexpr int PropFixedDamage = 2;
    static constexpr int MapFixedDamageNotCausedByPlayer = 10;
    static constexpr int MapBoxDamage = 30;
    static constexpr int CarBoxDamage = 31;
    static constexpr int PropBoxDamage = 32;
    static constexpr int MapBoxDamageNotCausedByPlayer = 33;
    static constexpr int MessageLoadGameScene = 3;
    /// Every peer that receives it, the sender included, starts its match.
    static constexpr int MessageStartGame = 5;
    static constexpr int PowerUpApplied = 6;
    static constexpr int PowerUpCleared = 7;
    static constexpr int PowerUpUsed = 10000;
    static constexpr int PowerUpStopped = 10001;
    static constexpr int WreckingBallSync = 10010;
    static constexpr int AskIfCanBeCollected = 8;
    static constexpr int CanBeCollectedAnswer = 9;
    static constexpr int BroadcastCollected = 20;
    /// Owner id, objective index and progress reward; delivered on the sending device only.
    static constexpr int ObjectiveProgressUpdate = 101;
    /// An entity id whose result is marked finished.
    static constexpr int PlayerIsFinished = 102;
    static constexpr int NewCarAssigned = 110;
    static constexpr int PlayerReset = 103;
    static constexpr int PlayerMoved = 105;
    static constexpr int CarFell = 108;
    static constexpr int HealCar = 106;
    static constexpr int CollisionMessage = 107;
};

/// The keys of the room and player properties of the older property interface, which stores nothing, and the lobby's
/// close code.
struct MultiplayerProperties {
    static constexpr std::string_view GameTimeLimit = "GameTimeLimit";
    /// Short message: the lobby's waiting time is over; every lobby stops its countdowns and the master starts.
    static constexpr int CloseLobby = 201;
    static constexpr std::string_view SceneLoaded = "SceneLoaded";
    static constexpr std::string_view CarIDtoEntityID = "CarToEntity";
    static constexpr std::string_view CarIDtoIsBot = "CarToBot";
    static constexpr std::string_view EntityToCarSequence = "EntityToSequence";
    static constexpr std::string_view QORVXid = "QORVXid";
    static constexpr std::string_view QORVXName = "QORVXName";
    static constexpr std::string_view EntityID = "EntityID";
    static constexpr std::string_view SpawnPointIndex = "SpawnPoint";
    static constexpr std::string_view CarSequence = "CarSequence";
    static constexpr std::string_view CarSetups = "CarSetups";
    static constexpr std::string_view GameplayTier = "GameplayTier";
    static constexpr std::string_view BotsCount = "BotsCount";
    static constexpr std::string_view LowMemoryRoom = "LowMemoryRoom";
    static constexpr std::string_view StrongMasterClient = "StrongMasterClient";
    static constexpr std::string_view LeftEarly = "LeftEarly";
    static constexpr std::string_view HealthUpgrade = "HealthUpgrade";
    static constexpr std::string_view PerformanceUpgrade = "PerformanceUpgrade";
    static constexpr std::string_view ArmorUpgrade = "ArmorUpgrade";
    static constexpr std::string_view DamageUpgrade = "DamageUpgrade";
    static constexpr std::string_view NitroUpgrade = "NitroUpgrade";
};

} // namespace holdvane
