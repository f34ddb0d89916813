// The file-collecting endpoint: games post recorded runs (ghost files) as a multipart form, and anyone with the
// link that the answer gives gets the bytes back as they came, as plain data: the type that the uploader named is
// kept but never served, so that no upload is shown as a page of the server's own address.

#include "async_server.h"
#include "store.h"

#include <fmt/format.h>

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

void CreateUploadsTable(Store& store) {
    store.Run("CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
              "type TEXT NOT NULL, data TEXT NOT NULL, at INTEGER NOT NULL)");
}

} // namespace

AsyncServer::UploadAnswer AsyncServer::Upload(const std::string* action, const UploadedFile* file,
                                              std::string_view host) {
    if (!action || *action != "level upload")
        return {400, "the form's \"action\" is not \"level upload\""};
    if (!file)
        return {400, "the form has no \"file\""};
    if (file->data.size() > largestUpload)
        return {413, fmt::format("the file is larger than {} bytes", largestUpload)};
    std::lock_guard guard(lock);
    CreateUploadsTable(*store);
    const std::string name = SafeUploadName(file->name);
    try {
        store->Run("INSERT INTO uploads (name, type, data, at) VALUES (?, ?, ?, ?)",
                   {name, SafeUploadType(file->type), file->data, Now()});
    } catch (const StoreFull&) {
        return {507, "the server cannot store the file now"};
    }
    const std::int64_t id = store->One("SELECT last_insert_rowid()")->Int(0);
    Log(fmt::format("Upload {}: {} bytes", id, file->data.size()));
    return {200, fmt::format("http://{}/uploads/{}/{}", host, id, name)};
}

AsyncServer::GraphAnswer AsyncServer::Uploaded(std::int64_t id) {
    std::lock_guard guard(lock);
    CreateUploadsTable(*store);
    const auto row = store->One("SELECT data FROM uploads WHERE id = ?", {id});
    if (!row)
        return {404, "text/plain", "no such upload"};
    return {200, "application/octet-stream", row->Text(0)};
}

} // namespace asyncserver
