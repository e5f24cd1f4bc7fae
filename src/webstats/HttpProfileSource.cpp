#include "webstats/HttpProfileSource.h"

#include "reading/PageText.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tabulon {

namespace {

ProfileResponse failed(const std::string& address, const TransferOutcome& outcome, std::string reason)
{
    ProfileResponse r;
    r.noAnswer = outcome.received == 0;
    r.error = "Не удалось загрузить " + address + ": " + reason;
    r.reason = std::move(reason);
    return r;
}

ProfileResponse response(const std::string& address, TransferOutcome& outcome)
{
    if (!outcome.ok)
        return failed(address, outcome, outcome.reason);
    // libcurl takes a connection closed inside the headers for the end of
    // an answer without a body.
    if (!outcome.headersEnded)
        return failed(address, outcome, kCutHeadersReason);
    std::optional<std::string> text = takePageText(std::exchange(outcome.body, std::string()));
    if (!text)
        return failed(address, outcome, kNotUtf8Reason);
    ProfileResponse r;
    r.ok = true;
    r.pageText = std::move(*text);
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

    std::vector<TransferRequest> transfers(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        transfers[i].address = profileAddress(site_, requests[i].id, requests[i].gameType);
        transfers[i].limits = limits_;
        transfers[i].compressed = true;
    }
    // Cookies the site sets stay in the session for every later fetch.
    const std::size_t sent = session_.run(transfers, parallel_, [&](std::size_t index, TransferOutcome& outcome) {
        responses[index] = response(transfers[index].address, outcome);
        if (completed)
            completed(index, responses[index]);
    });
    for (std::size_t i = sent; i < requests.size(); ++i)
        responses[i] = notSentResponse(requests[i]);
    return responses;
}

void HttpProfileSource::cancel()
{
    ProfileSource::cancel();
    session_.cancel();
}

}  // namespace tabulon
