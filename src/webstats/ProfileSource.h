#pragma once
// Profile popup pages of the race website: what the runs ask for, and the
// figures they take from a page.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Game types of the profile pages.
inline constexpr const char* kGameNormal = "normal";
inline constexpr const char* kGameNoError = "noerror";
inline constexpr const char* kGameVoc5539 = "voc-5539";
inline constexpr const char* kGameVoc14878 = "voc-14878";

struct ProfileRequest {
    std::string id;        // the player's ID as the grid holds it
    std::string gameType;  // one of the game types above
};

struct ProfileResponse {
    // False when the request failed: no connection, a time-out, an error
    // status, a refused or unreadable body. A page that lacks a figure is not
    // a failure.
    bool ok = false;
    // The body decoded and line-normalised as a race page is.
    std::string pageText;
    std::string error;   // the address and why the request failed
    std::string reason;  // why, alone: time-out, refused, the status, the size cap
};

class ProfileSource {
public:
    virtual ~ProfileSource() = default;

    // False when no site address is set: then nothing can be fetched.
    virtual bool configured() const = 0;

    // Fetches every request and returns the responses in request order.
    // `completed` is called on the calling thread as each request finishes,
    // in the order they finish, so progress can follow.
    virtual std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t index, const ProfileResponse& response)>& completed) = 0;
};

// Base address + "/ajax/profile-popup/?user_id=" + ID + "&gametype=" + type,
// the ID and the type URL-encoded so a page text cannot change the request.
std::string profileAddress(std::string_view site, std::string_view id, std::string_view gameType);

// The mileage after "<th>Пробег:</th>": the text from 22 characters after the
// marker's start up to " т", with or without that space; empty when the
// marker or the " т" is missing.
std::string extractMileage(std::string_view pageText, bool keepSpace);

// The best speed after "<th>Лучшая скорость:</th>": from 31 characters after
// the marker's start up to " з"; empty when the marker is missing.
std::string extractBestSpeed(std::string_view pageText);

// The total of texts: group 1 of `max-width:400px;">(.*?) текст`; nothing
// when the page does not match.
std::optional<std::string> extractTextTotal(std::string_view pageText);

// Messages after the lookups of a run.
inline constexpr const char* kNoSiteMessage = "Адрес сайта не задан: данные профилей не загружены.";
std::string failedLookupsMessage(std::size_t failed, std::size_t total);
// The progress log's line for one failed request.
std::string failedLookupLogLine(const ProfileRequest& request, const ProfileResponse& response);

}  // namespace tabulon
