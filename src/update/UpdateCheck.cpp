#include "update/UpdateCheck.h"

#include "net/Curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace tabulon::update {

namespace {

constexpr const char* kVersionPageName = "/Tabulon.htm";
constexpr const char* kProgramFileName = "/Tabulon.exe";

// The state of one transfer that the body callback sees.
struct Body {
    CURL* easy = nullptr;
    const BodySink* sink = nullptr;
    const TransferEvents* events = nullptr;
    std::size_t cap = 0;
    std::size_t received = 0;
    bool begun = false;
    bool tooLarge = false;
    bool sinkFailed = false;
    std::string sinkWhy;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* b = static_cast<Body*>(user);
    const std::size_t n = size * count;
    if (!b->begun) {
        b->begun = true;
        curl_off_t announced = -1;
        curl_easy_getinfo(b->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (b->events->begin)
            b->events->begin(announced < 0 ? -1 : static_cast<std::int64_t>(announced));
    }
    // A body without Content-Length is only caught here, chunk by chunk.
    if (b->cap > 0 && n > b->cap - std::min(b->cap, b->received)) {
        b->tooLarge = true;
        return 0;
    }
    if (b->sink && *b->sink && !(*b->sink)(std::string_view(data, n), b->sinkWhy)) {
        b->sinkFailed = true;
        return 0;
    }
    b->received += n;
    if (b->events->progress)
        b->events->progress(static_cast<std::int64_t>(b->received));
    return n;
}

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0)
        return std::to_string(bytes / mb) + " МБ";
    return std::to_string(bytes) + " байт";
}

std::string describeFailure(CURLcode code, long status, const Body& body)
{
    if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "ответ больше " + sizeText(body.cap);
    if (body.sinkFailed)
        return body.sinkWhy;
    if (code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR)  // an error status past CURLOPT_FAILONERROR
        return "сервер ответил кодом " + std::to_string(status);
    return curlFailureText(code);
}

}  // namespace

std::string versionPageAddress(std::string_view base)
{
    return std::string(base) + kVersionPageName;
}

std::string programFileAddress(std::string_view base)
{
    return std::string(base) + kProgramFileName;
}

// --- HttpGet ------------------------------------------------------------------

struct HttpGet::Impl {
    // The transfer runs through a multi handle only so that cancel() can
    // wake its wait at once instead of at libcurl's next progress tick.
    MultiHandle multi;
    std::atomic<bool> cancelled{false};
    std::string contentType;
};

HttpGet::HttpGet() : d_(std::make_unique<Impl>())
{
    ensureCurlReady();
    d_->multi.reset(curl_multi_init());
    if (!d_->multi)
        throw std::runtime_error(kCurlStartFailure);
}

HttpGet::~HttpGet() = default;

void HttpGet::cancel()
{
    d_->cancelled = true;
    curl_multi_wakeup(d_->multi.get());
}

bool HttpGet::cancelled() const
{
    return d_->cancelled;
}

const std::string& HttpGet::contentType() const
{
    return d_->contentType;
}

bool HttpGet::run(const std::string& address, const TransferLimits& limits, const BodySink& sink,
                  const TransferEvents& events, std::string& error)
{
    error.clear();
    d_->contentType.clear();
    if (cancelled()) {
        error = "загрузка прервана";
        return false;
    }
    EasyHandle easy(curl_easy_init());
    if (!easy)
        throw std::runtime_error(kCurlStartFailure);
    CURL* e = easy.get();

    Body body;
    body.easy = e;
    body.sink = &sink;
    body.events = &events;
    body.cap = limits.maxBodyBytes;

    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    setSafeOptions(e, limits);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);

    if (curl_multi_add_handle(d_->multi.get(), e) != CURLM_OK)
        throw std::runtime_error(kCurlStartFailure);

    bool done = false;
    CURLcode result = CURLE_OK;
    std::string multiError;
    while (!done && !cancelled()) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(d_->multi.get(), &running);
        if (mc != CURLM_OK) {
            multiError = curlMultiFailureText(mc);
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(d_->multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        if (!done) {
            const CURLMcode pc = curl_multi_poll(d_->multi.get(), nullptr, 0, 1000, nullptr);
            if (pc != CURLM_OK) {
                multiError = curlMultiFailureText(pc);
                break;
            }
        }
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        d_->contentType = type;
    curl_multi_remove_handle(d_->multi.get(), e);

    if (body.begun && events.end)
        events.end();
    if (!done) {
        error = multiError.empty() ? std::string("загрузка прервана") : multiError;
        return false;
    }
    if (result == CURLE_OK && status < 400)
        return true;
    error = describeFailure(result, status, body);
    return false;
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
