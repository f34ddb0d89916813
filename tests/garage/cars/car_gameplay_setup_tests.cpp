#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/vehicle_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace holdvane {
namespace {

void PutInt(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(CarGameplaySetup, EveryFieldRoundTripsAtItsLittleEndianOffset) {
    CarGameplaySetup setup;
    setup.CarID = -2;
    setup.TeamID = 0x01020304;
    setup.CarName = "Roadster";
    setup.PerformanceUpgrade = 2;
    setup.JumpUpgrade = 3;
    setup.WheelID = "Wheel_ö";
    setup.WheelTier = 4;
    setup.WheelHubsID = "Hub";
    setup.Mods[0] = {"DD_20_2", 20, 2};
    setup.Mods[14] = {"HP", -5, 1};
    const auto bytes = setup.Encode();
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[8], 0x04);
    EXPECT_EQ(bytes[12], 8);                 // the car name's count
    EXPECT_EQ(bytes[16], 'R');               // its first code point
    EXPECT_EQ(bytes[144], 2);                // performance comes first
    EXPECT_EQ(bytes[172], 3);                // jump
    EXPECT_EQ(bytes[176 + 4 + 6 * 4], 0xF6); // "ö" as one UTF-32 code point
    EXPECT_EQ(bytes[308], 4);
    EXPECT_EQ(bytes[444], 7); // Mod0's id count
    EXPECT_EQ(bytes[444 + 132], 20);
    EXPECT_EQ(bytes[2404 + 136], 1); // Mod14's tier
    EXPECT_EQ(CarGameplaySetup::Decode(bytes), setup);
}

TEST(CarGameplaySetup, HostileRecordsAreRefusedOrClamped) {
    const std::vector<std::uint8_t> shortRecord(2543);
    EXPECT_FALSE(CarGameplaySetup::Decode(shortRecord));

    CarGameplaySetup setup;
    setup.CarName = std::string(40, 'x');
    auto bytes = setup.Encode();
    EXPECT_EQ(CarGameplaySetup::Decode(bytes)->CarName, std::string(32, 'x'));

    PutInt(&bytes[12], 1'000'000);   // a count past the slots
    PutInt(&bytes[176], 0xFFFFFFFF); // a negative count
    PutInt(&bytes[312], 1);
    PutInt(&bytes[316], 0xD800);     // a surrogate is no code point
    PutInt(&bytes[148], 99);         // more health stages than the car has
    PutInt(&bytes[144], 0x80000000); // a negative stage count
    auto decoded = CarGameplaySetup::Decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->CarName, std::string(32, 'x'));
    EXPECT_EQ(decoded->WheelID, "");
    EXPECT_EQ(decoded->WheelHubsID, "\xEF\xBF\xBD");

    VehiclesInfoConfigNode cars;
    EXPECT_FALSE(decoded->Sanitize(cars)); // an unknown car
    cars.items.push_back(VehicleInfo{.id = std::string(32, 'x'), .healthUpgrades = {{}, {}, {}}});
    ASSERT_TRUE(decoded->Sanitize(cars));
    EXPECT_EQ(decoded->HealthUpgrade, 3);
    EXPECT_EQ(decoded->PerformanceUpgrade, 0);
}

} // namespace
} // namespace holdvane
