#pragma once
// The profile lookups of one run, however many phases it has: requests go
// through the host's profile source with the gauge and the caption following
// the finished rows; the user hears once per run that no site address is
// set, that the site stopped answering, or how many requests failed, and the
// progress log says why each failed request failed.

#include "run/RunHost.h"
#include "webstats/ProfileSource.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

class ProfileLookups {
public:
    // Requests in a row that end without a byte of an answer before the run
    // gives up on the site: a site that accepts and stays silent would
    // otherwise hold every request for its whole time-out.
    static constexpr std::size_t kSilenceLimit = 12;

    explicit ProfileLookups(RunHost& host) : host_(host) {}

    // Fetches the pages; `caption(i)` is the window caption shown when
    // request i has finished. Nothing (and no request) when no site address
    // is set: the caller leaves its cells as for a failed fetch. Once the
    // site has been silent kSilenceLimit times in a row, or the lookups were
    // cancelled, nothing more is sent in this run and every request left
    // fails.
    std::optional<std::vector<ProfileResponse>> fetch(const std::vector<ProfileRequest>& requests,
                                                      const std::function<std::string(std::size_t)>& caption);

    // One phase of lookups, one request per player of a table: the gauge
    // set to run from 0 to `gaugeMax`, then fetch(). Every run's lookups go
    // through here; `caption` may be null (the caption stays).
    std::optional<std::vector<ProfileResponse>> fetchPhase(const std::vector<ProfileRequest>& requests, int gaugeMax,
                                                           const std::function<std::string(std::size_t)>& caption);

    // After the last lookup of the run: the log line of a cancel, or one
    // message when requests were not sent for the site's silence, or when
    // requests failed.
    void reportFailures();

private:
    RunHost& host_;
    std::size_t requested_ = 0;
    std::size_t failed_ = 0;   // sent, and no page came of it
    std::size_t notSent_ = 0;  // never sent
    std::size_t silentInARow_ = 0;
    bool siteSilent_ = false;  // the run stopped asking the site
    bool cancelled_ = false;   // the organiser cancelled the lookups
    bool toldNoSite_ = false;
};

}  // namespace tabulon
