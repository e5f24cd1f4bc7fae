#include "webstats/HttpProfileSource.h"

#include "net/Curl.h"

#include "reading/PageText.h"

#include <curl/curl.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace tabulon {

namespace {

// One slot of the pool: a handle that carries one request after another.
struct Transfer {
    EasyHandle easy;
    std::size_t index = 0;
    std::string address;
    std::string body;
    std::size_t cap = 0;
    std::size_t received = 0;  // bytes of headers and body, whatever became of them
    bool headersEnded = false;
    bool tooLarge = false;
    bool inMulti = false;
};

// libcurl hands over whole header lines only: a block cut off mid-line
// never shows its empty last line.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received += n;
    const std::string_view line(data, n);
    // A redirect or an interim answer has a block of its own before the
    // final one.
    if (line.rfind("HTTP/", 0) == 0)
        t->headersEnded = false;
    else if (line == "\r\n" || line == "\n")
        t->headersEnded = true;
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received += n;
    // Stop reading the moment the cap is passed instead of buffering a
    // runaway body; a body without Content-Length gets no earlier check.
    if (n > t->cap - std::min(t->cap, t->body.size())) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// Why a transfer failed, in the words of the program's messages.
std::string failureReason(const Transfer& t, CURLcode code, long status)
{
    switch (code) {
    case CURLE_OK:  // an error status that got past CURLOPT_FAILONERROR
    case CURLE_HTTP_RETURNED_ERROR: return "сервер ответил кодом " + std::to_string(status);
    case CURLE_FILESIZE_EXCEEDED: return "ответ больше " + std::to_string(t.cap) + " байт";
    case CURLE_WRITE_ERROR:
        if (t.tooLarge)
            return "ответ больше " + std::to_string(t.cap) + " байт";
        return curlFailureText(code);
    default: return curlFailureText(code);
    }
}

ProfileResponse failed(const Transfer& t, std::string reason)
{
    ProfileResponse r;
    r.noAnswer = t.received == 0;
    r.error = "Не удалось загрузить " + t.address + ": " + reason;
    r.reason = std::move(reason);
    return r;
}

}  // namespace

HttpProfileSource::HttpProfileSource(std::string site, int parallel, Limits limits)
    : site_(std::move(site)), parallel_(std::max(1, parallel)), limits_(limits)
{
}

HttpProfileSource::~HttpProfileSource() = default;

bool HttpProfileSource::configured() const
{
    return !site_.empty();
}

namespace {

// Everything but the address, set once per handle: the options stay for
// every later transfer on it. (curl_easy_reset between transfers would also
// do, but loses the pending cookie-file entry without freeing it.)
void configure(Transfer& t, CookieShare& share, const HttpLimits& limits)
{
    CURL* e = t.easy.get();
    t.cap = limits.maxBodyBytes;

    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    setSafeOptions(e, {limits.connectTimeoutMs, limits.totalTimeoutMs, 0, limits.maxBodyBytes});
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    share.attach(e);
}

ProfileResponse finish(Transfer& t, CURLcode code)
{
    // Taken out of the slot so a refused body's megabytes are not kept
    // while the slot carries the next request.
    std::string body = std::exchange(t.body, std::string());
    long status = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status >= 400)
        return failed(t, failureReason(t, code, status));
    // libcurl takes a connection closed inside the headers for the end of
    // an answer without a body.
    if (!t.headersEnded)
        return failed(t, kCutHeadersReason);
    std::optional<std::string> text = takePageText(std::move(body));
    if (!text)
        return failed(t, kNotUtf8Reason);
    ProfileResponse r;
    r.ok = true;
    r.pageText = std::move(*text);
    return r;
}

}  // namespace

std::vector<ProfileResponse>
HttpProfileSource::fetch(const std::vector<ProfileRequest>& requests,
                         const std::function<void(std::size_t index, const ProfileResponse& response)>& completed)
{
    std::vector<ProfileResponse> responses(requests.size());
    if (cancelled()) {
        for (std::size_t i = 0; i < requests.size(); ++i)
            responses[i] = notSentResponse(requests[i]);
        return responses;
    }
    if (!configured()) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            responses[i].reason = "адрес сайта не задан";
            responses[i].error = "Не удалось загрузить профиль " + requests[i].id + ": " + responses[i].reason;
            if (completed)
                completed(i, responses[i]);
        }
        return responses;
    }
    if (requests.empty())
        return responses;
    // libcurl and the cookie jar at the first request, not with the source:
    // most runs ask nothing.
    if (!share_) {
        ensureCurlReady();
        share_ = std::make_unique<CookieShare>();
    }

    // The multi interface keeps every transfer on this thread, so the
    // progress callback needs no hand-over, and lets the pool reuse the
    // site's open connections.
    MultiHandle multi(curl_multi_init());
    if (!multi)
        throw std::runtime_error(kCurlStartFailure);
    // cancel() wakes this fetch's wait from another thread while the handle
    // lives, and only then.
    struct Wakeable {
        HttpProfileSource& source;
        Wakeable(HttpProfileSource& s, CURLM* m) : source(s)
        {
            std::lock_guard lock(source.wakeMutex_);
            source.waiting_ = m;
        }
        ~Wakeable()
        {
            std::lock_guard lock(source.wakeMutex_);
            source.waiting_ = nullptr;
        }
    } wakeable(*this, multi.get());

    const std::size_t slots = std::min(requests.size(), static_cast<std::size_t>(parallel_));
    std::vector<std::unique_ptr<Transfer>> pool;
    pool.reserve(slots);
    // Detaches whatever is still running if a callback throws, before the
    // multi handle and the easy handles go.
    struct Detach {
        CURLM* multi;
        std::vector<std::unique_ptr<Transfer>>& pool;
        ~Detach()
        {
            for (auto& t : pool)
                if (t->inMulti)
                    curl_multi_remove_handle(multi, t->easy.get());
        }
    } detach{multi.get(), pool};

    std::size_t next = 0;
    std::size_t running = 0;
    auto start = [&](Transfer& t) {
        t.index = next++;
        t.address = profileAddress(site_, requests[t.index].id, requests[t.index].gameType);
        t.received = 0;
        t.headersEnded = false;
        t.tooLarge = false;
        curl_easy_setopt(t.easy.get(), CURLOPT_URL, t.address.c_str());
        if (curl_multi_add_handle(multi.get(), t.easy.get()) != CURLM_OK)
            throw std::runtime_error(kCurlStartFailure);
        t.inMulti = true;
        ++running;
    };
    auto detachFromMulti = [&](Transfer& t) {
        curl_multi_remove_handle(multi.get(), t.easy.get());
        t.inMulti = false;
        --running;
    };

    for (std::size_t i = 0; i < slots; ++i) {
        auto t = std::make_unique<Transfer>();
        t->easy.reset(curl_easy_init());
        if (!t->easy)
            throw std::runtime_error(kCurlStartFailure);
        configure(*t, *share_, limits_);
        pool.push_back(std::move(t));
        start(*pool.back());
    }

    while (running > 0) {
        if (cancelled()) {
            // Whatever the site would still say is not waited for.
            for (auto& t : pool) {
                if (!t->inMulti)
                    continue;
                detachFromMulti(*t);
                responses[t->index] = failed(*t, kAbandonedReason);
                if (completed)
                    completed(t->index, responses[t->index]);
            }
            break;
        }

        int stillRunning = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &stillRunning);
        if (mc != CURLM_OK)
            throw std::runtime_error(curlMultiFailureText(mc));

        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            const CURLcode code = msg->data.result;  // msg is invalid after the removal
            detachFromMulti(*t);

            const std::size_t index = t->index;
            responses[index] = finish(*t, code);
            // Reported before the slot takes the next request, so that a
            // caller who cancels here sends nothing more.
            if (completed)
                completed(index, responses[index]);
            if (next < requests.size() && !cancelled())
                start(*t);
        }

        if (running > 0 && !cancelled()) {
            const CURLMcode pc = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
            if (pc != CURLM_OK)
                throw std::runtime_error(curlMultiFailureText(pc));
        }
    }
    for (std::size_t i = next; i < requests.size(); ++i)
        responses[i] = notSentResponse(requests[i]);
    return responses;
}

void HttpProfileSource::cancel()
{
    ProfileSource::cancel();
    std::lock_guard lock(wakeMutex_);
    if (waiting_)
        curl_multi_wakeup(waiting_);
}

}  // namespace tabulon
