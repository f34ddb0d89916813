/*
 * Drives a picture cache and a ghost cache against an HTTP server on the loopback address, then
 * checks the settings shipped with the game for avatar pictures. The server answers on its own
 * threads while the test thread runs the engine until a callback delivers, so the two share the
 * bodies, the download counts and the release flag under one mutex. The download counts are the
 * main evidence: a lookup that leaves its count unchanged was answered from the cache. The fixture
 * must have the server running before the first lookup, and must release blocked requests before
 * it stops the server.
 */
#include "async/async_types.h"
#include "async/client/pictures_cache.h"
#include "engine/canvas/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/json_value.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>
#include <httplib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace QORVX {
namespace {

// The encoders may call this several times for one picture, so it adds to the string behind the
// context pointer and never replaces it.
void Append(void* context, void* data, int size) {
    auto& bytes = *static_cast<std::string*>(context);
    bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

/// A picture of one colour, encoded as PNG or JPEG.
std::string Picture(int width, int height, bool jpeg = false, std::uint8_t red = 200) {
    // The bytes start at zero, so green and blue stay 0 and the loop sets just the first of each
    // three bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        pixels[i] = red;
    std::string bytes;
    if (jpeg)
        stbi_write_jpg_to_func(&Append, &bytes, width, height, 3, pixels.data(), 95);
    else
        stbi_write_png_to_func(&Append, &bytes, width, height, 3, pixels.data(), width * 3);
    return bytes;
}

/// A loopback server of pictures: "/p/NAME" answers the body set for NAME (else a small PNG), and counts the
/// downloads of each name. "/slow" answers only once released.
class PicturesCacheTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterAsyncTypes();
        EngineTest::SetUp();
        // The handler runs on a server thread, hence the lock around everything it shares with the
        // test.
        server.Get(R"(/p/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            const std::string name = request.matches[1].str();
            // Counted before the 404 branch, so failed downloads count too; the test of failures
            // relies on it.
            ++downloads[name];
            if (name == "missing") {
                response.status = 404;
                response.set_content("no such picture", "text/plain");
                return;
            }
            const auto found = bodies.find(name);
            // The content type stays image/png even for a JPEG or a ghost's JSON, so those tests
            // also need a cache that goes by the body. The body is looked up at request time: what
            // Serve sets later applies from the next download on.
            response.set_content(found != bodies.end() ? found->second : Picture(4, 2), "image/png");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            // A unique_lock, because the wait has to give the mutex back while it blocks.
            // Otherwise Downloads and Release would hang on the test thread.
            std::unique_lock lock(mutex);
            ++downloads["slow"];
            // The flag is never cleared again, so a request that comes after Release passes
            // straight through. The timeout test needs this for its second lookup.
            releasedChanged.wait(lock, [this] { return released; });
            response.set_content(Picture(4, 2), "image/png");
        });
        // One request per connection, so no server worker stays tied to an idle connection when
        // the server is stopped and its thread joined.
        server.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port that the system picks is known here
        // and Link can use it.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server.listen_after_bind(); });
        // A stop that comes before the listening loop runs may not end it, and the join in
        // TearDown would then wait on.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cache = &engine::SceneObject::Create("Pictures").AddComponent<PicturesCache>();
    }
    void TearDown() override {
        // Must come first: a handler still waiting in "/slow" would keep the server's thread from
        // ending, and the join would block.
        Release();
        server.stop();
        serving.join();
        EngineTest::TearDown();
    }
    void Release() {
        // The flag changes under the mutex that the waiting handler checks it with, so the wake-up
        // can't slip between its check and its wait.
        std::lock_guard lock(mutex);
        released = true;
        releasedChanged.notify_all();
    }
    std::string Link(const std::string& name) const { return fmt::format("http://127.0.0.1:{}/p/{}", port, name); }
    int Downloads(const std::string& name) {
        std::lock_guard lock(mutex);
        // A name never asked for gives 0, as the map adds a zero entry for it.
        return downloads[name];
    }
    void Serve(const std::string& name, std::string body) {
        std::lock_guard lock(mutex);
        bodies[name] = std::move(body);
    }
    /// The picture of the link, once delivered.
    PicturesCache::Result Fetch(const std::string& link) {
        std::optional<PicturesCache::Result> delivered;
        // A kept picture is delivered inside Get and a download some frames later; Fetch serves
        // both, because the wait below ends as soon as the result is there. An error fails the
        // test but doesn't end the wait.
        cache->Get(
            link, [&](const PicturesCache::Result& result) { delivered = result; },
            [&](const PicturesCache::Error& error) { ADD_FAILURE() << link << ": " << error.message; });
        EXPECT_TRUE(RunUntilReally([&] { return delivered.has_value(); }, 10)) << link;
        // Without a delivery the caller gets an empty result, so tests check the sprite before
        // they use it.
        return delivered.value_or(PicturesCache::Result{});
    }

    httplib::Server server;
    std::thread serving;
    int port = 0;
    std::mutex mutex;
    std::condition_variable releasedChanged;
    bool released = false;
    std::map<std::string, int> downloads;
    std::map<std::string, std::string> bodies;
    PicturesCache* cache = nullptr;
};

TEST_F(PicturesCacheTest, APictureIsDownloadedOnceAndEachDeliveryGetsItsOwnSprite) {
    // Red 250 in place of the default 200 lets the check at the end tell this picture from the
    // small PNG.
    Serve("jpeg", Picture(6, 3, true, 250));
    const auto first = Fetch(Link("a"));
    ASSERT_TRUE(first.sprite && first.sprite->texture);
    EXPECT_EQ(first.link, Link("a"));
    EXPECT_EQ(first.sprite->texture->Size(), (engine::Vector2Int{4, 2}));
    EXPECT_EQ(first.sprite->pixelsPerUnit, 20);
    // Size in units is pixels over pixelsPerUnit: 4 / 20 = 0.2 and 2 / 20 = 0.1.
    EXPECT_EQ(first.sprite->Size(), (engine::Vector2{0.2f, 0.1f}));

    // A kept picture comes at once, without a download, on a new sprite over the same texture.
    std::optional<PicturesCache::Result> again;
    cache->Get(Link("a"), [&](const PicturesCache::Result& result) { again = result; });
    // No frame runs between the lookup and this line, so it holds only if Get calls back before it
    // returns.
    ASSERT_TRUE(again);
    EXPECT_NE(again->sprite, first.sprite);
    EXPECT_EQ(again->sprite->texture, first.sprite->texture);
    EXPECT_EQ(Downloads("a"), 1);

    // JPEG decodes as well.
    const auto jpeg = Fetch(Link("jpeg"));
    ASSERT_TRUE(jpeg.sprite);
    const auto* texture = dynamic_cast<const engine::Texture2D*>(jpeg.sprite->texture.get());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Size(), (engine::Vector2Int{6, 3}));
    // JPEG is lossy, so the test sets a bound, not an exact value: 250 / 255 is about 0.98, while
    // the default red would give about 0.78 and fail.
    EXPECT_GT(texture->GetPixel(2, 1).r, 0.9f);
}

TEST_F(PicturesCacheTest, The21stPictureEvictsTheLeastRecentlyUsedWhileRowsKeepShowingIt) {
    // A row that shows the first picture holds its sprite.
    const auto shown = Fetch(Link("p0"));
    ASSERT_TRUE(shown.sprite);
    // With p0 already fetched, the 19 more fill the cache to its limit of 20 without evicting any.
    for (int i = 1; i < 20; ++i)
        Fetch(Link(fmt::format("p{}", i)));
    // Looking p1 up makes it the most recently used, so p2 goes after p0.
    Fetch(Link("p1"));
    Fetch(Link("p20"));
    ASSERT_EQ(cache->values.size(), 20u);
    // The values run from least to most recently used. After the lookup of p1 they are p0, p2 ...
    // p19, p1; p20 then pushes p0 out, which leaves p2 in front and p20 at the back.
    EXPECT_EQ(cache->values.front().link, Link("p2"));
    EXPECT_EQ(cache->values.back().link, Link("p20"));
    Fetch(Link("p1"));
    // Three lookups of p1 but one download: it would have been evicted in place of p0 only if it
    // had been older.
    EXPECT_EQ(Downloads("p1"), 1);

    // The evicted picture is still whole in the row, and a lookup downloads it again.
    ASSERT_TRUE(shown.sprite->texture);
    EXPECT_EQ(shown.sprite->texture->Size(), (engine::Vector2Int{4, 2}));
    // PNG is lossless, so the red value can be compared exactly, 200 / 255. The cast to a
    // reference throws if the texture is of another type.
    EXPECT_EQ(dynamic_cast<const engine::Texture2D&>(*shown.sprite->texture).GetPixel(0, 0).r,
              engine::Color32(200, 0, 0, 255).r / 255.0f);
    Fetch(Link("p0"));
    // One download before the eviction and one after it; the new entry pushes out another, so the
    // size stays 20.
    EXPECT_EQ(Downloads("p0"), 2);
    EXPECT_EQ(cache->values.size(), 20u);
}

TEST_F(PicturesCacheTest, TheSharedCacheTakesItsSizeFromTheNextDownloadOn) {
    PicturesCache& shared = PicturesCache::Instance();
    EXPECT_EQ(&shared, &PicturesCache::Instance());
    EXPECT_EQ(shared.Object().Name(), "PicturesCache");
    // The shared cache is a component of its own, so what the other tests put into the fixture's
    // cache doesn't count here.
    EXPECT_NE(&shared, cache);
    for (int i = 0; i < 7; ++i) {
        std::optional<PicturesCache::Result> delivered;
        PicturesCache::GetPicture(Link(fmt::format("s{}", i)),
                                  [&](const PicturesCache::Result& result) { delivered = result; });
        ASSERT_TRUE(RunUntilReally([&] { return delivered.has_value(); }, 10));
        // Six pictures, s0 to s5, are held when the limit drops to 5. The next download adds s6
        // and trims the seven to five, so two go at once, s0 and s1, and s2 is in front.
        if (i == 5)
            PicturesCache::SetMaxBufferSize(5);
    }
    ASSERT_EQ(shared.values.size(), 5u);
    EXPECT_EQ(shared.values.front().link, Link("s2"));
}

TEST_F(PicturesCacheTest, ADownloadSlowerThanTheLimitTimesOutAndIsNotKept) {
    const std::string slow = fmt::format("http://127.0.0.1:{}/slow", port);
    std::vector<std::string> errors;
    int delivered = 0;
    cache->Get(
        slow, [&](const PicturesCache::Result&) { ++delivered; },
        [&](const PicturesCache::Error& error) { errors.push_back(error.message); });
    // Waits until the request has reached the handler, so the time that follows is spent on a
    // download under way.
    ASSERT_TRUE(RunUntilReally([&] { return Downloads("slow") == 1; }, 10));
    // The two runs bracket the limit: still no error after 9.5 seconds, and the timeout reported
    // by 10.5.
    RunSeconds(9.5f);
    EXPECT_TRUE(errors.empty());
    RunSeconds(1);
    EXPECT_EQ(errors, (std::vector<std::string>{"Timeout"}));

    // It arrives later, unobserved: nothing is delivered or kept, and the next lookup downloads again.
    Release();
    // Gives the late answer time to arrive, so that a wrong delivery or a kept value would show in
    // the next checks.
    RunSeconds(1);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(cache->values.empty());
    cache->Get(slow, [&](const PicturesCache::Result&) { ++delivered; });
    // Both lookups raise the same counter, so a value of 1 also shows that the callback of the
    // timed-out lookup stayed silent.
    ASSERT_TRUE(RunUntilReally([&] { return delivered == 1; }, 10));
    EXPECT_EQ(Downloads("slow"), 2);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PicturesCacheTest, BodiesThatAreNoPictureOrTooLargeGiveTheBlackTexture) {
    Serve("text", "<html>not a picture</html>");
    // The limit is inclusive: 512 pixels pass and 513 don't, and either side alone is enough to
    // refuse a picture.
    Serve("bound", Picture(512, 1));
    Serve("wide", Picture(513, 1));
    Serve("high", Picture(1, 2048));
    // A header that claims a huge picture over a few bytes: it is refused before any pixel is decoded.
    std::string huge = Picture(1, 1);
    // In a PNG the width starts at byte 16 and the height at byte 20, four bytes each with the
    // highest first. The picture is 1 x 1, so the upper two bytes are zero already, and 0x13 0x88
    // makes 19 * 256 + 136 = 5000.
    for (const int at : {16, 20}) { // 5000 x 5000 px
        huge[at + 2] = '\x13';
        huge[at + 3] = '\x88';
    }
    Serve("huge", huge);
    const struct {
        const char* name;
        bool black;
    } cases[] = {{"text", true}, {"bound", false}, {"wide", true}, {"high", true}, {"huge", true}};
    for (const auto& c : cases) {
        const auto result = Fetch(Link(c.name));
        ASSERT_TRUE(result.sprite) << c.name;
        // Fetch fails on an error callback, so a refused body has to arrive as a normal result.
        // The pointers are compared: it must be the one shared black texture.
        EXPECT_EQ(result.sprite->texture == engine::Texture2D::Black(), c.black) << c.name;
        // Taking the warnings also empties the log, so the count below belongs to this case alone.
        const auto warnings = log.Take(engine::LogLevel::Warning);
        if (c.black) {
            // The warning names the link.
            ASSERT_EQ(warnings.size(), 1u) << c.name;
            EXPECT_THAT(warnings[0], ::testing::HasSubstr(Link(c.name)));
            // The name is wrapped in a string to compare text, not pointers. Only the body that is
            // no picture at all must give a warning without the size limit.
            EXPECT_EQ(warnings[0].find("larger than 512 x 512") != std::string::npos, c.name != std::string("text"))
                << warnings[0];
        }
    }
    EXPECT_EQ(engine::Texture2D::Black()->GetPixel(0, 0), engine::Color(0, 0, 0, 1));
}

TEST_F(PicturesCacheTest, AFailedDownloadGoesToTheErrorCallbackAndIsTriedAgainNextTime) {
    std::vector<PicturesCache::Error> errors;
    for (int attempt = 0; attempt < 2; ++attempt) {
        cache->Get(
            Link("missing"), [](const PicturesCache::Result&) { ADD_FAILURE(); },
            [&](const PicturesCache::Error& error) { errors.push_back(error); });
        // One more error per attempt. A failure that had been kept would not raise the download
        // count checked below.
        ASSERT_TRUE(RunUntilReally([&] { return errors.size() == static_cast<std::size_t>(attempt + 1); }, 10));
    }
    EXPECT_EQ(errors[0].link, Link("missing"));
    EXPECT_EQ(errors[0].result, "no such picture");
    EXPECT_THAT(errors[0].message, ::testing::HasSubstr("404"));
    EXPECT_EQ(Downloads("missing"), 2);
    EXPECT_TRUE(cache->values.empty());
    const auto logged = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged[0], ::testing::StartsWith(Link("missing") + "\n"));
    // Without an error callback a failure is only logged.
    cache->Get(Link("missing"), [](const PicturesCache::Result&) { ADD_FAILURE(); });
    // The count rises when the request arrives, before the client has its answer. The frames after
    // it let the failure be handled, so its log entry is there to be taken.
    ASSERT_TRUE(RunUntilReally([&] { return Downloads("missing") == 3; }, 10));
    RunFrames(5);
    log.Take(engine::LogLevel::Error);
}

TEST_F(PicturesCacheTest, GhostsAreKeptAsReadAndABodyThatIsNoGhostFailsItsFetch) {
    const std::vector<std::uint8_t> run(40, 3);
    Serve("ghost", R"({"GV":1,"AD":")" + Ghost(run).CompressedData() + "\"}");
    Serve("junk", "not json");
    // Unlike "junk" this is valid JSON with the same fields as a real ghost, so it gets past the
    // parser and must fail on its data.
    Serve("foreign", R"({"GV":1,"AD":"%%%"})");
    GhostCache& ghosts = GhostCache::Instance();
    EXPECT_EQ(ghosts.Object().Name(), "GhostCache");
    for (int lookup = 0; lookup < 2; ++lookup) {
        std::optional<Ghost> delivered;
        GhostCache::GetGhost(Link("ghost"), [&](const GhostCache::Result& result) { delivered = result.result; });
        ASSERT_TRUE(RunUntilReally([&] { return delivered.has_value(); }, 10));
        EXPECT_EQ(delivered->data, run);
    }
    // The second lookup was answered from the cache.
    EXPECT_EQ(Downloads("ghost"), 1);
    // A body that is no ghost is a failure, never a success without data, and nothing of it is kept.
    for (const char* name : {"junk", "foreign"}) {
        // The lookup number doubles as the expected download count, since a failed body must be
        // fetched anew.
        for (int lookup = 1; lookup <= 2; ++lookup) {
            std::optional<GhostCache::Error> failed;
            GhostCache::GetGhost(
                Link(name), [&](const GhostCache::Result&) { ADD_FAILURE() << name; },
                [&](const GhostCache::Error& error) { failed = error; });
            ASSERT_TRUE(RunUntilReally([&] { return failed.has_value(); }, 10)) << name;
            EXPECT_THAT(failed->message, ::testing::HasSubstr("holds no ghost")) << name;
            EXPECT_EQ(Downloads(name), lookup) << name;
        }
    }
    // Two bodies with two lookups each, and one logged error per failure.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 4u);
}

using ShippedAvatarsTest = engine::EngineTest;

/// The shipped settings name a picture for every avatar, and give new players a choice of them.
TEST_F(ShippedAvatarsTest, EveryAvatarOfTheGamesSettingsHasAPicture) {
    const auto file = engine::Resources::FindFile("Core/config", ".json");
    ASSERT_TRUE(file);
    std::ifstream in(*file);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const engine::JsonValue settings = engine::JsonValue::Parse(text);
    const engine::JsonValue& group = settings.At("QORVX").At("avatarsGroup");
    EXPECT_EQ(group.At("groupId").AsText(), "avatars");
    const std::string folder = group.At("picturesPath").AsText();
    int free = 0;
    for (const engine::JsonValue& item : group.At("items").AsArray()) {
        // Folder and name are simply joined, so the folder in the settings has to end in its
        // slash.
        const std::string picture = folder + item.At("pictureName").AsText();
        EXPECT_TRUE(engine::Resources::Load<engine::Sprite>(picture)) << picture;
        // The key is optional and Find gives null without it, so such an item counts as not free.
        // The other keys are read with At.
        if (const auto* always = item.Find("isAlwaysAvailable"); always && always->AsBool())
            ++free;
    }
    EXPECT_GE(free, 2);
}

} // namespace
} // namespace QORVX
