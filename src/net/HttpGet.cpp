/*
 * Runs a single GET as a one-request TransferSession, passing body chunks to the sink and copying
 * the outcome out at the end; a session already cancelled calls nothing back, so the preset error
 * stands.
 */
#include "net/HttpGet.h"

namespace tabulon {

bool HttpGet::run(const std::string& address, const TransferLimits& limits, const BodySink& sink,
                  const TransferEvents& events, std::string& error)
{
    error.clear();
    contentType_.clear();
    std::int64_t received = 0;
    TransferRequest request;
    request.address = address;
    request.limits = limits;
    request.begin = events.begin;
    request.chunk = [&](std::string_view chunk, std::string& why) {
        // A refused chunk is not counted or reported as progress; false ends the transfer with
        // `why` as its reason.
        if (sink && !sink(chunk, why))
            return false;
        received += static_cast<std::int64_t>(chunk.size());
        if (events.progress)
            events.progress(received);
        return true;
    };
    bool ok = false;
    error = kCancelledReason;  // unless the request goes out
    session_.run({request}, 1, [&](std::size_t, TransferOutcome& outcome) {
        contentType_ = outcome.contentType;
        ok = outcome.ok;
        error = outcome.reason;
        if (outcome.begun && events.end)
            events.end();
    });
    return ok;
}

}  // namespace tabulon
