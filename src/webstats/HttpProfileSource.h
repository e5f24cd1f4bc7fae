#pragma once
// Profile pages fetched from the race website over HTTP(S).

#include "net/TransferSession.h"
#include "webstats/ProfileSource.h"

#include <cstddef>
#include <string>

namespace tabulon {

// Why an answer that came whole as far as libcurl knows is still refused.
inline constexpr const char* kCutHeadersReason = "ответ оборван: заголовки получены не полностью";
inline constexpr const char* kNotUtf8Reason = "ответ не в кодировке UTF-8";
// Why a request in flight when the lookups were cancelled failed.
inline constexpr const char* kAbandonedReason = kCancelledReason;

class HttpProfileSource : public ProfileSource {
public:
    // How long a request may take and how much it may bring back. A
    // profile popup is a few kilobytes; anything near the cap is not one.
    using Limits = TransferLimits;

    // `site` is the base address as the settings hold it (empty: not
    // configured); at most `parallel` requests are in flight at once.
    explicit HttpProfileSource(std::string site, int parallel = 6, Limits limits = {});
    ~HttpProfileSource() override;
    HttpProfileSource(const HttpProfileSource&) = delete;
    HttpProfileSource& operator=(const HttpProfileSource&) = delete;

    bool configured() const override;

    // Cookies the site sets stay for every later request of this object, so
    // a session the site opens on the first page lasts the whole run.
    std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t index, const ProfileResponse& response)>& completed) override;

    // Also wakes a fetch that is waiting on the site.
    void cancel() override;

    const std::string& site() const { return site_; }
    int parallel() const { return parallel_; }
    const Limits& limits() const { return limits_; }

private:
    std::string site_;
    int parallel_;
    Limits limits_;
    TransferSession session_{true};
};

}  // namespace tabulon
