#pragma once
// Profile popup pages of the race website: what the runs ask for, and the
// figures they take from a page.

#include <atomic>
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
    // status, a refused or unreadable body, or the request was never sent.
    // A page that lacks a figure is not a failure.
    bool ok = false;
    // A failure with not one byte of an answer: a time-out before anything
    // came, a refused connection, one closed or reset unanswered, a name
    // that did not resolve. An error status is an answer.
    bool noAnswer = false;
    // The lookups were cancelled before this request went out.
    bool notSent = false;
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
    // in the order they finish, so progress can follow; a request that is
    // never sent does not finish and is not reported.
    virtual std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t index, const ProfileResponse& response)>& completed) = 0;

    // From any thread, also from `completed`: the fetch under way returns at
    // once, its requests in flight failed and the rest not sent, and every
    // later fetch sends nothing.
    virtual void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

// What a request that was never sent gets.
ProfileResponse notSentResponse(const ProfileRequest& request);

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
// The site stopped answering and the run sent no more requests: `notSent`
// of its `total` never went out.
std::string silentSiteMessage(std::size_t notSent, std::size_t total);
// The progress log's line when the organiser cancelled the lookups.
std::string cancelledLookupsLogLine(std::size_t notLoaded, std::size_t total);
// The progress log's line for one failed request.
std::string failedLookupLogLine(const ProfileRequest& request, const ProfileResponse& response);

}  // namespace tabulon
