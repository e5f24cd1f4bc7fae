// tabulon-pagegen: writes a random race series to try the program on
// without saving real pages.

#include "PageGenerator.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tabulon::testing;

// Turns the command line into a plan for a random race series, has the generator build it, and
// writes the race files and, on request, the profile popups. The argument loop in main fills one
// OddSeries through small readers that give nothing for bad text, so nothing is generated or
// written until the whole command line has been accepted. Bad arguments print this help and end
// with code 2, a failure while generating or writing ends with 1, and success or a request for
// help with 0.
void usage()
{
    std::cerr <<
        R"(usage: tabulon-pagegen DIR --races N --players P --seed S [options]
Writes DIR/1.html … DIR/N.html, P entries per race (guests included), drawn
from one roster so the same players recur from race to race.
  --roster R          players in the roster (default P + P/3)
  --regular NICK      a player who enters every race, e.g. a host account (repeatable)
  --no-error LIST     races typed without errors, e.g. 4,5
  --guests SHARE      share of guest entries, 0 .. 1 (default 0.1)
  --records SHARE     share of personal records (default 0.1)
  --leavers SHARE     share of players who leave the race (default 0.03)
  --text MIN,MAX      race text length in characters (default 300,900)
  --upper             tag names in upper case
  --crlf              CR LF line ends
  --bom               start each page with a byte order mark
  --ext .EXT          file extension (default .html)
Oddities, for comparing two builds on the cases where they could part:
  --ties SHARE        share of finishers given another finisher's results
  --twins N           pairs of players with the same results in every race
  --fast SHARE        share of finishers with a four-digit speed
  --bad-numbers SHARE share of entries with a figure that is no number
  --no-rank SHARE     share of entries without a rank
  --missing LIST      race files left out, e.g. 3
  --empty LIST        races with no entry
  --cp1251 LIST       races written in Windows-1251
  --profiles DIR      writes DIR/GAMETYPE/ID.html, the profile popups of every
                      player (normal, noerror, voc-5539, voc-14878)
  --profiles-missing SHARE  share of players without popups (default 0.15)
  --profile-oddities SHARE  share of popup figures missing, zero, shared,
                      four digits or no number (default 0.2)
)";
}

// Accepts 0 to 1000000. The end pointer must reach the end of the text, so "12x" is refused, and
// empty text needs its own check because there the pointer is at the end from the start. A number
// too large for long comes back clamped to its limit and falls to the range check, which also
// keeps the cast to int from losing anything.
std::optional<int> wholeNumber(const std::string& text)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 1000000)
        return std::nullopt;
    return static_cast<int>(v);
}

// Works like wholeNumber, with the whole text having to be used up: "0.5x" stops at the x and
// gives nothing. Both 0 and 1 are allowed.
std::optional<double> share(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || v < 0.0 || v > 1.0)
        return std::nullopt;
    return v;
}

// "4,5" gives two parts. An empty part in the middle, as in "4,,5", is kept and then refused by
// wholeNumber, while a trailing comma adds no part and empty text gives none.
std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

// The popups that are pages, as the site would answer them; the others
// get no file.
void writeProfilePages(const std::filesystem::path& dir, const GenProfiles& profiles)
{
    for (const auto& [key, answer] : profiles) {
        if (answer.kind != GenProfileAnswer::Kind::Page)
            continue;
        // The key is the game type and then the ID, so each game type gets its own folder.
        const std::filesystem::path file = dir / key.first / (key.second + ".html");
        // Opening a stream doesn't create folders, so this has to come first; for a folder that
        // already exists it does nothing.
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps the line ends just as the page text has them.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << answer.page;
        // A file that couldn't be opened is caught here too, as its stream is already in a failed
        // state. The exception goes up to main, which reports it and returns 1.
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir;
    // Optional, so that an option left out can be told from a given 0.
    std::optional<int> races, players, seed, roster;
    OddSeries odd;
    // A reference into odd, so the settings made through it reach makeOddSeries without being
    // copied back.
    SeriesPlan& plan = odd.plan;
    std::string profilesDir;
    bool upper = false, crlf = false, bom = false;
    std::string extension = ".html";

    // Returns the exit code, so that callers can report and leave main in one statement.
    auto fail = [](const std::string& message) {
        std::cerr << "tabulon-pagegen: " << message << "\n";
        usage();
        return 2;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop index on to the value, so the loop doesn't meet it again as an argument
        // of its own. The reference to the option name stays valid, since the argument list
        // doesn't change.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // Options without a value have to be tested before the general "--" branch, which would
        // take the next argument as their value.
        if (a == "--upper") {
            upper = true;
        } else if (a == "--crlf") {
            crlf = true;
        } else if (a == "--bom") {
            bom = true;
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            // The value is fetched before the name is looked up, so an unknown option at the very
            // end is reported as needing a value and not as unknown.
            const auto v = value();
            if (!v)
                return fail(a + " needs a value");
            if (a == "--races" || a == "--players" || a == "--seed" || a == "--roster") {
                const auto n = wholeNumber(*v);
                if (!n)
                    return fail(a + ": not a whole number: " + *v);
                (a == "--races" ? races : a == "--players" ? players : a == "--seed" ? seed : roster) = n;
            } else if (a == "--guests" || a == "--records" || a == "--leavers") {
                const auto s = share(*v);
                if (!s)
                    return fail(a + ": not a share between 0 and 1: " + *v);
                (a == "--guests" ? plan.mix.guests : a == "--records" ? plan.mix.records : plan.mix.leavers) = *s;
            } else if (a == "--ties" || a == "--fast" || a == "--bad-numbers" || a == "--no-rank" ||
                       a == "--profiles-missing" || a == "--profile-oddities") {
                const auto s = share(*v);
                if (!s)
                    return fail(a + ": not a share between 0 and 1: " + *v);
                (a == "--ties"               ? odd.quirks.ties
                 : a == "--fast"             ? odd.quirks.fastSpeeds
                 : a == "--bad-numbers"      ? odd.quirks.badNumbers
                 : a == "--no-rank"          ? odd.quirks.noRank
                 : a == "--profiles-missing" ? odd.profilesNotFound
                                             : odd.profileOddities) = *s;
            } else if (a == "--twins") {
                const auto n = wholeNumber(*v);
                if (!n)
                    return fail(a + ": not a whole number: " + *v);
                odd.quirks.twins = *n;
            } else if (a == "--missing" || a == "--empty" || a == "--cp1251") {
                // Hides the outer count of the same name within this branch; here it is the list
                // that the option fills.
                std::vector<int>& races = a == "--missing" ? odd.missingRaces
                                          : a == "--empty" ? odd.emptyRaces
                                                           : odd.notUtf8Races;
                for (const std::string& part : splitCommas(*v)) {
                    const auto n = wholeNumber(part);
                    if (!n)
                        return fail(a + ": not a race number: " + part);
                    races.push_back(*n);
                }
            } else if (a == "--profiles") {
                profilesDir = *v;
            } else if (a == "--regular") {
                GenPlayer p;
                // The default ID "1" would otherwise stand for every regular; an empty one is
                // filled in by the generator.
                p.id.clear();
                p.nick = *v;
                // Spreads the regulars over ranks 5 to 8 in the order given; the fifth starts
                // again at 5.
                p.rankDigit = 5 + static_cast<int>(plan.regulars.size() % 4);
                plan.regulars.push_back(p);
            } else if (a == "--no-error") {
                for (const std::string& part : splitCommas(*v)) {
                    const auto n = wholeNumber(part);
                    if (!n)
                        return fail("--no-error: not a race number: " + part);
                    plan.noErrorRaces.push_back(*n);
                }
            } else if (a == "--text") {
                const auto parts = splitCommas(*v);
                // Anything but exactly two parts leaves both bounds empty, so the check below
                // refuses it along with bad numbers.
                const auto lo = parts.size() == 2 ? wholeNumber(parts[0]) : std::nullopt;
                const auto hi = parts.size() == 2 ? wholeNumber(parts[1]) : std::nullopt;
                // Equal bounds are accepted and fix the length, whereas "900,300" is refused.
                if (!lo || !hi || *lo < 1 || *hi < *lo)
                    return fail("--text: expected MIN,MAX: " + *v);
                plan.mix.minTextLength = *lo;
                plan.mix.maxTextLength = *hi;
            } else if (a == "--ext") {
                extension = *v;
            } else {
                return fail("unknown option " + a);
            }
        } else if (dir.empty()) {
            dir = a;
        } else {
            return fail("more than one folder given");
        }
    }
    if (dir.empty() || !races || !players || !seed)
        return fail("DIR, --races, --players and --seed are required");

    plan.races = *races;
    plan.playersPerRace = *players;
    // The division drops the remainder: 10 players per race give a roster of 13. A roster larger
    // than one race leaves players to change between races.
    plan.rosterSize = roster ? *roster : *players + *players / 3;

    try {
        odd.seed = static_cast<std::uint32_t>(*seed);
        odd.extension = extension;
        OddSeriesFiles files = makeOddSeries(odd);
        // These flags belong to the form of the page and not to the plan, so they are set on the
        // finished pages, and it has to happen before the files are written.
        for (GenPage& page : files.pages) {
            page.upperCaseTags = upper;
            page.crlf = crlf;
            page.bom = bom;
        }
        // The folder name is taken as UTF-8. The same series description goes in again because it
        // holds the file extension and the lists of races to leave out or write in Windows-1251.
        writeOddSeries(std::filesystem::u8path(dir), odd, files);
        if (!profilesDir.empty())
            writeProfilePages(std::filesystem::u8path(profilesDir), files.profiles);
    } catch (const std::exception& e) {
        std::cerr << "tabulon-pagegen: " << e.what() << "\n";
        return 1;
    }
    std::cout << "wrote " << *races << " races to " << dir << "\n";
    return 0;
}
