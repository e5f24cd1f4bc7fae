#pragma once
// The profile lookups of one run, however many phases it has: requests go
// through the host's profile source with the gauge and the caption following
// the finished rows; the user hears once per run that no site address is
// set, or once how many requests failed, and the progress log says why each
// failed request failed.

#include "run/RunHost.h"
#include "webstats/ProfileSource.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

class ProfileLookups {
public:
    explicit ProfileLookups(RunHost& host) : host_(host) {}

    // Fetches the pages; `caption(i)` is the window caption shown when
    // request i has finished. Nothing (and no request) when no site address
    // is set: the caller leaves its cells as for a failed fetch.
    std::optional<std::vector<ProfileResponse>> fetch(const std::vector<ProfileRequest>& requests,
                                                      const std::function<std::string(std::size_t)>& caption);

    // After the last lookup of the run: one message when requests failed.
    void reportFailures();

    std::size_t requested() const { return requested_; }
    std::size_t failed() const { return failed_; }

private:
    RunHost& host_;
    std::size_t requested_ = 0;
    std::size_t failed_ = 0;
    bool toldNoSite_ = false;
};

}  // namespace tabulon
