#include "net/TransferSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tabulon {

std::string bodyTooLargeText(std::size_t cap)
{
    constexpr std::size_t mb = 1024 * 1024;
    if (cap >= mb && cap % mb == 0)
        return "ответ больше " + std::to_string(cap / mb) + " МБ";
    return "ответ больше " + std::to_string(cap) + " байт";
}

namespace {

// One place of the run: a handle that carries one request after another.
struct Slot {
    EasyHandle easy;
    const TransferRequest* request = nullptr;
    std::size_t index = 0;
    TransferOutcome outcome;
    std::size_t bodyBytes = 0;
    bool tooLarge = false;
    bool chunkRefused = false;
    std::string chunkWhy;
    bool inMulti = false;
};

// libcurl hands over whole header lines only: a block cut off mid-line
// never shows its empty last line.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* s = static_cast<Slot*>(user);
    const std::size_t n = size * count;
    s->outcome.received += n;
    const std::string_view line(data, n);
    // A redirect or an interim answer has a block of its own before the
    // final one.
    if (line.rfind("HTTP/", 0) == 0)
        s->outcome.headersEnded = false;
    else if (line == "\r\n" || line == "\n")
        s->outcome.headersEnded = true;
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* s = static_cast<Slot*>(user);
    const std::size_t n = size * count;
    s->outcome.received += n;
    const TransferRequest& request = *s->request;
    if (!s->outcome.begun) {
        s->outcome.begun = true;
        if (request.begin) {
            curl_off_t announced = -1;
            curl_easy_getinfo(s->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            request.begin(announced < 0 ? -1 : static_cast<std::int64_t>(announced));
        }
    }
    // Reading stops the moment the cap is passed instead of buffering a
    // runaway body: one without Content-Length gets no earlier check.
    const std::size_t cap = request.limits.maxBodyBytes;
    if (cap > 0 && n > cap - std::min(cap, s->bodyBytes)) {
        s->tooLarge = true;
        return 0;
    }
    if (request.chunk) {
        if (!request.chunk(std::string_view(data, n), s->chunkWhy)) {
            s->chunkRefused = true;
            return 0;
        }
    } else {
        s->outcome.body.append(data, n);
    }
    s->bodyBytes += n;
    return n;
}

// What the handle knows of the answer once the transfer is over.
void readAnswer(Slot& s)
{
    curl_easy_getinfo(s.easy.get(), CURLINFO_RESPONSE_CODE, &s.outcome.status);
    char* type = nullptr;
    if (curl_easy_getinfo(s.easy.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        s.outcome.contentType = type;
}

// Why a transfer that libcurl ended with `code` failed, if it did.
void judge(Slot& s, CURLcode code)
{
    TransferOutcome& o = s.outcome;
    o.ok = code == CURLE_OK && o.status < 400;
    if (o.ok)
        return;
    o.body = std::string();  // what came of a refused answer is no page
    if (s.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        o.reason = bodyTooLargeText(s.request->limits.maxBodyBytes);
    else if (s.chunkRefused)
        o.reason = s.chunkWhy;
    else if (code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR)  // an error status past CURLOPT_FAILONERROR
        o.reason = "сервер ответил кодом " + std::to_string(o.status);
    else
        o.reason = curlFailureText(code);
}

}  // namespace

TransferSession::TransferSession(bool cookies) : cookies_(cookies) {}

TransferSession::~TransferSession() = default;

void TransferSession::cancel()
{
    cancelled_ = true;
    std::lock_guard lock(wakeMutex_);
    if (waiting_)
        curl_multi_wakeup(waiting_);
}

std::size_t TransferSession::run(const std::vector<TransferRequest>& requests, int parallel, const Done& done)
{
    if (requests.empty() || cancelled())
        return 0;
    // libcurl and the cookie jar at the first request, not with the session:
    // most runs of the program ask nothing.
    ensureCurlReady();
    if (cookies_ && !share_)
        share_ = std::make_unique<CookieShare>();

    // The multi interface keeps every transfer on this thread, so the
    // callbacks need no hand-over, and lets the places reuse the servers'
    // open connections.
    MultiHandle multi(curl_multi_init());
    if (!multi)
        throw std::runtime_error(kCurlStartFailure);
    // cancel() wakes this run's wait from another thread while the handle
    // lives, and only then.
    struct Wakeable {
        TransferSession& session;
        Wakeable(TransferSession& s, CURLM* m) : session(s)
        {
            std::lock_guard lock(session.wakeMutex_);
            session.waiting_ = m;
        }
        ~Wakeable()
        {
            std::lock_guard lock(session.wakeMutex_);
            session.waiting_ = nullptr;
        }
    } wakeable(*this, multi.get());

    const std::size_t places = std::min(requests.size(), static_cast<std::size_t>(std::max(1, parallel)));
    std::vector<std::unique_ptr<Slot>> pool;
    pool.reserve(places);
    // Detaches whatever is still running if a callback throws, before the
    // multi handle and the easy handles go.
    struct Detach {
        CURLM* multi;
        std::vector<std::unique_ptr<Slot>>& pool;
        ~Detach()
        {
            for (auto& s : pool)
                if (s->inMulti)
                    curl_multi_remove_handle(multi, s->easy.get());
        }
    } detach{multi.get(), pool};

    std::size_t next = 0;
    std::size_t running = 0;
    auto start = [&](Slot& s) {
        s.index = next++;
        s.request = &requests[s.index];
        s.outcome = {};
        s.bodyBytes = 0;
        s.tooLarge = false;
        s.chunkRefused = false;
        s.chunkWhy.clear();
        CURL* e = s.easy.get();
        // Set on every request: a handle keeps its options for the next one.
        setSafeOptions(e, s.request->limits);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, s.request->compressed ? "" : nullptr);
        curl_easy_setopt(e, CURLOPT_URL, s.request->address.c_str());
        if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
            throw std::runtime_error(kCurlStartFailure);
        s.inMulti = true;
        ++running;
    };
    auto detachFromMulti = [&](Slot& s) {
        curl_multi_remove_handle(multi.get(), s.easy.get());
        s.inMulti = false;
        --running;
    };

    for (std::size_t i = 0; i < places; ++i) {
        auto s = std::make_unique<Slot>();
        s->easy.reset(curl_easy_init());
        if (!s->easy)
            throw std::runtime_error(kCurlStartFailure);
        // What stays the same for every request the handle carries. (Not
        // curl_easy_reset between requests: it loses the cookie engine's
        // pending entry without freeing it.)
        CURL* e = s->easy.get();
        curl_easy_setopt(e, CURLOPT_PRIVATE, s.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, s.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, s.get());
        if (share_)
            share_->attach(e);
        pool.push_back(std::move(s));
        start(*pool.back());
    }

    while (running > 0) {
        if (cancelled()) {
            // Whatever the servers would still say is not waited for.
            for (auto& s : pool) {
                if (!s->inMulti)
                    continue;
                readAnswer(*s);
                detachFromMulti(*s);
                s->outcome.cancelled = true;
                s->outcome.reason = kCancelledReason;
                if (done)
                    done(s->index, s->outcome);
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
            Slot* s = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &s);
            const CURLcode code = msg->data.result;  // msg is invalid after the removal
            readAnswer(*s);
            detachFromMulti(*s);
            judge(*s, code);
            if (done)
                done(s->index, s->outcome);
            // The body's megabytes are not kept while the place carries the
            // next request.
            s->outcome.body = std::string();
            if (next < requests.size() && !cancelled())
                start(*s);
        }

        if (running > 0 && !cancelled()) {
            const CURLMcode pc = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
            if (pc != CURLM_OK)
                throw std::runtime_error(curlMultiFailureText(pc));
        }
    }
    return next;
}

}  // namespace tabulon
