#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace webserver {
struct Request;
struct Response;
} // namespace webserver

namespace asyncserver {

/// A range of last week's ranks and the leagues that it moves a player by.
struct PromotionRange {
    int from = 0;
    int to = 0;
    int promotion = 0;
};

/// Places of a league group that earn a share of the league's reward: from the place after the tier before to `to`.
struct RewardTier {
    int to = 0;
    int percent = 100;
};

/// What the server and the game agree on, read from the settings file that both share: the secrets that sign
/// requests and rewards, and the leagues' and daily challenge's rules. Nothing of it is built into the program.
struct ServerSettings {
    std::string applicationId;
    std::string applicationCode;
    /// Signs the session start: 34 characters, "a:", a secret, ":".
    std::string sessionSalt;
    /// Mixed into the signatures of rewards.
    std::string rewardCode;
    /// Player levels at which the leagues after the first begin, sent to the game with the application info.
    std::vector<int> leagueThresholds;
    int leagueCount = 5;
    /// Players in one league group, who rank against each other.
    int leagueGroupSize = 30;
    /// The best places of a league group that earn its reward at the week's end.
    int leagueRewardPlaces = 3;
    /// One reward per league (item and amount); a league past the end takes the last.
    std::vector<std::vector<std::pair<std::string, int>>> leagueRewards;
    /// The shares of the reward by place, best places first; without tiers the first `leagueRewardPlaces` places
    /// earn the whole reward.
    std::vector<RewardTier> leagueRewardTiers;
    /// Moves a player who scored without asking for a league; the game normally asks with its own ranges.
    std::vector<PromotionRange> promotionRanges;
    /// The daily challenge's levels as "group/level", one a day in turn.
    std::vector<std::string> dailyLevels;
    /// Categories by which the game asks for its week's league, the league that rooms and league levels fill.
    std::vector<std::string> leagueNames;
    /// Seconds of the server's clock after which an unused session is gone.
    int sessionLifetime = 24 * 3600;
    /// Seconds after which a room that was not closed takes no more players.
    int roomLifetime = 120;
    /// Seconds after a player's last search call that his waiting slot is still offered to others.
    int randomSlotLifetime = 30;
    /// The largest score, either way, that one report may carry: past what any level of the game can give.
    std::int64_t largestScore = 10000000;
    /// League points one call may add: a win of the largest stake, both stakes, under the strongest boost.
    std::int64_t largestLeaguePoints = 10000;
    /// League points one player may add within an hour of the server's clock: a dozen such wins, each of which
    /// takes minutes to play.
    std::int64_t largestLeaguePointsPerHour = 120000;

    /// Reads the settings file; throws, naming the file and the key, when it cannot be read or a secret is missing.
    static ServerSettings Load(const std::string& path);
};

struct ServerOptions {
    /// The database file; in memory when empty.
    std::string database;
    std::string bind = "127.0.0.1";
    /// 0 takes a free one.
    int port = 8080;
    ServerSettings settings;
    /// The database file's size in bytes, at most, beside its write-ahead log of at most 4 MB; 0 for as large as
    /// the disk allows. Past it, as on a full disk, calls that change something get 998 and the others go on.
    std::int64_t largestDatabase = 0;
    /// Answers kept for calls sent again, at most: the oldest go first.
    std::int64_t keptAnswers = 20000;
    /// Bytes of uploaded files that one player keeps, and that all keep together; past them the oldest go.
    std::int64_t playerUploads = std::int64_t{8} << 20;
    std::int64_t allUploads = std::int64_t{256} << 20;
    /// Bytes of uploaded files that the accounts made from one client (the addresses of one network: 24 bits of IPv4,
    /// 64 of IPv6) keep together: a crowd of free accounts holds a few players' share, and when all room is taken the
    /// files of accounts that do not play go first, of the client that holds the most of theirs.
    std::int64_t clientUploads = std::int64_t{32} << 20;
    /// Bytes of recorded runs that one player keeps, and that all keep together. Each best score in a table of its
    /// own takes one; past his budget the player's oldest go, past all of them the oldest of accounts that do not
    /// play, then of players, each of the client that holds the most (below).
    std::int64_t playerGhosts = std::int64_t{16} << 20;
    std::int64_t allGhosts = std::int64_t{512} << 20;
    /// Bytes of recorded runs that the accounts made from one client (one network) keep together; past all of them the
    /// oldest of the accounts that do not play, of the client that holds the most of theirs, go first.
    std::int64_t clientGhosts = std::int64_t{48} << 20;
    /// Sessions that no player has taken yet (by his guest id or his first signed call), at most: a session's start
    /// needs no player, so past this the oldest of them go; a game takes its session within a few calls.
    std::int64_t unboundSessions = 20000;
    /// Guest accounts that no signed call has used yet, at most: a guest id needs no key, so past this the oldest
    /// of them go; a game makes its first signed call within a few calls of taking its id.
    std::int64_t untakenGuests = 20000;
    /// Guest ids that one client (one network: 24 bits of IPv4, 64 of IPv6) takes within an hour of the server's clock,
    /// at most: each is a player's account for good once a signed call used it, with his share of everything that a
    /// player keeps, so one client that made them without end would fill the database for everyone. A few hundred
    /// serve many players behind one router; past it the network's further ones are refused until the hour ends.
    std::int64_t addressGuestsPerHour = 300;
    /// Rooms that one player opened and the server keeps, at most: a search of a category or rating category of its
    /// own opens one, and nothing else ends them, so past this the player's oldest go. A game plays in one room at a
    /// time and reports a room's match when it ends.
    std::int64_t playerRooms = 16;
    /// Sessions that one client (a network of 24 bits of IPv4, or of 64 bits of IPv6) has started and no player took
    /// yet, at most: past it the client's own oldest go, never another's. A game takes its session within a few calls.
    std::int64_t clientUnboundSessions = 64;
    /// Sessions of one client in all, at most, its least recently used going first: enough for the players behind one
    /// router, while one client that starts session after session ends only its own.
    std::int64_t clientSessions = 1000;
    /// Sessions that one player's games hold at once, at most; a game plays in one and starts a new one at need.
    std::int64_t playerSessions = 4;
    /// Stamps of signed calls that one session keeps, the newest: every signed call carries its number ("n"), which
    /// grows from call to call of a game. A number at or below the last one let go, or one seen already, is refused,
    /// so each call is taken once however long its session lives, and a session holds only this many.
    std::int64_t sessionStamps = 64;
    /// Signals that stop `Serve`, for the program that runs the server.
    std::vector<int> stopSignals;
    /// Where lines about the calls go, at most `logLinesPerSecond` of them a second; they never hold a secret, a
    /// signature or a session.
    std::function<void(std::string_view)> log;
    int logLinesPerSecond = 200;
    /// Where the lines about the server's own bounds go (reached, once a stretch): the descriptor limit, what all
    /// connections may hold, a full database. Unset, they go to `log`.
    std::function<void(std::string_view)> limits;
    /// Seconds that a whole request may take to come, however steadily it trickles.
    int requestSeconds = 30;
};

class Store;

/// The game's web server for leagues, rooms, high scores, rewards and the daily challenge: answers every call that
/// the game's client makes, POST /api/{Name} with a URL-encoded form, in the envelope {"Ss":true,"Data":...} or
/// {"Ss":false,"Err":"code"}. Everything it keeps is a row of its database, so a restart keeps the leagues.
class AsyncServer {
public:
    /// A field of a call's form by name; null when the form lacks it.
    using Fields = std::function<const std::string*(std::string_view)>;

    explicit AsyncServer(ServerOptions options);
    ~AsyncServer();

    /// Opens the database and binds the port; false, with the reason, when either fails.
    bool Open(std::string* whyNot = nullptr);
    int Port() const { return port; }
    /// Serves until `Stop`, on the calling thread.
    void Serve();
    /// Serves on a thread of its own.
    void Start();
    void Stop();

    /// One call as the HTTP layer hands it over: the call's name, the form's body and the peer's address (as the
    /// connection's socket names it, never a header); gives the answer's body.
    std::string Answer(std::string_view call, std::string_view body, std::string_view address = {});
    /// One admin call, which the HTTP layer takes from loopback only: AdvanceClock (seconds), Ban (P),
    /// ForceError (code, count, call, P), Delay (seconds, count, call, P), Befriend (P, F), and Fill (count, seed,
    /// league, C, scores, friend), which fills this week's league tables and the named score tables with made-up
    /// players.
    std::string Admin(std::string_view call, std::string_view body);
    /// The desktop social network's graph for one player: status, content type and body.
    struct GraphAnswer {
        int status = 200;
        std::string contentType;
        std::string body;
    };
    /// The query of a graph call: the proof of the player's own lists and what it signs beside the path.
    struct GraphQuery {
        std::string proof;
        std::string session;
        std::string number;
    };
    /// `path` is the graph call after the player's id: "me", "me/friends", "me/invitable_friends", another player's
    /// id, or "picture" for the player's own picture. A player's friends are his own: their lists answer only with
    /// the query's "proof", his key's signature of the call "graph" (`SignedCallProof`) with the fields "graph" (the
    /// id, "/" and the path), "sessid" (a live session of his) and "n" (the call's number in it), each taken once.
    GraphAnswer Graph(const std::string& user, std::string_view path, const GraphQuery& query = {});

    /// A file of an upload's form: its name, MIME type and bytes.
    struct UploadedFile {
        std::string name;
        std::string type;
        std::string data;
    };
    /// The status and the plain text of an upload's answer: the link that hands the file back, or why not.
    struct UploadAnswer {
        int status = 200;
        std::string text;
    };
    /// Who sends an upload: his session, his id, the call's number in the session and his key's signature of the
    /// call "FileUpload" (`SignedCallProof` of the fields "action", "sessid", "P", "n" and "file", the file's bytes,
    /// in this order). The number is taken once, so an upload seen on the wire and sent again keeps nothing.
    struct Uploader {
        std::string session;
        std::string player;
        std::string proof;
        std::string number;
    };
    /// POST /FileUpload.php: keeps the form's file when its "action" is "level upload" and a player of a live
    /// session signed it. A player keeps `playerUploads` bytes of files at most, the accounts of his client's network
    /// `clientUploads` and everyone together `allUploads` of the options: past them the oldest files go first (the
    /// player's own, then his client's, then those of accounts that do not play, then those of players, each of the
    /// client that holds the most).
    UploadAnswer Upload(const std::string* action, const UploadedFile* file, const Uploader& uploader);
    /// GET /uploads/{id}/{name}: the kept file's bytes as they came, as data of no particular type.
    GraphAnswer Uploaded(std::int64_t id);
    /// /ghosts/{token}: a POST keeps the recorded run ("AD" of its form, the run's JSON text) of the best score
    /// whose answer named the link, signed as a call "ghost/{token}" by the score's player in a live session of his
    /// (the form's "sessid", "P", "n" and "Pk", as a call's); a GET, or a POST without "AD", hands it back.
    GraphAnswer Ghost(const std::string& token, std::string_view body, bool post);
    /// The largest file an upload keeps: ten minutes of a recorded run take some 1.3 MB.
    static constexpr std::size_t largestUpload = 4 << 20;

    /// The server's clock, in seconds since 1970: the system's plus what the admin calls advanced it by.
    std::int64_t Now();
    /// Players in the database, for the figures of memory.
    std::int64_t PlayerCount();

private:
    struct Form;
    /// What the admin asked of the next calls; an empty call or player names any.
    struct Forced {
        std::string code;
        int count = 0;
        std::string call, player;
        double delay = 0;
        int delayCount = 0;
        std::string delayCall, delayPlayer;
    };

    /// Sends a request to its call, upload, admin call or page.
    void Route(const webserver::Request& request, webserver::Response& response);
    std::string Apply(std::string_view call, const Form& form);
    std::string Call(std::string_view call, const Form& form, const std::string& player);
    void Roll();
    void EndWeek(std::int64_t week);
    void EndDay(std::int64_t day);
    void Log(std::string_view line);
    /// Says that one of the server's bounds was reached; kept when the lines about calls are not.
    void Limit(std::string_view line);
    /// Adds what a database of an earlier server lacks.
    void UpgradeDatabase();

    std::string StartSession(const Form& form);
    std::string ApplicationInfo();
    std::string GuestId(const Form& form);
    std::string SetPlayerData(const Form& form, const std::string& player);
    std::string SetStatus(const Form& form, const std::string& player);
    std::string ManageLeague(const Form& form, const std::string& player);
    std::string LeagueList(const Form& form, const std::string& player);
    std::string CheckReward(const Form& form, const std::string& player);
    std::string AuthReward(const Form& form, const std::string& player);
    std::string FillUpRoom(const Form& form, const std::string& player);
    /// Lets the owner's oldest rooms go past `playerRooms`, with their players.
    void KeepRoomsOf(const std::string& owner);
    /// Makes room on a full database for the players' calls, from `step` on: the answers kept for resends and the
    /// log of writes (0), the stamps of ended sessions (1), the data of the client network that made the most
    /// accounts, a batch a try (2), then, where stamps fill a good share of the database, those of the sessions that
    /// hold the most but the caller's (3). The step to try after the call failed again; -1 when nothing was freed.
    int FreeRoom(int step, const std::string& caller);
    bool FreeEndedSessions();
    bool FreeBusiestSessions(const std::string& caller);
    bool FreeCrowd(const std::string& caller);
    /// Takes the call number `n` of a signed call in the session once: false when it was taken already or lies at or
    /// below the newest that the session let go. The session keeps its `sessionStamps` newest numbers.
    bool TakeStamp(const std::string& session, const std::string* n);
    /// Lets go the sessions past the bounds of the client and of the player, least recently used first.
    void KeepSessionsOf(const std::string& client, const std::string& player);
    /// Ends these sessions with what they hold.
    void EndSessions(const std::vector<std::string>& sessions);
    std::string ReportRoomScore(const Form& form, const std::string& player);
    std::string Rankings(const Form& form, const std::string& player, bool challenges);
    std::string ReportHighscore(const Form& form, const std::string& player, bool additive);
    /// The message box: the form's "To" and "M" fields, or none when the form lacks them.
    std::string SendMessage(const std::string* receiver, const std::string* text, const std::string& player);
    /// Puts a message into the receiver's box as sent by `sender`, as the server's own pairings may too; empty when
    /// it went in, else the refusal's answer.
    std::string PostMessage(const std::string& receiver, const std::string& sender, const std::string& message);
    std::string GetMessages(const std::string& player);
    /// Ties the session to the player of its first signed call; the refusal's answer when it belongs to another
    /// player or the call does not prove that it comes from the player's game, else empty.
    /// Every call proves with `proof` that it was signed by the player's key, which only the game that registered
    /// him holds: a player's id, which rankings and messages show, is no proof, nor is a proof of another call.
    /// Why a call made outside the calls' envelope (an upload, a recorded run, a friend list) is not the player's
    /// own: empty when `proof` is his key's signature of `fields` as the call `call` in a live session that is not
    /// another player's, and its number `n` is new to the session.
    std::string CheckSignedCall(std::string_view call, const std::vector<std::pair<std::string, std::string>>& fields,
                                std::string_view proof, const std::string& session, const std::string& player,
                                const std::string* n);
    std::string CheckSessionPlayer(std::string_view call, const std::string& session, const std::string& player,
                                   const Form& form);
    /// The session belongs to `player` from now on, as a guest made in it does.
    void BindSession(const std::string& session, const std::string& player);
    void ForgetEndedSessions();
    /// Invites a friend ("O") into a room ("Rid") of a category ("C"): a message in his box from this player.
    std::string NotifyFriend(const Form& form, const std::string& player);
    /// The league week that the server's clock is in.
    std::int64_t CurrentWeek();
    /// Creates the tables of random searches and ratings when the database lacks them.
    void OpenMatchmaking();
    /// Creates the table of uploaded files, or brings one of an earlier server up to this one's.
    void OpenUploads();
    /// The answer of a matchmaking call; none for a call of another kind.
    std::optional<std::string> Matchmaking(std::string_view call, const Fields& form, const std::string& player);
    std::string RandomSlot(const Fields& form, const std::string& player, bool league, bool force);
    std::string CancelRandomSlot(const Fields& form, const std::string& player);
    std::string ReportEloResult(const Fields& form, const std::string& player);
    std::string AddLeaguePoints(const Fields& form, const std::string& player);
    /// The player's rating, rounded; none before his first rated game.
    std::optional<std::int64_t> EloRating(const std::string& player);

    /// The link to which the recorded run of the player's new best in the category goes; it replaces his former
    /// run there.
    std::string GhostSlot(const std::string& player, const std::string& category, std::int64_t period);
    /// The link that hands the recorded run of the player's best back; empty while there is none.
    std::string GhostLink(const std::string& player, const std::string& category, std::int64_t period);
    /// The address by which games on this machine reach the server.
    std::string OwnAddress() const;

    std::string DailyLevel(std::int64_t day) const;
    std::int64_t ScorePeriod(const std::string& category);
    int AssignLeague(const std::string& player, const std::string& category, std::int64_t week, int league);
    int LeagueOfNewWeek(const std::string& player, const std::string& category, std::int64_t week);
    /// What a ranking row carries beside the player's own data.
    struct RowExtras {
        std::optional<std::int64_t> league;
        /// The rewards of the row's place, as a JSON object; none when empty.
        std::string rewards;
        bool userData = true;
        /// The link to the recorded run of the row's score; none when empty.
        std::string ghost;
    };
    std::string RankingRow(const std::string& player, double score, std::int64_t rank, const std::string& text,
                           const RowExtras& extras);
    std::string RankingRow(const std::string& player, double score, std::int64_t rank, const std::string& text) {
        return RankingRow(player, score, rank, text, RowExtras{});
    }
    /// The items that a place of a league group earns at the week's end; empty for none.
    std::vector<std::pair<std::string, int>> LeagueReward(std::int64_t league, std::int64_t rank) const;
    std::string LeagueRewardJson(std::int64_t league, std::int64_t rank) const;

    std::string LeagueWeekly(const Form& form, const std::string& player);
    std::string FriendsLeagueWeekly(const Form& form, const std::string& player);
    std::string FriendsRankings(const Form& form, const std::string& player);
    std::string ChallengesTotal(const std::string& player);
    std::string LeagueTotal(const Form& form, const std::string& player);
    std::string Friends(const std::string& player);
    /// The world and country totals of the week's league table or of a score table: the best rows and the
    /// player's own, the counts and the leaders.
    std::string WeeklyTotals(const std::string& player, const std::string& category, std::int64_t week);
    std::string ScoreTotals(const std::string& player, const std::string& category, std::int64_t period);

    std::string Fill(const Form& form);
    std::string Befriend(const Form& form);
    std::string LeagueResultJson(const std::string& player, const std::string& category, std::int64_t week);

    /// One row of a score table in memory, in the tables' order: higher scores first, equal ones by the player's id.
    struct RankedScore {
        double score = 0;
        std::string player;
        bool operator<(const RankedScore& other) const {
            return score != other.score ? score > other.score : player < other.player;
        }
    };
    /// A score table of a category and period, of the world (no country) or of one country.
    using RankKey = std::tuple<std::string, std::int64_t, std::optional<std::string>>;
    /// A table's rows in order in a balanced tree whose nodes count the rows beneath them: a row's rank, an insert
    /// and an erase each take a walk down the tree, however many rows the table holds.
    using RankTree = __gnu_pbds::tree<RankedScore, __gnu_pbds::null_type, std::less<RankedScore>,
                                      __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>;
    /// The table's rows, read from the database the first time and kept up to date by the calls that change them,
    /// so that a report's rank is a search rather than a count of the scores above it.
    RankTree& RankList(const RankKey& key);
    /// The row of the player goes from the table in memory, or comes into it, for as long as the call's changes hold:
    /// a call whose writes are rolled back has its changes to the tables undone with them.
    void EraseRank(const RankKey& key, const RankedScore& row);
    void InsertRank(const RankKey& key, const RankedScore& row);
    /// Moves the player's rows of the tables in memory from one country's tables to another's.
    void MoveRanks(const std::string& player, const std::string& from, const std::string& to);
    /// Keeps the tables in memory to a few dozen, letting the smallest go first, which cost least to read again;
    /// `keep` stays.
    void KeepRankLists(const RankKey& keep, const RankKey& alsoKeep);
    /// Ends the call's changes to the tables in memory: kept when its writes were, else undone.
    void CommitRanks() { rankUndo.clear(); }
    void UndoRanks();
    /// Tables in memory go, as after anything that changed scores or countries other than the calls above.
    void ForgetRanks() {
        rankLists.clear();
        rankUndo.clear();
    }

    ServerOptions options;
    std::unique_ptr<Store> store;
    std::map<RankKey, RankTree> rankLists;
    /// The changes of the call under way to the tables in memory: the table, the row and whether it came in.
    struct RankChange {
        RankKey key;
        RankedScore row;
        bool inserted = false;
    };
    std::vector<RankChange> rankUndo;
    struct Http;
    std::unique_ptr<Http> http;
    int port = 0;
    std::mutex lock;
    std::atomic<std::int64_t> clockOffset{0};
    std::int64_t callsSincePrune = 0;
    /// Set while the database cannot grow, so that the log says so once.
    bool storeFull = false;
    /// Sessions started since the ended and the untaken ones were last let go, and when that was.
    std::int64_t sessionsStarted = 0;
    std::int64_t sessionsSwept = 0;
    /// The same for the guest accounts that no signed call has used.
    std::int64_t guestsMade = 0;
    std::int64_t guestsSwept = 0;
    /// Guest ids taken by each client network in the hour `guestsHour`, and when the log last said that one
    /// reached its bound.
    std::map<std::string, std::int64_t, std::less<>> guestsOfAddress;
    std::int64_t guestsHour = 0;
    std::int64_t guestsTold = -1000;
    std::int64_t lastRefusedWrite = 0;
    /// When the log last said what gave way on a full database.
    std::int64_t roomTold = -1000;
    /// Set while a call that only reads is answered without writing anything.
    bool readOnly = false;
    Forced forced;
};

/// MD5 in 32 lowercase hexadecimal digits.
std::string Md5(std::string_view text);

/// The HMAC-SHA256, keyed with the key, of the fields in order, each name and value after its length
/// ("1:r16:0123456789abcdef..."), in 64 lowercase hexadecimal digits.
std::string CallProof(std::string_view key, const std::vector<std::pair<std::string, std::string>>& fields);
/// What proves that a call comes from the game that holds the player's key: `CallProof` of the field "call" that
/// names the call, then every field of the call's form but "Pk" itself, in the order they are sent. It signs this
/// call alone: sent to another call, or with a field changed, it proves nothing; its number "n" makes it good once.
std::string SignedCallProof(std::string_view key, std::string_view call,
                            const std::vector<std::pair<std::string, std::string>>& fields);

} // namespace asyncserver
