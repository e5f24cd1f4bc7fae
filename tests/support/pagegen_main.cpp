// tabulon-pagegen: writes a random race series to try the program on
// without saving real pages.

#include "PageGenerator.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tabulon::testing;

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
)";
}

std::optional<int> wholeNumber(const std::string& text)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 1000000)
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> share(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || v < 0.0 || v > 1.0)
        return std::nullopt;
    return v;
}

std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir;
    std::optional<int> races, players, seed, roster;
    SeriesPlan plan;
    bool upper = false, crlf = false, bom = false;
    std::string extension = ".html";

    auto fail = [](const std::string& message) {
        std::cerr << "tabulon-pagegen: " << message << "\n";
        usage();
        return 2;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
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
            } else if (a == "--regular") {
                GenPlayer p;
                p.id.clear();
                p.nick = *v;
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
                const auto lo = parts.size() == 2 ? wholeNumber(parts[0]) : std::nullopt;
                const auto hi = parts.size() == 2 ? wholeNumber(parts[1]) : std::nullopt;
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
    plan.rosterSize = roster ? *roster : *players + *players / 3;

    try {
        std::vector<GenPage> pages = randomSeries(static_cast<std::uint32_t>(*seed), plan);
        for (GenPage& page : pages) {
            page.upperCaseTags = upper;
            page.crlf = crlf;
            page.bom = bom;
        }
        writeSeries(std::filesystem::u8path(dir), pages, extension);
    } catch (const std::exception& e) {
        std::cerr << "tabulon-pagegen: " << e.what() << "\n";
        return 1;
    }
    std::cout << "wrote " << *races << " races to " << dir << "\n";
    return 0;
}
