#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Sends a file or a piece of text from the device to the file-collecting endpoint by a form POST, and tells the
/// outcome through two events. The last one created runs the uploads.
class ServerConnect : public engine::Component {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    /// The endpoint: the test server's address (the client's configured server) followed by "FileUpload.php".
    static std::string URL();
    /// Sets the address before "FileUpload.php", ending in "/"; empty goes back to the configured server.
    static void SetHost(std::string host);

    /// Posts the file `filePath` + `fileName` + `fileExtension` as the form's "file"; nothing without an instance.
    static void UploadFile(std::string filePath, std::string fileName, std::string fileExtension, std::string mimeType);
    /// Posts the text as "data" under a name stamped with the time of day; raises no event.
    static void SaveOnServer(std::string data, std::string fileName);
    /// Posts a form prepared by the caller.
    static void UploadData(Form form, std::string url);

    static void OnDataUploaded(const std::string& text) { DataUploaded.Raise(text); }
    static void OnConnectionFailed(const std::string& text) { FailedWhenConnectingWithServer.Raise(text); }

    /// The server's answer to a successful upload.
    static inline engine::Event<std::string> DataUploaded;
    /// The answer's body of a failed file upload, or the error of a failed form upload.
    static inline engine::Event<std::string> FailedWhenConnectingWithServer;

    static engine::Ref<ServerConnect> Instance() { return instance; }

    static void Describe(engine::TypeBuilder<ServerConnect>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine UploadFileRoutine(std::string filePath, std::string fileName, std::string fileExtension,
                                      std::string mimeType);
    engine::Routine SaveOnServerRoutine(std::string data, std::string fileName);
    engine::Routine UploadDataRoutine(Form form, std::string url);

    static inline engine::Ref<ServerConnect> instance;
    static inline std::string host;
};

} // namespace holdvane
