/*
 * Tests the generator of long scenarios made of many matches, and the rule that judges memory
 * growth over such a run. SoakScenario writes scenario text from a match count and a seed, and the
 * tests read it in two ways: through Scenario::Parse, and through the comment line that heads each
 * match. MemoryGrowthFailure needs no scenario and gets its readings, one per match, as a plain
 * list.
 */
#include "drive/scenario.h"
#include "drive/soak.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace drive {
namespace {

using ::testing::HasSubstr;

/// The "# Match N: ..." lines of a soak's scenario.
std::vector<std::string> MatchLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with("# Match "))
            lines.push_back(line);
    return lines;
}

TEST(SoakTest, ASeedMakesOneScenarioThatReadsBackWithAMemoryStepAfterEachMatch) {
    // The same count and seed give the same text, so a run can be repeated from those two numbers.
    const std::string text = SoakScenario({.matches = 5, .seed = 7});
    EXPECT_EQ(text, SoakScenario({.matches = 5, .seed = 7}));
    EXPECT_NE(text, SoakScenario({.matches = 5, .seed = 8}));

    const Scenario scenario = Scenario::Parse(text, "soak.scenario");
    EXPECT_EQ(std::count_if(scenario.steps.begin(), scenario.steps.end(),
                            [](const Step& step) { return std::holds_alternative<PrintMemory>(step.action); }),
              5);
    EXPECT_FALSE(std::holds_alternative<PrintMemory>(scenario.steps.back().action))
        << "the game closes in the middle of a further match";
}

TEST(SoakTest, AShortRunMeetsAsManyModesAndEndingsAsItHasMatches) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<std::string> matches = MatchLines(SoakScenario({.matches = 4, .seed = seed}));
        ASSERT_EQ(matches.size(), 4u);
        std::set<std::string> modes, endings;
        for (const std::string& line : matches) {
            // "# Match 1: Race on Single_Race/level01, left from the pause window."
            const std::size_t colon = line.find(": "), comma = line.find(", ");
            // In the sample line the colon is at 9 and the word on, with its leading space, at 15,
            // so the mode starts at 11 and is 15 - 9 - 2 = 4 characters long: Race. The ending is
            // everything after the comma and its space.
            modes.insert(line.substr(colon + 2, line.find(" on ") - colon - 2));
            endings.insert(line.substr(comma + 2));
        }
        // Four distinct values from four matches: none may repeat in so short a run.
        EXPECT_EQ(modes.size(), 4u) << "seed " << seed;
        EXPECT_EQ(endings.size(), 4u) << "seed " << seed;
    }
}

TEST(SoakTest, MemoryMayGrowFromTheThirdMatchToTheLastByTheAllowanceOnly) {
    struct Case {
        std::vector<double> readings;
        bool fails;
    };
    // The third reading is the base for the last one: 400 with an allowance of 0.05 gives a limit
    // of 420, so 420 passes and 421 fails.
    const Case cases[] = {
        {{300, 900, 400}, false}, // too few to compare: the first matches fill the caches
        {{300, 400, 400, 419, 420}, false},
        {{300, 400, 400, 380, 421}, true},
        {{300, 400, 400, 500, 390}, false}, // only the last counts
    };
    for (const Case& test : cases)
        EXPECT_EQ(MemoryGrowthFailure(test.readings, 0.05).has_value(), test.fails) << test.readings.back();
    EXPECT_THAT(MemoryGrowthFailure(std::vector<double>{300, 400, 400, 380, 421}, 0.05).value_or(""),
                HasSubstr("400.0 MB after match 3 to 421.0 MB after match 5"));
}

} // namespace
} // namespace drive
