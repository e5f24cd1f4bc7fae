/*
 * Sends batches of requests to the host's profile source, tallies how each one ended and words the
 * closing report from the totals. fetchPhase prepares the gauge and hands over to fetch; the
 * tallies and stop flags outlive a batch, so a stop in one phase also holds for later ones.
 * reportFailures reads them and belongs after the last batch.
 */
#include "run/ProfileLookups.h"

#include <algorithm>

namespace tabulon {

std::optional<std::vector<ProfileResponse>>
ProfileLookups::fetch(const std::vector<ProfileRequest>& requests,
                      const std::function<std::string(std::size_t)>& caption)
{
    if (requests.empty())
        return std::vector<ProfileResponse>();
    ProfileSource* source = host_.profiles();
    if (!source || !source->configured()) {
        if (!toldNoSite_)
            host_.message(kNoSiteMessage);
        toldNoSite_ = true;
        return std::nullopt;
    }
    std::vector<ProfileResponse> responses;
    if (siteSilent_ || source->cancelled()) {
        for (const ProfileRequest& request : requests)
            responses.push_back(notSentResponse(request));
    } else {
        // Counts finished requests, since answers may come in another order than their indexes.
        int done = 0;
        responses = source->fetch(requests, [&](std::size_t index, const ProfileResponse& response) {
            host_.setGauge(++done);
            if (caption)
                host_.setCaption(caption(index));
            // In the order the answers come: silence is a matter of time.
            if (siteSilent_ || source->cancelled())
                return;
            // Eleven silent requests, one answer and eleven more silent ones do not stop the run;
            // twelve in a row do.
            silentInARow_ = response.noAnswer ? silentInARow_ + 1 : 0;
            if (silentInARow_ >= kSilenceLimit) {
                siteSilent_ = true;
                source->cancel();
            }
        });
    }
    // Silence also ends in cancel(), so siteSilent_ is tested first to keep it from passing for
    // the organiser's cancel.
    if (!siteSilent_ && source->cancelled())
        cancelled_ = true;
    // Requests never sent count too, so the report's total covers skipped batches.
    requested_ += requests.size();
    // In request order, so the log reads the same however the answers came.
    for (std::size_t i = 0; i < responses.size(); ++i) {
        if (responses[i].ok)
            continue;
        if (responses[i].notSent) {
            ++notSent_;
            continue;
        }
        ++failed_;
        host_.log(failedLookupLogLine(requests[i], responses[i]));
    }
    return responses;
}

std::optional<std::vector<ProfileResponse>>
ProfileLookups::fetchPhase(const std::vector<ProfileRequest>& requests, int gaugeMax,
                           const std::function<std::string(std::size_t)>& caption)
{
    host_.showGauge(std::max(gaugeMax, 0));
    host_.setGauge(0);
    return fetch(requests, caption);
}

void ProfileLookups::reportFailures()
{
    // The organiser asked for it and needs no message box about it.
    if (cancelled_)
        host_.log(cancelledLookupsLogLine(failed_ + notSent_, requested_));
    else if (siteSilent_ && notSent_ > 0)
        host_.message(silentSiteMessage(notSent_, requested_));
    else if (failed_ > 0)
        host_.message(failedLookupsMessage(failed_, requested_));
}

}  // namespace tabulon
