// Runs a competition twice over a series made from the input, as it was
// (tabulon::reference) and as it is, and stops on the first difference in
// the dump, the log, the messages or anything else the run says or leaves.
//
// The input's first bytes choose the competition, the series (races,
// players, seed, ties, four-digit speeds, figures that are no number, gaps,
// empty and Windows-1251 pages, guests, records), the profile pages (served,
// missing, silent, odd figures), the counts, the output settings and the
// player selection; the rest, cut at 0xFF bytes, is written over fields of
// chosen entries as it stands.

#include "Differential.h"

#include "run/PlayerSelection.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace tabulon;
using namespace tabulon::testing;

// Takes bytes from the front of the input; past its end every value is 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // lo .. hi inclusive.
    int between(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
    // 0 .. 1 in 1/255 steps, scaled by `top`.
    double share(double top) { return byte() / 255.0 * top; }
    bool flag() { return byte() & 1; }
    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | byte();
        return w;
    }
    // The rest of the input, cut at 0xFF.
    std::vector<std::string> pieces()
    {
        std::vector<std::string> out;
        std::string piece;
        for (; pos_ < size_; ++pos_) {
            if (data_[pos_] == 0xFF) {
                out.push_back(piece);
                piece.clear();
            } else {
                piece.push_back(static_cast<char>(data_[pos_]));
            }
        }
        out.push_back(piece);
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The counts of a competition over `races` races, parted at `cut` and
// `cut2`; a chosen count is given an odd text instead.
std::map<std::string, std::string> countsFor(const std::string& competition, int races, int cut, int cut2,
                                             int raceNumber)
{
    const int first = std::min(cut, races);
    const int second = std::min(cut2, races - first);
    const auto n = [](int v) { return std::to_string(v); };
    if (competition == "formula2")
        return {{"normal", n(first)}, {"no-error", n(races - first)}};
    if (competition == "league")
        return {{"no-error", n(first)}, {"normal", n(races - first)}};
    if (competition == "english")
        return {{"short", n(first)}, {"normal", n(second)}, {"mini", n(races - first - second)}};
    if (competition == "blitz")
        return {{"races", n(races)}, {"race-number", n(raceNumber)}};
    return {{"races", n(races)}};
}

const char* const kOddCounts[] = {"", "x", "12,3x", "-1", "101", "0", " 3", "3 ", "03", "99999999999"};
const char* const kSpeedLimits[] = {"350", "0", "", "x", "1000", "12,5", "400"};
const char* const kOptionKeys[] = {"1", "2", "3",  "4",      "5",      "6",        "7",
                                   "8", "9", "10", "delete", "normal", "no_error", "summ"};

void overwriteField(GenPlayer& p, int field, const std::string& text)
{
    switch (field % 9) {
    case 0: p.speed = text; break;
    case 1: p.time = text; break;
    case 2: p.errors = text; break;
    case 3: p.errorPct = text; break;
    case 4: p.position = text; break;
    case 5: p.nick = text; break;
    case 6: p.id = text; break;
    case 7: p.rankText = text; break;
    default: p.record = !p.record; break;
    }
}

// One folder for the series of every input, removed when the process ends.
class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device rd;
        do
            path_ = std::filesystem::temp_directory_path() / ("fuzz-competitions-" + std::to_string(rd()));
        while (!std::filesystem::create_directory(path_));
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    // Empty, for the next input.
    const std::filesystem::path& fresh()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
        return path_;
    }

private:
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const auto& names = guardedCompetitions();
    const std::string competition = names[in.byte() % names.size()];

    OddSeries series;
    const int races = in.between(1, 9);
    series.plan.races = races;
    series.plan.playersPerRace = in.between(1, 24);
    series.plan.rosterSize = series.plan.playersPerRace + in.between(0, 12);
    series.seed = in.word();
    series.plan.mix.guests = in.share(0.5);
    series.plan.mix.records = in.share(0.6);
    series.plan.mix.leavers = in.share(0.3);
    const int cut = in.between(0, races);
    const int cut2 = in.between(0, races);
    const std::uint8_t noErrorMask = in.byte();
    for (int race = 1; race <= races; ++race)
        if (noErrorMask >> (race % 8) & 1)
            series.plan.noErrorRaces.push_back(race);
    if (in.flag()) {
        GenPlayer host;
        host.id.clear();
        host.nick = competition == "league" ? kLeagueHost : kFormula2Host;
        host.rankDigit = in.between(0, 9);
        series.plan.regulars.push_back(host);
    }
    series.quirks.ties = in.share(0.6);
    series.quirks.twins = in.between(0, 4);
    series.quirks.fastSpeeds = in.share(0.6);
    series.quirks.badNumbers = in.share(0.4);
    series.quirks.noRank = in.share(0.3);
    const std::uint8_t missingMask = in.byte();
    const std::uint8_t oddPageMask = in.byte();
    for (int race = 1; race <= races; ++race) {
        // One bit in four: a gap now and then, not in every series.
        if ((missingMask >> ((race * 3) % 8) & 1) && (missingMask & 0x3) == 0)
            series.missingRaces.push_back(race);
        if (oddPageMask >> (race % 8) & 1 && (oddPageMask & 0x80))
            (race % 2 ? series.emptyRaces : series.notUtf8Races).push_back(race);
    }
    series.profileOddities = in.share(1.0);
    series.profilesNotFound = in.share(0.5);
    series.profilesSilent = in.share(1.0) * (in.flag() ? 1.0 : 0.0);

    GuardRun run;
    run.competition = competition;
    switch (in.byte() % 8) {
    case 0: run.site = GuardRun::Site::NoAddress; break;
    case 1: run.site = GuardRun::Site::NoSource; break;
    default: run.site = GuardRun::Site::Served; break;
    }
    const int countedRaces = std::max(0, races + in.between(-2, 2));
    run.input.counts = countsFor(competition, countedRaces, cut, cut2, in.between(0, 60));
    if (const std::uint8_t odd = in.byte(); odd < 24) {
        auto it = run.input.counts.begin();
        std::advance(it, odd % run.input.counts.size());
        it->second = kOddCounts[odd % std::size(kOddCounts)];
    }
    const std::uint16_t optionMask = static_cast<std::uint16_t>(in.byte() << 8 | in.byte());
    if (in.flag())
        for (std::size_t k = 0; k < std::size(kOptionKeys); ++k)
            run.input.options[kOptionKeys[k]] = optionMask >> k & 1;
    if (const std::uint8_t limit = in.byte(); limit < std::size(kSpeedLimits) * 2)
        run.input.speedLimit = kSpeedLimits[limit % std::size(kSpeedLimits)];
    const std::uint8_t untickMask = in.byte();
    const bool tickHost = in.flag();

    OddSeriesFiles files = makeOddSeries(series);
    // The rest of the input goes into the pages as it stands: race, entry,
    // field, then the text.
    for (const std::string& piece : in.pieces()) {
        if (piece.size() < 3 || files.pages.empty())
            continue;
        GenPage& page = files.pages[static_cast<unsigned char>(piece[0]) % files.pages.size()];
        if (page.players.empty())
            continue;
        GenPlayer& p = page.players[static_cast<unsigned char>(piece[1]) % page.players.size()];
        overwriteField(p, static_cast<unsigned char>(piece[2]), piece.substr(3));
    }

    static ScratchDir scratch;
    run.input.firstRaceFile = writeOddSeries(scratch.fresh(), series, files);
    run.input.site = run.site == GuardRun::Site::NoAddress ? "" : "http://127.0.0.1:9";
    run.profiles = files.profiles;
    for (std::size_t i = 0; i < files.nicks.size(); ++i)
        if (untickMask >> (i % 8) & 1)
            run.untick.push_back(files.nicks[i]);
    if (tickHost) {
        run.tick.push_back(kFormula2Host);
        run.tick.push_back(kLeagueHost);
    }

    const RunOutcome reference = runReference(run);
    const RunOutcome current = runCurrent(run);
    if (const std::string difference = outcomeDifference(reference, current); !difference.empty()) {
        std::fprintf(stderr, "fuzz_competitions: %s differs from the reference run\n%s", competition.c_str(),
                     difference.c_str());
        std::abort();
    }
    return 0;
}
