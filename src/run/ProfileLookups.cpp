#include "run/ProfileLookups.h"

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
    int done = 0;
    auto responses = source->fetch(requests, [&](std::size_t index, const ProfileResponse&) {
        host_.setGauge(++done);
        if (caption)
            host_.setCaption(caption(index));
    });
    requested_ += requests.size();
    // In request order, so the log reads the same however the answers came.
    for (std::size_t i = 0; i < responses.size(); ++i) {
        if (responses[i].ok)
            continue;
        ++failed_;
        host_.log(failedLookupLogLine(requests[i], responses[i]));
    }
    return responses;
}

void ProfileLookups::reportFailures()
{
    if (failed_ > 0)
        host_.message(failedLookupsMessage(failed_, requested_));
}

}  // namespace tabulon
