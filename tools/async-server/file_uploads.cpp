// The file-collecting endpoint: games post recorded runs (ghost files) as a multipart form, and anyone with the
// link that the answer gives gets the bytes back as they came, as plain data: the type that the uploader named is
// kept but never served, so that no upload is shown as a page of the server's own address.

#include "async_server.h"
#include "internal.h"
#include "store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace asyncserver {

namespace {

/// The name the upload is kept under: its own name without anything that could name a path or break a line.
std::string SafeUploadName(std::string_view name) {
    std::string kept;
    for (const char c : name.substr(0, 128))
        kept += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ? c : '_';
    return kept.empty() ? std::string("upload") : kept;
}

/// A MIME type of letters, digits and "/+.-" only; another is kept as plain bytes.
std::string SafeUploadType(std::string_view type) {
    if (type.empty() || type.size() > 64)
        return "application/octet-stream";
    for (const char c : type)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '+' && c != '.' && c != '-')
            return "application/octet-stream";
    return std::string(type);
}

} // namespace

void AsyncServer::OpenUploads() {
    Store& store = *this->store;
    store.Run("CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
              "type TEXT NOT NULL, data TEXT NOT NULL, at INTEGER NOT NULL)");
    // Uploads of before had nobody: they count as nobody's, and go first when room is needed.
    const auto columns = store.Query("PRAGMA table_info(uploads)");
    if (std::ranges::none_of(columns, [](const Row& row) { return row.Text(1) == "player"; })) {
        store.Run("ALTER TABLE uploads ADD COLUMN player TEXT NOT NULL DEFAULT ''");
        store.Run("ALTER TABLE uploads ADD COLUMN size INTEGER NOT NULL DEFAULT 0");
        store.Run("UPDATE uploads SET size = length(CAST(data AS BLOB))");
    }
    store.Run("CREATE INDEX IF NOT EXISTS playerUploads ON uploads (player, id)");
}

AsyncServer::UploadAnswer AsyncServer::Upload(const std::string* action, const UploadedFile* file,
                                              const Uploader& uploader) {
    if (!action || *action != "level upload")
        return {400, "the form's \"action\" is not \"level upload\""};
    if (!file)
        return {400, "the form has no \"file\""};
    if (file->data.size() > largestUpload ||
        static_cast<std::int64_t>(file->data.size()) > std::min(options.playerUploads, options.allUploads))
        return {413, fmt::format("the file is larger than {} bytes",
                                 std::min<std::int64_t>({static_cast<std::int64_t>(largestUpload),
                                                         options.playerUploads, options.allUploads}))};
    std::lock_guard guard(lock);
    const auto size = static_cast<std::int64_t>(file->data.size());
    const std::string name = SafeUploadName(file->name);
    try {
        store->Begin();
        // An upload is a player's, as his calls are: signed by his key in a live session, and taken once.
        if (std::string needs = CheckSignedCall("FileUpload",
                                                {{"action", *action},
                                                 {"sessid", uploader.session},
                                                 {"P", uploader.player},
                                                 {"n", uploader.number},
                                                 {"file", file->data}},
                                                uploader.proof, uploader.session, uploader.player, &uploader.number);
            !needs.empty()) {
            store->Commit();
            Log("an upload without a player's signature refused");
            return {403, "an upload needs " + needs};
        }
        // The player's oldest files make room for his new one, then those of the accounts of his client (of those
        // that do not play first, the oldest first), then for all nobody's, then the oldest of the accounts that do
        // not play, of the client that holds the most of theirs, and only when none is left those of the client of
        // players that holds the most: a crowd of fresh accounts, however many networks it is spread over, pushes out
        // its own files, and a player who plays loses his only to players who hold less.
        const char* const letGo = "DELETE FROM uploads WHERE id = ?";
        store->MakeRoom("SELECT COALESCE(SUM(size), 0) FROM uploads WHERE player = ?",
                        "SELECT MIN(id) FROM uploads WHERE player = ?", letGo, size, options.playerUploads,
                        {uploader.player});
        static const std::string ofClient =
            fmt::format("SELECT COALESCE(SUM(u.size), 0) FROM uploads u JOIN players p ON p.id = u.player WHERE {} = "
                        "(SELECT {} FROM players p WHERE p.id = ?1)",
                        clientOfPlayer, clientOfPlayer);
        static const std::string oldestOfClient = fmt::format(
            "SELECT u.id FROM uploads u JOIN players p ON p.id = u.player WHERE {} = (SELECT {} FROM players p "
            "WHERE p.id = ?1) ORDER BY {}, u.id LIMIT 1",
            clientOfPlayer, clientOfPlayer, playsOfPlayer);
        store->MakeRoom(ofClient.c_str(), oldestOfClient.c_str(), letGo, size, options.clientUploads,
                        {uploader.player});
        static const std::string oldestOfTheMost = fmt::format(
            "WITH held AS (SELECT u.id, u.size, CASE WHEN p.id IS NULL THEN '' ELSE {} END AS client, COALESCE({}, 0) "
            "AS plays FROM uploads u LEFT JOIN players p ON p.id = u.player) SELECT MIN(id) FROM held WHERE (plays, "
            "client) = (SELECT plays, client FROM held GROUP BY plays, client HAVING SUM(size) > 0 ORDER BY "
            "client != '', plays, SUM(size) DESC LIMIT 1)",
            clientOfPlayer, playsOfPlayer);
        store->MakeRoom("SELECT COALESCE(SUM(size), 0) FROM uploads", oldestOfTheMost.c_str(), letGo, size,
                        options.allUploads, {});
        store->Run("INSERT INTO uploads (name, type, data, at, player, size) VALUES (?, ?, ?, ?, ?, ?)",
                   {name, SafeUploadType(file->type), file->data, Now(), uploader.player, size});
        store->Commit();
    } catch (const StoreFull&) {
        store->Rollback();
        return {507, "the server cannot store the file now"};
    } catch (const std::exception& error) {
        store->Rollback();
        Log(fmt::format("Upload: {}", error.what()));
        return {500, "the file could not be kept"};
    }
    const std::int64_t id = store->One("SELECT MAX(id) FROM uploads")->Int(0);
    Log(fmt::format("Upload {}: {} bytes", id, file->data.size()));
    // The link names the server's own address, never one that the request claimed.
    return {200, fmt::format("{}/uploads/{}/{}", OwnAddress(), id, name)};
}

AsyncServer::GraphAnswer AsyncServer::Uploaded(std::int64_t id) {
    std::lock_guard guard(lock);
    const auto row = store->One("SELECT data FROM uploads WHERE id = ?", {id});
    if (!row)
        return {404, "text/plain", "no such upload"};
    return {200, "application/octet-stream", row->Text(0)};
}

} // namespace asyncserver
