#pragma once
// Runs a competition twice over the same race files and profile pages: as it
// was (tabulon::reference) and as it is (the registry's run), and tells where
// the two part. What is compared is everything a user or a later step sees:
// the dump files as tabulon-cli --dump writes them, every message box, caption
// and call on the host, the player selection offered, the profile pages asked
// for, the state the exports read, how the run ended, and the workbook and
// forum code the current layouts make of either side's state.

#include "PageGenerator.h"

#include "run/RunInput.h"
#include "webstats/ProfileSource.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::testing {

// The registry names of the competitions both sides run.
const std::vector<std::string>& guardedCompetitions();

// The profile pages of a run: an answer per (game type, ID); a pair without
// one is not found.
class AnsweringProfileSource : public ProfileSource {
public:
    AnsweringProfileSource(const GenProfiles& answers, bool configured) : answers_(answers), configured_(configured) {}

    bool configured() const override { return configured_; }
    std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t, const ProfileResponse&)>& completed) override;

    std::vector<ProfileRequest> asked;

private:
    const GenProfiles& answers_;
    bool configured_;
};

// One run as both sides get it.
struct GuardRun {
    std::string competition;  // registry name
    RunInput input;
    GenProfiles profiles;
    enum class Site { Served, NoAddress, NoSource };
    Site site = Site::Served;
    // The organiser's choice in the player selection: unticked, then ticked.
    std::vector<std::string> untick;
    std::vector<std::string> tick;
};

// What one side said and left, part by part, each part a text of lines.
using RunOutcome = std::vector<std::pair<std::string, std::string>>;

RunOutcome runReference(const GuardRun& run);
RunOutcome runCurrent(const GuardRun& run);

// Empty when both are the same; otherwise each part that differs, with
// where it parts.
std::string outcomeDifference(const RunOutcome& reference, const RunOutcome& current);

}  // namespace tabulon::testing
