/*
 * Runs AssetsService against a real HTTP server on the loopback and checks what lands in the data
 * folder under AssetBundles. SetUp has to come first, because Start writes the server's port into
 * the configuration from which it creates the service. Calling Deinitialize and then Start again
 * plays a restart: the data folder stays, so the start-up clean meets the files of the earlier
 * run. Requests move on while frames are run, and their callbacks set local variables that the
 * tests wait for. The counter served tells an answer from the cache from a new download.
 */
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/render/texture.h"
#include "engine/resources/bundle.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/services/assets_service.h"
#include "framework/util/engine_host_service.h"
#include "framework/util/file_utility.h"
#include "support/engine_test.h"

#include <fstream>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

namespace Velmoran::Assets {
namespace {

namespace fs = std::filesystem;

/// The assets service on a configuration of two resources, with their server on the loopback.
class AssetsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        Exceptions::Initialize(nullptr);
        EngineTest::SetUp();
        Application::CacheRuntimeValues();
        // The routes are all in place before the server thread starts, so no request can arrive
        // ahead of its handler. Only this route and the bundle's count in served; the picture and
        // the stalled one do not.
        server.Get("/icons/hd.png", [this](const httplib::Request&, httplib::Response& response) {
            ++served;
            response.set_content("png bytes", "image/png");
        });
        server.Get("/picture.png", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture, "image/png");
        });
        server.Get("/pack.bundle", [this](const httplib::Request&, httplib::Response& response) {
            ++served;
            response.set_content(bundle, "application/octet-stream");
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                // The provider is called again as long as the response is not done. The first call
                // sends five bytes, so the client sees a download that has begun; the next one
                // holds it open, which keeps the request running while a test cancels or repeats
                // it.
                if (offset == 0)
                    return sink.write("first", 5);
                // Waits at most 250 times 20 ms, about five seconds, and looks at stopping each
                // time so that TearDown need not sit out the rest.
                for (int i = 0; i < 250 && !stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sink.done();
                return true;
            });
        });
        // Binding happens on the test's own thread, so the port is known before anything builds an
        // address from it.
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        // A server stopped before it listens would listen for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Has to precede stopping the server, since a handler still held in the stall route would
        // delay the join below.
        stopping = true;
        if (service)
            service->Deinitialize();
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
        server.stop();
        // A std::thread destroyed while still joinable terminates the program, so the join must
        // follow the stop on every path.
        serving.join();
        Exceptions::Deinitialize();
    }

    // By default icons has two variants, of which sd points to a path the server has no route for,
    // and music has only a default variant, whose download stalls. Tests that need other resources
    // pass their own JSON array.
    void Start(std::string_view resources = R"([
            {"identifier": "icons", "variants": [{"identifier": "hd", "serverRelativePath": "icons/hd.png"},
                                                 {"identifier": "sd", "serverRelativePath": "missing.png"}]},
            {"identifier": "music", "defaultVariant": {"serverRelativePath": "stall"}}])") {
        const std::string config =
            fmt::format(R"({{"CoreAssets": {{"serverConfig": {{"url": "http://127.0.0.1:{}/"}}, "resources": {}}}}})",
                        port, resources);
        WriteContent("Core/config.json", config);
        // The hash must belong to the exact text of the configuration, which is why both files are
        // written from one string.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        // A second Start within a test would otherwise be able to meet the configuration cached by
        // the first.
        Velmoran::Config::ConfigTools::ResetConfigCache();
        Core::Config = Velmoran::Config::ConfigTools::LoadConfig();
        service = std::make_shared<AssetsService>();
        service->Initialize();
    }
    /// Runs a download to its end and gives the request that answered.
    bool Download(std::string_view resource, std::string_view variant, AssetsRequestStatusCode* code = nullptr) {
        // Stays empty until a callback has run, which separates "not finished" from "failed". Some
        // requests are answered within the call itself, others only while frames run, and this
        // covers both.
        std::optional<bool> result;
        // Makes the two callbacks from one body. The flag is captured by value because the
        // parameter is gone by the time the callback runs; the other captures refer to locals of
        // Download, which is still waiting then.
        const auto done = [&](bool success) {
            return [&, success](IAssetFileDownloadRequest& request) {
                result = success;
                if (code)
                    *code = request.StatusCode();
            };
        };
        if (variant.empty())
            service->DownloadResource(resource, std::function<void(float)>(), done(true), done(false));
        else
            service->DownloadResource(resource, variant, {}, done(true), done(false));
        EXPECT_TRUE(RunUntilReally([&] { return result.has_value(); }, 20));
        // Running out of time also returns false, but the expectation above has then already
        // recorded the failure. The code is left untouched in that case.
        return result.value_or(false);
    }
    bool Exists(std::string_view relative) const { return fs::exists(dataFolder.Path() / relative); }

    /// The bytes of a file that the test writes with `write`.
    static std::string MadeFile(const engine::TemporaryFolder& folder, std::string_view name,
                                const std::function<void(const fs::path&)>& write) {
        const fs::path path = folder.Path() / name;
        write(path);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Made while the fixture is constructed, before SetUp installs the routes that serve it;
    // contentFolder can be used because base classes are built first. The one red pixel at (1, 1)
    // is what a later test compares across formats.
    std::string picture = MadeFile(contentFolder, "made.png", [](const fs::path& path) {
        engine::Texture2D texture(3, 2);
        texture.SetPixel(1, 1, engine::Color(1, 0, 0, 1));
        texture.SavePng(path);
    });
    std::string bundle = MadeFile(contentFolder, "made.bundle", [](const fs::path& path) {
        const std::pair<std::string, std::string> entries[]{{"Notes.txt", "hello"}};
        engine::Bundle::Write(path, entries);
    });
    // Atomic, like served, because the test's thread and the server's threads use it at the same
    // time.
    std::atomic<bool> stopping = false;
    std::atomic<int> served = 0;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    std::shared_ptr<AssetsService> service;
    engine::Tracked owner;
};

TEST_F(AssetsTest, VariantsAreChosenInTheResourcesOwnOrder) {
    Start();
    service->AddDefaultVariant("sd");
    service->AddDefaultVariant("hd");
    AssetsResource& icons = service->FindResource("icons");
    // sd was added first, yet hd wins, since icons lists hd ahead of sd. The added defaults say
    // which variants are acceptable, and the resource decides between them.
    EXPECT_EQ(service->GetVariant(icons).identifier, "hd");
    // Nothing has been downloaded yet, so the path has no extension; that is known only once an
    // answer has arrived.
    EXPECT_EQ(service->GetCachedResourcePath("music"), (dataFolder.Path() / "AssetBundles/music").string());
    EXPECT_THROW(service->FindResource("maps"), ArgumentError);
    EXPECT_THROW(service->GetVariant(icons, "uhd"), ArgumentError);
    service->GetDefaultVariants().clear();
    // icons has no default variant of its own, so without any added defaults there is nothing left
    // to choose.
    EXPECT_THROW(service->GetVariant(icons), ArgumentError);
    // All slashes where the two parts meet shrink to one, while the double slash of the scheme
    // stays.
    EXPECT_EQ(AssetsService::CombineUri("http://a//", "/b/c"), "http://a/b/c");
    EXPECT_THROW(AssetsService::CombineUri("", "b"), ArgumentError);
}

TEST_F(AssetsTest, ADownloadIsCachedWithItsExtensionAndSurvivesTheStartUpClean) {
    // Written before Start and belonging to no configured resource, so the start-up clean has to
    // remove the folder with both files.
    dataFolder.Write("AssetBundles/old/thing.meta", R"({"fileVersion": 1, "mimeType": "", "fileExtension": ""})");
    dataFolder.Write("AssetBundles/old/thing", "stale");
    Start();
    EXPECT_FALSE(Exists("AssetBundles/old"));
    EXPECT_TRUE(Download("icons", "hd"));
    EXPECT_TRUE(Exists("AssetBundles/icons/hd.png"));
    const auto meta = FileUtility::ReadTextFile("AssetBundles/icons/hd.meta", TargetDirectory::PersistentDataPath);
    ASSERT_TRUE(meta);
    EXPECT_NE(meta->find("image/png"), std::string::npos);
    EXPECT_NE(meta->find(".png"), std::string::npos);
    EXPECT_TRUE(service->IsResourceUpToDate("icons", "hd"));

    // From here the test plays a restart: the clean must spare a file that is still configured,
    // and its version must be read back from the meta file.
    service->Deinitialize();
    Start();
    EXPECT_TRUE(Exists("AssetBundles/icons/hd.png"));
    EXPECT_TRUE(service->IsResourceUpToDate("icons", "hd"));
    EXPECT_TRUE(Download("icons", "hd"));
    // The second Download reported success without reaching the server, so it was answered from
    // the cache.
    EXPECT_EQ(served, 1);
}

// A meta file names its data file's extension; one that a damaged or planted file gives as a path must not make the
// start-up clean delete a file outside the cache, nor count as a cached file.
TEST_F(AssetsTest, HostileMetaFileExtensionStaysInTheCache) {
    dataFolder.Write("victim.txt", "the player's own file");
    // Appended to the data file's path, this gives AssetBundles/old/thing/../../../victim.txt. The
    // three steps up lead from thing to old, to AssetBundles, to the data folder, and so to the
    // file written above.
    dataFolder.Write("AssetBundles/old/thing.meta",
                     R"({"fileVersion": 1, "mimeType": "", "fileExtension": "/../../../victim.txt"})");
    dataFolder.Write("AssetBundles/old/thing/inside", "makes the path above resolve");
    // The same extension on a resource that is configured, which tests the version check where the
    // one above tests the clean.
    dataFolder.Write("AssetBundles/icons/hd.meta",
                     R"({"fileVersion": 9, "mimeType": "", "fileExtension": "/../../../victim.txt"})");
    dataFolder.Write("AssetBundles/icons/hd/inside", "");
    Start();
    EXPECT_EQ(engine::ReadFile(dataFolder.Path() / "victim.txt"), "the player's own file");
    EXPECT_FALSE(service->IsResourceUpToDate("icons", "hd"));
    EXPECT_TRUE(log.Contains("Checking version of file AssetBundles/icons/hd, but it does not exist!"))
        << "a meta file that cannot be read leaves the version unknown";

    // An extension is either empty or a dot followed by a plain name. The refused ones below lack
    // the dot, have no name after it, or contain a separator; the doubled backslash there is
    // JSON's escape for a single one.
    for (const std::string_view extension : {"", ".png", ".mp4"})
        EXPECT_TRUE(AssetMetadata::Read(fmt::format(R"({{"fileVersion": 1, "fileExtension": "{}"}})", extension)))
            << extension;
    for (const std::string_view extension : {".", "..", "png", "./x", ".p/g", R"(.p\\g)"})
        EXPECT_FALSE(AssetMetadata::Read(fmt::format(R"({{"fileVersion": 1, "fileExtension": "{}"}})", extension)))
            << extension;
    log.Take(engine::LogLevel::Warning);
}

TEST_F(AssetsTest, FailuresCarryTheDownloadsStatusAndASecondRequestIsRefused) {
    Start();
    AssetsRequestStatusCode code{};
    // The server answers 404 for this path. The error page must not be left in the cache as if it
    // were the resource.
    EXPECT_FALSE(Download("icons", "sd", &code));
    EXPECT_EQ(code, AssetsRequestStatusCode::BadWebRequest);
    EXPECT_FALSE(Exists("AssetBundles/icons/sd"));

    service->DownloadResource("music");
    EXPECT_TRUE(service->IsDownloadingResource("music"));
    // The stalled first download is still running, so the second request fails with a status of
    // its own and does not join it.
    EXPECT_FALSE(Download("music", "", &code));
    EXPECT_EQ(code, AssetsRequestStatusCode::AlreadyDownloading);
    // Fetched before the cancel so that the request can still be examined afterwards. No frame
    // runs in between, so the cancel has to finish it within the call.
    const auto request = service->FindResource("music").defaultVariant.DownloadRequest;
    service->CancelDownload("music");
    EXPECT_TRUE(request->IsDone);
    EXPECT_EQ(request->StatusCode, AssetsRequestStatusCode::ClientClosedRequest);
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(AssetsTest, AnIdentifierThatLeavesTheCacheIsRefused) {
    // The first climbs out through the resource's identifier, the second through the variant's.
    // Counted from AssetBundles and from AssetBundles/fine, both would end up beside the data
    // folder.
    Start(R"([{"identifier": "../../escape", "defaultVariant": {"serverRelativePath": "icons/hd.png"}},
              {"identifier": "fine", "defaultVariant": {"identifier": "../../../x", "serverRelativePath": "icons/hd.png"}}])");
    for (const std::string_view resource : {"../../escape", "fine"}) {
        std::optional<AssetsRequestStatusCode> code;
        service->DownloadResource(resource, std::function<void(float)>(), {},
                                  [&](IAssetFileDownloadRequest& failed) { code = failed.StatusCode(); });
        // Checked without running a frame: the refusal arrives within the call. An empty code
        // would mean that the callback never ran.
        EXPECT_EQ(code, AssetsRequestStatusCode::BadWebRequest) << resource;
        EXPECT_EQ(service->GetCachedResourcePath(resource), std::nullopt);
    }
    // Gives a request that was sent after all the chance to show up in served.
    RunFrames(3);
    EXPECT_EQ(served, 0);
    log.Take(engine::LogLevel::Error);
}

TEST_F(AssetsTest, TemporaryFilesAreCachedByUrlAndGoAfterTheirRetention) {
    Start();
    const std::string url = fmt::format("http://127.0.0.1:{}/icons/hd.png", port);
    // The path depends on the address alone, which is how a later call finds the file again.
    EXPECT_EQ(AssetsService::TemporaryPath(url), AssetsService::TemporaryPath(url));
    bool done = false;
    service->DownloadTemporaryResource(url, 2, {}, [&](IAssetFileDownloadRequest&) { done = true; });
    ASSERT_TRUE(RunUntilReally([&] { return done; }, 20));
    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 2));
    // The version must match what was recorded at the download; the file stored as version 2 does
    // not serve for 3.
    EXPECT_FALSE(service->IsTemporaryResourceUpToDate(url, 3));
    const auto path = service->GetCachedTemporaryResourcePath(url);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->ends_with(".png"));
    EXPECT_TRUE(fs::exists(*path));

    // With no retention at all, the next start empties the folder.
    service->Deinitialize();
    Start();
    EXPECT_FALSE(fs::exists(*path));
    EXPECT_FALSE(service->IsTemporaryResourceUpToDate(url, 2));
}

TEST_F(AssetsTest, PicturesAndBundlesLoadAfterTheirDownloadAndABundleIsKeptByName) {
    Start(R"([{"identifier": "art", "defaultVariant": {"serverRelativePath": "picture.png"}},
              {"identifier": "pack", "defaultVariant": {"resourceName": "pack", "serverRelativePath": "pack.bundle"}}])");
    const auto texture = service->LoadTexture("art");
    int finished = 0;
    // The handler can still be added after the call, because nothing is cached yet and the load
    // has to wait for its download.
    texture->Finished.Add(&owner, [&](TextureRequest*) { ++finished; });
    ASSERT_TRUE(RunUntilReally([&] { return texture->IsDone; }, 20));
    EXPECT_TRUE(texture->IsSuccessful);
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(texture->LoadedTexture);
    EXPECT_EQ(texture->LoadedTexture->Width(), 3);
    // Found again through its recorded extension, without another download; a load that ends within the call still
    // reaches the callback given with it.
    int endedAtOnce = 0;
    EXPECT_TRUE(
        service->LoadTexture("art", [&](TextureRequest* done) { endedAtOnce += done->IsSuccessful; })->IsSuccessful);
    EXPECT_EQ(endedAtOnce, 1);

    // The first load fetches the bundle and opens it from the cache. The second must hand out the
    // very same object, which the comparison of the two pointers checks.
    const auto first = service->LoadBundle("pack");
    ASSERT_TRUE(RunUntilReally([&] { return first->IsDone; }, 20));
    ASSERT_TRUE(first->IsSuccessful);
    EXPECT_EQ(first->Bundle->Read("Notes.txt"), "hello");
    const auto second = service->LoadBundle("pack", [&](BundleRequest* done) { endedAtOnce += done->IsSuccessful; });
    EXPECT_TRUE(second->IsSuccessful);
    EXPECT_EQ(endedAtOnce, 2) << "the bundle kept in memory is handed out within the call";
    EXPECT_EQ(second->Bundle, first->Bundle);
    // The picture's route is not counted, so this one is the bundle's single download.
    EXPECT_EQ(served, 1);
}

TEST_F(AssetsTest, ATemporaryPictureTakesTheAskedFormatAndARunningDownloadIsHandedOut) {
    Start();
    const std::string url = fmt::format("http://127.0.0.1:{}/picture.png", port);
    const auto plain = service->LoadTemporaryTexture(url, 1);
    ASSERT_TRUE(RunUntilReally([&] { return plain->IsDone; }, 20));
    ASSERT_TRUE(plain->LoadedTexture);
    // What a caller gets who asks for nothing: eight bits per channel, all mip levels, and no
    // linear colour.
    EXPECT_EQ(plain->LoadArgs.Format, engine::TextureFormat::Rgba8);
    EXPECT_EQ(plain->LoadArgs.MipCount, TextureLoadArgs::AllMipLevels);
    EXPECT_FALSE(plain->LoadArgs.Linear);

    const auto half = service->LoadTemporaryTexture(url, 1, engine::TextureFormat::RgbaHalf, 1, true);
    ASSERT_TRUE(RunUntilReally([&] { return half->IsDone; }, 20));
    ASSERT_TRUE(half->IsSuccessful);
    EXPECT_EQ(half->LoadedTexture->Format(), engine::TextureFormat::RgbaHalf);
    EXPECT_EQ(half->LoadArgs.MipCount, 1);
    EXPECT_TRUE(half->LoadArgs.Linear);
    EXPECT_EQ(half->LoadedTexture->Size(), plain->LoadedTexture->Size());
    // The channels are all 0 or 1, values that both formats hold exactly, so an exact comparison
    // works despite their different precision.
    EXPECT_EQ(half->LoadedTexture->GetPixel(1, 1), plain->LoadedTexture->GetPixel(1, 1));

    EXPECT_FALSE(service->GetCurrentDownloadRequest("music"));
    service->DownloadResource("music");
    const auto running = service->GetCurrentDownloadRequest("music");
    ASSERT_TRUE(running);
    EXPECT_EQ(running, service->FindResource("music").defaultVariant.DownloadRequest);
    EXPECT_FALSE(service->GetCurrentDownloadRequest("icons", "hd"));
    service->CancelDownload("music");
    EXPECT_TRUE(running->IsDone);
    // The cancelled request is done at once, but the service may still hand it out for a while, so
    // the test waits for it to be let go.
    EXPECT_TRUE(RunUntilReally([&] { return !service->GetCurrentDownloadRequest("music"); }, 20));
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(AssetsTest, ABundleLoadCutOffByTheShutdownEndsFailed) {
    Start(R"([{"identifier": "pack", "defaultVariant": {"serverRelativePath": "pack.bundle"}}])");
    // Downloading first makes sure that the shutdown below interrupts the loading of the bundle
    // and not its download.
    ASSERT_TRUE(Download("pack", ""));
    auto host = std::make_shared<Ombrel::EngineHostService>();
    // The only test here that sets an engine host. The load is then still open when the call
    // returns, which leaves a moment for the shutdown to fall into.
    Core::EngineHost = host;
    host->Initialize();
    const auto request = service->LoadBundle("pack");
    EXPECT_FALSE(request->IsDone);
    service->Deinitialize();
    RunFrames(2);
    // A caller waiting for IsDone must not wait for ever, so the interrupted request ends as
    // failed and without a bundle.
    EXPECT_TRUE(request->IsDone);
    EXPECT_FALSE(request->IsSuccessful);
    EXPECT_FALSE(request->Bundle);
    host->Deinitialize();
    log.Take(engine::LogLevel::Error);
}

TEST_F(AssetsTest, ACancelledTextureRequestEndsAsClosedByTheClient) {
    Start(R"([{"identifier": "slow", "defaultVariant": {"serverRelativePath": "stall"}}])");
    const auto request = service->LoadTexture("slow");
    int finished = 0;
    request->Finished.Add(&owner, [&](TextureRequest*) { ++finished; });
    service->CancelDownload("slow");
    // The download was cancelled, not the texture request, so its status has to be passed on to
    // the request waiting for it.
    EXPECT_EQ(request->StatusCode, AssetsRequestStatusCode::ClientClosedRequest);
    EXPECT_EQ(finished, 1);
    RunFrames(3);
    // Finished was raised within the cancel; the frames run since then must not raise it a second
    // time.
    EXPECT_EQ(finished, 1);
}

} // namespace
} // namespace Velmoran::Assets
