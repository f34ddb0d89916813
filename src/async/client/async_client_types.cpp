#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/league_result.h"
#include "async/client/player_profile.h"
#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void LeagueResult::Describe(engine::TypeBuilder<LeagueResult>& type) {
    type.Field("league", &LeagueResult::league);
    type.Field("chunkId", &LeagueResult::chunkId);
    type.Field("rank", &LeagueResult::rank);
    type.Field("week", &LeagueResult::week);
    type.Field("score", &LeagueResult::score);
}

void Client::Describe(engine::TypeBuilder<Client>& type) {
    type.Base<engine::Component>();
    // Read only: where the start-up stands.
    type.Field("connectedToServer", &Client::connectedToServer);
    type.Field("playerDataSet", &Client::playerDataSet);
}

void RegisterAsyncClientTypes() {
    engine::TypeRegistry::Add<LeagueResult, SmallCustomData, Client>();
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<LeagueResult>>();
}

} // namespace QORVX
