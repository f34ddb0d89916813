/*
 * Checks which slot of a car sequence becomes current, and how a sequence is cut to a fixed-size
 * record for peers and rebuilt from it.
 */
#include "garage/cars/car_sequence.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

TEST(CarSequence, TheLaterOfTwoSlotsWithTheSameCarBecomesCurrent) {
    CarSequence sequence(CarSequenceData{"Battle", 3});
    sequence.Cars = {"A", "B", "A"};
    sequence.SetCarAsCurrent("A");
    EXPECT_EQ(sequence.GetCurrentCarIndex(), 2);
    // A car that is in no slot leaves the current index where it was.
    sequence.SetCarAsCurrent("Z");
    EXPECT_EQ(sequence.GetCurrentCarIndex(), 2);
}

TEST(CarSequence, PeersGetTheFirstFourCarsIn528Bytes) {
    CarSequence six(CarSequenceData{"Long", 6});
    six.Cars = {"A", "B", "C", "D", "E", "F"};
    const auto bytes = NetworkedCarSequence::Get(six).Encode();
    static_assert(bytes.size() == 528);
    // Each of the four entries takes 528 / 4 = 132 bytes, a 4-byte length and then the text, so
    // the fourth starts at 3 * 132 = 396.
    EXPECT_EQ(bytes[396 + 4], 'D');
    const auto received = NetworkedCarSequence::Decode(bytes);
    ASSERT_TRUE(received);
    const CarSequence rebuilt(*received);
    EXPECT_EQ(rebuilt.Cars, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(rebuilt.Count, 4);

    CarSequence two(CarSequenceData{"Short", 2});
    two.Cars = {"A", ""};
    const CarSequence fromTwo(*NetworkedCarSequence::Decode(NetworkedCarSequence::Get(two).Encode()));
    EXPECT_EQ(fromTwo.Cars.size(), 4u);
    // The rebuilt list has four slots, but Count covers just the one that names a car.
    EXPECT_EQ(fromTwo.Count, 1);
    EXPECT_FALSE(NetworkedCarSequence::Decode(std::vector<std::uint8_t>(527)));
}

} // namespace
} // namespace holdvane
