#pragma once
// One HTTP GET at a time with its body handed over chunk by chunk: the
// version check and the program download.

#include "net/TransferSession.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tabulon {

// What a transfer reports while it runs, on the thread that runs it.
struct TransferEvents {
    // The first bytes of the body have come; the size the server announced,
    // or -1 when it announced none.
    std::function<void(std::int64_t expected)> begin;
    // After every chunk: the body bytes received so far.
    std::function<void(std::int64_t received)> progress;
    // The transfer is over (only after `begin`), whether it succeeded or not.
    std::function<void()> end;
};

// Takes each chunk of the body; false stops the transfer, with the reason
// in `why`.
using BodySink = std::function<bool(std::string_view chunk, std::string& why)>;

// Runs on the calling thread. cancel() may be called from any thread and
// ends a running transfer at once; every later run fails unsent.
class HttpGet {
public:
    // True when the whole body reached `sink`; otherwise `error` says why
    // (without the address). Throws when libcurl cannot be loaded or fails
    // in itself.
    bool run(const std::string& address, const TransferLimits& limits, const BodySink& sink,
             const TransferEvents& events, std::string& error);

    void cancel() { session_.cancel(); }
    bool cancelled() const { return session_.cancelled(); }

    // The Content-Type of the last run's answer (after redirects), empty
    // when the server sent none. Only on the thread that runs.
    const std::string& contentType() const { return contentType_; }

private:
    TransferSession session_;
    std::string contentType_;
};

}  // namespace tabulon
