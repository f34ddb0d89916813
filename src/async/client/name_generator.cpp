/*
 * Builds a bot-style display name from a fixed table of first names and a random initial. Both
 * draws advance the generator that MatchmakingManager hands out, so other users of that generator
 * see its sequence move on.
 */
#include "async/client/name_generator.h"

#include "async/client/matchmaking_manager.h"

#include <random>

namespace QORVX {

const std::array<std::string_view, 100>& NameGenerator::Names() {
    // The views point at string literals and the array is static, so the returned reference stays
    // valid for the whole run. Replacing a name is harmless, but taking one out without changing
    // the size 100 would leave an empty view at the end, and a name drawn from it would start with
    // the space.
    static constexpr std::array<std::string_view, 100> names{
        "Phyllis",  "Elisa",    "Iris",    "Shawn",   "Leigh",     "Colleen",   "Genevieve", "Gregg",     "Fred",
        "Lynda",    "Mindy",    "Pete",    "Suzanne", "Mack",      "Cassandra", "Lindsay",   "Audrey",    "Emmett",
        "Melba",    "Ira",      "Latoya",  "Eunice",  "Darnell",   "Tomas",     "Jake",      "Kendra",    "Richard",
        "Esther",   "Aaron",    "Boyd",    "Dale",    "Wendy",     "Kimberly",  "Terrence",  "Johanna",   "Joyce",
        "Emanuel",  "Sophie",   "Mae",     "Tasha",   "Lois",      "Gordon",    "Ed",        "Gregory",   "Lisa",
        "Lucille",  "Tommie",   "Shaun",   "Taylor",  "Jackie",    "Sherry",    "Luther",    "Leonard",   "Brandi",
        "Alyssa",   "Franklin", "Dominic", "Bobby",   "Clinton",   "Willie",    "Marty",     "Gerardo",   "Merle",
        "Billie",   "Tricia",   "Eileen",  "Simon",   "Donnie",    "Della",     "Ellis",     "Desiree",   "Gerald",
        "Beatrice", "Cameron",  "Diana",   "Amanda",  "Archie",    "Colin",     "Aubrey",    "Christine", "Nicolas",
        "Melody",   "Lillian",  "Malcolm", "Dana",    "Josephine", "Douglas",   "Cecilia",   "Lucy",      "Sherman",
        "Janie",    "Angie",    "Stella",  "Lindsey", "Randall",   "Clyde",     "Leslie",    "Tony",      "Joanne",
        "Georgia"};
    return names;
}

std::string NameGenerator::GetName() {
    auto& random = MatchmakingManager::Random();
    const auto& names = Names();
    // Both bounds are inclusive, hence the minus one: 100 names give indices 0 to 99.
    std::uniform_int_distribution<std::size_t> name(0, names.size() - 1);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string result(names[name(random)]);
    result += ' ';
    // A draw of 0 gives 'A', 10 gives 'K' and 25 gives 'Z'. With 100 names there are 2600
    // combinations, so two bots can get the same name.
    result += static_cast<char>('A' + letter(random));
    return result;
}

} // namespace QORVX
