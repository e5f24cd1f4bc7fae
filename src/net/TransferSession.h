#pragma once
// The program's one transfer loop: a list of HTTP GETs run over one libcurl
// multi handle on the calling thread, with a bound on how many are in flight,
// limits of their own per request, a cookie jar kept between runs when asked
// for, and a cancel from any thread that ends whatever is in flight at once.
// The profile fetch, the version check and the program download all run here.

#include "net/Curl.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Why a request in flight when its session was cancelled failed, and why a
// request of a cancelled session is never sent.
inline constexpr const char* kCancelledReason = "запрос прерван";

// The refusal of a body over `cap` bytes: "ответ больше 5 МБ", in bytes when
// the cap is no whole number of megabytes.
std::string bodyTooLargeText(std::size_t cap);

struct TransferRequest {
    std::string address;
    TransferLimits limits;
    // Asks for the answer compressed in any way libcurl can undo.
    bool compressed = false;
    // The first bytes of the body have come; the size the server announced,
    // or -1 when it announced none.
    std::function<void(std::int64_t expected)> begin;
    // Takes each chunk of the body once it has passed the size check; false
    // ends the transfer with the reason in `why`. Without it the body is
    // kept in the outcome.
    std::function<bool(std::string_view chunk, std::string& why)> chunk;
};

struct TransferOutcome {
    // The whole body came, with a status below 400.
    bool ok = false;
    // The session was cancelled while the request was in flight.
    bool cancelled = false;
    // `begin` was called.
    bool begun = false;
    // The answer's last block of headers came whole: libcurl takes a
    // connection closed inside the headers for an answer without a body.
    bool headersEnded = false;
    // Bytes of headers and body, whatever became of them: 0 means the server
    // never said a thing.
    std::size_t received = 0;
    long status = 0;
    // The answer's Content-Type (after redirects), empty when none.
    std::string contentType;
    // The body, when the request had no `chunk`.
    std::string body;
    // Why it failed, in the words of the program's messages; empty when ok.
    std::string reason;
};

class TransferSession {
public:
    // With `cookies`, what the servers set is sent back on every later
    // request of this session.
    explicit TransferSession(bool cookies = false);
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    using Done = std::function<void(std::size_t index, TransferOutcome& outcome)>;

    // Runs `requests` in their order, at most `parallel` at a time, on the
    // calling thread. `done` is called here as each one ends, in the order
    // they end, before its place takes the next request, so a cancel from
    // `done` sends nothing more. Returns how many were sent: the others never
    // went out. libcurl is loaded at the first run; a library that cannot be
    // loaded or fails in itself throws std::runtime_error with the reason.
    std::size_t run(const std::vector<TransferRequest>& requests, int parallel, const Done& done);

    // From any thread, also from the callbacks: the run under way fails what
    // is in flight and returns at once, and no later run sends anything.
    void cancel();
    bool cancelled() const { return cancelled_; }

private:
    bool cookies_;
    std::unique_ptr<CookieShare> share_;
    std::atomic<bool> cancelled_{false};
    std::mutex wakeMutex_;
    CURLM* waiting_ = nullptr;  // the multi handle of the run under way
};

}  // namespace tabulon
