#include "async/client/forms.h"

#include "async/client/configuration.h"
#include "engine/core/log.h"
#include "engine/io/crypto.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <stdexcept>

namespace QORVX {

void AnonymousFormBase::AddField(std::string name, std::optional<std::string> value) {
    if (!value)
        return;
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; }))
        throw std::logic_error("the form field " + name + " is added twice");
    entries.emplace_back(std::move(name), std::move(value));
}

void AnonymousFormBase::AddField(std::string name, int value) {
    AddField(std::move(name), std::optional<std::string>(std::to_string(value)));
}

void AnonymousFormBase::AddField(std::string name, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AddField(std::move(name), std::optional<std::string>(std::string(buffer, result.ptr)));
}

std::vector<std::pair<std::string, std::string>> AnonymousFormBase::ToHttpForm() const {
    std::vector<std::pair<std::string, std::string>> form;
    for (const auto& [name, value] : entries) {
        if (!value) {
            engine::LogError("{} parameter is null", name);
            continue;
        }
        form.emplace_back(name, *value);
    }
    return form;
}

std::string AnonymousFormBase::GetMd5Hash(std::string_view text) {
    return engine::Md5Hex(text);
}

std::string AnonymousFormBase::RandomString() {
    std::mt19937 generator(std::random_device{}());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string s(16, 'A');
    for (char& c : s)
        c = static_cast<char>('A' + std::min(25, static_cast<int>(unit(generator) * 26)));
    return s;
}

std::string AnonymousFormBase::Stamp() {
    std::string r = GetMd5Hash(std::to_string(reqCounter) + RandomString()).substr(0, 16);
    AddField("r", r);
    AnonymousForm::lastHashStamp = r;
    return r;
}

AnonymousForm::AnonymousForm() {
    const std::string r = Stamp();
    AddField("auth",
             GetMd5Hash("a:" + Configuration::AppId.value_or("") + ":" + r + ":" + Configuration::Code.value_or("")));
    ++reqCounter;
    AddField("Ap", Configuration::AppId);
    AddField("sessid", Configuration::SessionId.value_or(""));
}

SignedForm::SignedForm() {
    AddField("P", Configuration::PlayerId);
}

StartSessionParams::StartSessionParams() {
    const std::string r = Stamp();
    AddField("auth", GetMd5Hash(MultiplayerSettings::sessionStartSalt.value_or("") + r));
    ++reqCounter;
}

} // namespace QORVX
