/*
 * Sends files, text and prepared forms to a server by HTTP POST while the game keeps running. The
 * static entry points look for the current instance and start one of its routines, which sends the
 * request, yields frame by frame until the answer is stored and then logs the outcome. File and
 * form uploads also raise a success or a failure event; text posts do not. The instance and the
 * host are shared by the whole class, so a component must have been created before an upload can
 * start.
 */
#include "async/ghosts/server_connect.h"

#include "async/client/configuration.h"
#include "async/client/forms.h"
#include "async/client/qorvx_handler.h"
#include "engine/core/log.h"
#include "engine/math/date_time.h"
#include "engine/net/http.h"
#include "engine/reflect/type_builder.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace holdvane {

namespace {

/// The stamp before an uploaded name, without the characters that a file name cannot hold.
std::string Stamp(std::string text) {
    // The replacement is one character for one, so "10:15:30" becomes "10-15-30" and the length
    // stays the same.
    for (char& c : text)
        if (c == ':' || c == '/' || c == '\\' || c == ' ')
            c = '-';
    return text;
}

/// Waits on the routine's own frames until the answer has come.
struct Answer {
    // Shared with the callback, so an answer that comes after the routine and its locals are gone
    // still has a place to be written. An empty optional means that no answer has come yet.
    std::shared_ptr<std::optional<engine::HttpResponse>> arrived =
        std::make_shared<std::optional<engine::HttpResponse>>();

    void Send(engine::HttpRequest request) {
        engine::Http::Shared().Send(
            std::move(request), [arrived = arrived](engine::HttpResponse response) { *arrived = std::move(response); });
    }
};

// Meant for answers that did not succeed. A transfer error goes before the status, so a text such
// as "HTTP 404" appears only when the transfer itself worked.
std::string ErrorOf(const engine::HttpResponse& answer) {
    if (answer.error != engine::HttpResponse::Error::None)
        return answer.errorMessage.empty() ? std::string("the transfer failed") : answer.errorMessage;
    return "HTTP " + std::to_string(answer.status);
}

} // namespace

std::string ServerConnect::URL() {
    std::string base = host.empty() ? QORVX::QORVXHandler::GivenServer() : host;
    // Empty when neither SetHost nor the configuration gives an address, which UploadFile and
    // SaveOnServer take as having no server. Otherwise "a/b" and "a/b/" both lead to
    // "a/b/FileUpload.php".
    if (base.empty())
        return {};
    if (!base.ends_with('/'))
        base += '/';
    return base + "FileUpload.php";
}

void ServerConnect::SetHost(std::string address) {
    host = std::move(address);
}

void ServerConnect::OnCreate() {
    instance = this;
}

void ServerConnect::OnDestroy() {
    // A newer component may have taken the place already, and the end of an older one must not
    // clear it.
    if (instance.Get() == this)
        instance = nullptr;
}

void ServerConnect::UploadFile(std::string filePath, std::string fileName, std::string fileExtension,
                               std::string mimeType) {
    // Both early returns raise neither event, so a caller that waits for an outcome needs an
    // instance and a server first.
    if (!instance)
        return;
    if (URL().empty()) {
        engine::LogInfo("There is no server to upload {}{} to", fileName, fileExtension);
        return;
    }
    // The strings are moved into by-value parameters, which live as long as the routine does.
    // References would dangle, because this call returns while the routine is still waiting.
    instance->StartRoutine(instance->UploadFileRoutine(std::move(filePath), std::move(fileName),
                                                       std::move(fileExtension), std::move(mimeType)));
}

void ServerConnect::SaveOnServer(std::string data, std::string fileName) {
    if (!instance || URL().empty()) {
        engine::LogWarning("There is no server to post {} to", fileName);
        return;
    }
    instance->StartRoutine(instance->SaveOnServerRoutine(std::move(data), std::move(fileName)));
}

void ServerConnect::UploadData(Form form, std::string url) {
    // Only the instance is checked: the caller gives the full address, so the configured server
    // plays no part.
    if (!instance) {
        engine::LogWarning("There is no uploader to post a form to {}", url);
        return;
    }
    instance->StartRoutine(instance->UploadDataRoutine(std::move(form), std::move(url)));
}

engine::Routine ServerConnect::UploadFileRoutine(std::string filePath, std::string fileName, std::string fileExtension,
                                                 std::string mimeType) {
    // Only the folder part is changed. The three parts are joined as they stand, so filePath has
    // to end with its own separator.
    for (char& c : filePath)
        if (c == '\\')
            c = '/';
    const std::string path = filePath + fileName + fileExtension;
    // A file that cannot be read is sent as the bytes that were read, none at worst.
    std::string bytes;
    if (std::ifstream in(path, std::ios::binary); in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    engine::LogWarning("{}", path);
    const std::string uploaded = Stamp(engine::DateTime::Now().ToSortable()) + "_" + fileName + fileExtension;
    // The upload is the player's, as his calls are: his session and id, the call's number, and his key's signature
    // of them and of the file's bytes, good once.
    const std::string session = QORVX::Configuration::SessionId.value_or("");
    const std::string player = QORVX::Configuration::PlayerId.value_or("");
    // Taken once and used in both the signature and the form, since asking again for the next
    // number could break their match.
    const std::string number = QORVX::AnonymousFormBase::NextCallNumber();
    // The names and values signed here are those the form carries, so a field changed in one place
    // has to change in the other. The bytes must be signed before they are moved into the request.
    const std::string proof = QORVX::AnonymousFormBase::SignedCallProof(
        QORVX::Configuration::PlayerKey.value_or(""), "FileUpload",
        {{"action", "level upload"}, {"sessid", session}, {"P", player}, {"n", number}, {"file", bytes}});
    Answer answer;
    answer.Send(engine::HttpRequest::PostMultipart(URL(), {{"action", "level upload", "", ""},
                                                           {"sessid", session, "", ""},
                                                           {"P", player, "", ""},
                                                           {"n", number, "", ""},
                                                           {"Pk", proof, "", ""},
                                                           {"file", std::move(bytes), uploaded, std::move(mimeType)}}));
    // Gives the frame back until the callback has filled the optional. `*answer.arrived` is that
    // optional and `**answer.arrived` the response inside it, which may be read only after this
    // loop.
    while (!*answer.arrived) {
        const engine::Wait wait = engine::NextFrame();
        co_await wait;
    }
    const engine::HttpResponse& response = **answer.arrived;
    if (!response.Succeeded()) {
        engine::LogWarning("Error during upload: {}", ErrorOf(response));
        OnConnectionFailed(response.body);
        co_return;
    }
    engine::LogInfo("{}", response.body);
    OnDataUploaded(response.body);
}

engine::Routine ServerConnect::SaveOnServerRoutine(std::string data, std::string fileName) {
    const std::string stamped = engine::DateTime::Now().TimeOfDay().ToString() + fileName;
    engine::LogWarning("{}", stamped);
    const std::pair<std::string, std::string> fields[] = {{"fileName", stamped}, {"data", std::move(data)}};
    Answer answer;
    answer.Send(engine::HttpRequest::PostForm(URL(), fields));
    while (!*answer.arrived) {
        const engine::Wait wait = engine::NextFrame();
        co_await wait;
    }
    const engine::HttpResponse& response = **answer.arrived;
    if (!response.Succeeded())
        engine::LogWarning("Error submitting XML: {}", ErrorOf(response));
    else
        engine::LogInfo("data was successfully posted!{}", response.body);
}

engine::Routine ServerConnect::UploadDataRoutine(Form form, std::string url) {
    Answer answer;
    answer.Send(engine::HttpRequest::PostForm(std::move(url), form));
    while (!*answer.arrived) {
        const engine::Wait wait = engine::NextFrame();
        co_await wait;
    }
    const engine::HttpResponse& response = **answer.arrived;
    if (!response.Succeeded()) {
        // Built once for both the log and the listeners, who get for example "HTTP 500" and not
        // the body of the answer.
        const std::string error = ErrorOf(response);
        engine::LogWarning("Error submitting XML: {}", error);
        OnConnectionFailed(error);
        co_return;
    }
    engine::LogInfo("data was successfully posted! {}", response.body);
    OnDataUploaded(response.body);
}

void ServerConnect::Describe(engine::TypeBuilder<ServerConnect>& type) {
    type.Name("OstivGhost.ServerConnect");
    type.Base<engine::Component>();
}

} // namespace holdvane
