#include "update/UpdateCheck.h"

#include <utility>

namespace tabulon::update {

namespace {

constexpr const char* kVersionPageName = "/Tabulon.htm";
constexpr const char* kProgramFileName = "/Tabulon.exe";

}  // namespace

std::string versionPageAddress(std::string_view base)
{
    return std::string(base) + kVersionPageName;
}

std::string programFileAddress(std::string_view base)
{
    return std::string(base) + kProgramFileName;
}

// --- the version page ---------------------------------------------------------

VersionPageFetch fetchVersionPage(HttpGet& http, std::string_view base, const TransferLimits& limits)
{
    VersionPageFetch fetch;
    if (base.empty()) {
        fetch.error = "адрес сервера обновлений не задан";
        return fetch;
    }
    const std::string address = versionPageAddress(base);
    std::string bytes;
    const BodySink sink = [&bytes](std::string_view chunk, std::string&) {
        bytes.append(chunk);
        return true;
    };
    std::string why;
    if (!http.run(address, limits, sink, {}, why)) {
        fetch.error = "Не удалось загрузить " + address + ": " + why;
        return fetch;
    }
    fetch.page = parseVersionPage(bytes);
    if (!fetch.page)
        fetch.error = "Не удалось загрузить " + address + ": страница пуста";
    return fetch;
}

VersionPageRequest::VersionPageRequest(QObject* parent) : QObject(parent) {}

VersionPageRequest::~VersionPageRequest()
{
    http_.cancel();
    if (thread_.joinable())
        thread_.join();
}

void VersionPageRequest::start(std::string base, TransferLimits limits)
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, base = std::move(base), limits] {
        VersionPageFetch result;
        try {
            result = fetchVersionPage(http_, base, limits);
        } catch (const std::exception& ex) {  // libcurl out of resources
            result.page.reset();
            result.error = ex.what();
        }
        if (http_.cancelled())
            return;
        // Queued, so `finished` is emitted on the owner's thread; a pending
        // call dies with the object if it is destroyed first (its destructor
        // waits for this thread, so `this` is alive while the call is posted).
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { emit finished(result); }, Qt::QueuedConnection);
    });
}

}  // namespace tabulon::update
