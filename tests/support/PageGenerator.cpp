/*
 * Builds synthetic race pages, profile popups and whole series from a seed, along with the records
 * and answers that tests can check against. The data stays in GenPage and GenPlayer values: the
 * random functions fill them, addQuirks distorts them, and renderRacePage and expectedRecords each
 * derive their output from them, so both share one source. makeOddSeries plans a series in memory
 * and writeOddSeries puts it on disk. The numbers come from seeded engines, so a result depends on
 * the order and count of draws; an added or moved draw changes what a seed gives.
 */
#include "PageGenerator.h"
#include "TextCodes.h"

#include "common/Cp1251.h"
#include "common/Utf8.h"
#include "webstats/ProfileSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace tabulon::testing {

namespace {

// The standard distributions differ between standard libraries; the
// committed example pages must come out the same everywhere, so the draws
// are made from the engine's raw output.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}

    // lo .. hi inclusive.
    int between(int lo, int hi)
    {
        // The number of possible values, 6 for between(1, 6); the remainder 0 .. 5 is then added
        // to lo. Needs lo <= hi: with hi = lo - 1 the span is 0 and the remainder undefined.
        const auto span = static_cast<std::uint32_t>(hi - lo) + 1u;
        return lo + static_cast<int>(engine_() % span);
    }
    // The engine yields 32-bit values, so dividing by 2^32 gives 0 <= x < 1: chance(0) never holds
    // and chance(1) always does.
    double unit() { return engine_() / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

    // Swaps each slot from the last down to the second with a random one at or below it, which
    // takes size - 1 draws; an empty or single-item list takes none.
    template <typename T>
    void shuffle(std::vector<T>& items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[static_cast<std::size_t>(between(0, static_cast<int>(i) - 1))]);
    }

private:
    std::mt19937 engine_;
};

const std::vector<std::string> kLatinWords = {"speedy", "Shadow", "max",   "Zebra", "Tiger", "fox",    "Racer",
                                              "Ninja",  "Pixel",  "Storm", "Blaze", "kitty", "Rocket", "Comet",
                                              "Turbo",  "echo",   "Lynx",  "Delta", "Orbit", "Vortex"};
const std::vector<std::string> kCyrillicWords = {"волк",     "Барсик", "скорость", "Ветер",  "Кот",   "Молния",
                                                 "Ёжик",     "Гонщик", "Пчела",    "Сова",   "Вася",  "Лиса",
                                                 "Тигрёнок", "Буран",  "Стриж",    "Ракета", "Клава", "Пилот"};

// These strings go into the page without escaping, so an ampersand has to be written here as an
// HTML entity.
const std::vector<std::pair<std::string, std::string>> kTexts = {
    {"Александр Пушкин", "Капитанская дочка"},
    {"Антон Чехов", "Дама с собачкой"},
    {"Фёдор Достоевский", "Преступление и наказание"},
    {"Илья Ильф &amp; Евгений Петров", "Двенадцать стульев"},
    {"Александр Грин", "Алые паруса"},
    {"Иван Тургенев", "Отцы и дети"},
    {"Михаил Булгаков", "Мастер и Маргарита"},
    {"Лев Толстой", "Война и мир"},
    {"Jane Austen", "Pride and Prejudice"},
    {"Jack London", "White Fang"},
};

// Typical speeds of each rank, characters per minute.
constexpr int kRankSpeed[10][2] = {{60, 120},  {60, 150},  {100, 200}, {150, 260}, {200, 320},
                                   {300, 420}, {400, 520}, {500, 620}, {600, 760}, {750, 1100}};

// Both words are drawn before the form is chosen, even if the form uses only one. A nick therefore
// takes three draws, or four when it ends in a number.
std::string nickOf(Rng& rng)
{
    const std::string& latin = rng.pick(kLatinWords);
    const std::string& cyrillic = rng.pick(kCyrillicWords);
    switch (rng.between(0, 5)) {
    case 0: return latin;
    case 1: return latin + std::to_string(rng.between(1, 99));
    case 2: return latin + "_" + cyrillic;
    case 3: return cyrillic + "_" + std::to_string(rng.between(1, 9));
    case 4: return cyrillic + std::to_string(rng.between(10, 99));
    default: return cyrillic + "_" + latin + "_" + std::to_string(rng.between(0, 9));
    }
}

// Whole minutes and seconds, "MM:SS".
std::string clock(int seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// A share with up to two decimals and a decimal comma, trailing zeros
// dropped: "0", "2,5", "1,19".
std::string percentText(double pct)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", pct);
    std::string s(buf);
    // Two decimals always leave a point in the text, so the loop stops there at the latest and
    // spares the zeros of a whole number: "100.00" becomes "100." and then "100".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// The noun after the error count agrees with the number, as on the site.
const char* errorsWord(const std::string& count)
{
    const long n = std::strtol(count.c_str(), nullptr, 10);
    const long lastTwo = n % 100;
    const long last = n % 10;
    // 11 to 14 must be tested before the last digit: 12 ends in 2 but takes the form for many,
    // while 22 takes the form for a few.
    if (lastTwo >= 11 && lastTwo <= 14)
        return "ошибок";
    if (last == 1)
        return "ошибка";
    if (last >= 2 && last <= 4)
        return "ошибки";
    return "ошибок";
}

std::string rankTitle(int digit)
{
    return rankName(static_cast<char32_t>(U'0' + digit));
}

// Appends one player's block, with lane counted from 1. The texts are inserted without escaping,
// so figures damaged by addQuirks reach the page unchanged.
void renderPlayer(std::string& out, const GenPlayer& p, int lane)
{
    const std::string ln = std::to_string(lane);
    out += "<div class=\"player lane" + ln + "\" id=\"pl" + ln + "\">\n";
    out += "<div class=\"info\"><table class=\"result\"><tbody><tr><td class=\"place\">";
    if (p.position.empty())
        out += "<span class=\"dnf\">сход</span>";
    else
        out += "<ins class=\"place\">" + p.position + " место</ins>";
    out += "</td><td class=\"rec\"><span data-show=\"res.newrecord !== undefined\" class=\"";
    out += p.record ? "" : "hidden";
    out += "\">рекорд!</span></td><td class=\"stats\"><div class=\"stats\">";
    out += "<div><span class=\"bitmore\"><span class=\"bitmore\">" + p.time + "</span></span></div>";
    out += "<div><span class=\"bitmore\"><span class=\"bitmore\">" + p.speed + "</span></span> зн/мин</div>";
    out += "<div><span class=\"bitmore\"><span class=\"bitmore\">" + p.errors + "</span></span> ";
    out += errorsWord(p.errors);
    out += " (<span class=\"bitmore\"><span class=\"bitmore\">" + p.errorPct + "</span></span>%)</div></div></td>\n";
    out += "<td class=\"name\">";
    if (p.guest) {
        out += "<div class=\"name\">Гость</div>";
    } else {
        const std::string rank = p.rankText ? *p.rankText : std::to_string(p.rankDigit);
        const std::string title = p.rankText ? std::string() : rankTitle(p.rankDigit);
        out += "<div class=\"rang" + rank + "\" title=\"" + title + "\"></div>";
        out += "<div class=\"nick\"><a class=\"profile\" href=\"/profile/" + p.id +
               "/\" onmouseover=\"showProfilePopup(" + p.id + ", this);\" onmouseout=\"hideProfilePopup(" + p.id +
               ");\">" + p.nick + "</a></div>";
    }
    out += "</td></tr></tbody></table></div>\n";
    // Car pictures follow the lane so a page renders the same every time.
    out += "<div class=\"car\"><img src=\"/img/cars/car" + std::to_string(1 + (lane * 7) % 40) + ".gif\"></div></div>";
}

// Tag names in upper case; attributes, texts and the doctype stay.
std::string upperCaseTagNames(const std::string& html)
{
    std::string out = html;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '<')
            continue;
        // After '<' and an optional '/', only letters and digits are changed. The doctype has '!'
        // there, so the loop ends at once, and a space or '>' ends it before the attributes.
        std::size_t j = i + 1;
        if (j < out.size() && out[j] == '/')
            ++j;
        while (j < out.size() && std::isalnum(static_cast<unsigned char>(out[j]))) {
            out[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[j])));
            ++j;
        }
    }
    return out;
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Finishers get places by speed, fastest first; a tie keeps page order.
void assignPlaces(std::vector<GenPlayer>& entries, const std::vector<double>& speeds)
{
    // Only indexes are sorted, so the players stay in page order while their numbers change:
    // speeds 300, 450, 450 become places 3, 1, 2. speeds runs parallel to entries.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].position.empty())
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return speeds[a] > speeds[b]; });
    for (std::size_t k = 0; k < order.size(); ++k)
        entries[order[k]].position = std::to_string(k + 1);
}

// Makes one race from registered entrants plus guests. entries is the function's own copy, which
// it extends, shuffles and moves into the page; the results overwrite whatever figures the
// entrants brought.
GenPage makeRace(Rng& rng, std::vector<GenPlayer> entries, int guests, const RaceMix& mix)
{
    for (int g = 0; g < guests; ++g) {
        GenPlayer guest;
        guest.guest = true;
        guest.id.clear();
        guest.nick = "Гость";
        guest.rankDigit = rng.between(1, 5);
        entries.push_back(guest);
    }
    rng.shuffle(entries);

    GenPage page;
    page.raceNumber = std::to_string(rng.between(100000, 9999999));
    page.textLength = rng.between(mix.minTextLength, mix.maxTextLength);
    if (rng.chance(mix.authorLine))
        page.author = rng.pick(kTexts);

    std::vector<double> speeds(entries.size(), 0.0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        GenPlayer& p = entries[i];
        const int rank = std::clamp(p.rankDigit, 0, 9);
        const bool left = rng.chance(mix.leavers);
        // The rank sets the speed range and the factor widens it a little: rank 3 has 150 .. 260,
        // which gives about 135 .. 281 before the clamp.
        double speed = rng.range(kRankSpeed[rank][0], kRankSpeed[rank][1]) * rng.range(0.9, 1.08);
        speed = std::clamp(std::round(speed * 10.0) / 10.0, 60.0, 1100.0);
        const double seconds = std::max(1.0, page.textLength * 60.0 / speed);
        // Up to 3.5 % of the text: 0 to 14 errors at 400 characters. A no-error race skips the
        // draw, so later draws differ from those of a normal race with the same seed.
        int errors = mix.noErrors ? 0 : static_cast<int>(std::round(page.textLength * rng.range(0.0, 3.5) / 100.0));
        if (left) {
            // Whoever leaves has typed part of the text and gets no speed.
            p.position.clear();
            p.speed = "0";
            p.time = clock(static_cast<int>(seconds * rng.range(0.1, 0.6)));
            speeds[i] = 0.0;
        } else {
            p.position = "1";  // numbered below
            char buf[32];
            // Some speeds are shown whole, but places go by the tenths kept in speeds: 300.4 and
            // 300.2 can both read "300" and still get different places.
            if (rng.chance(0.6))
                std::snprintf(buf, sizeof buf, "%.1f", speed);
            else
                std::snprintf(buf, sizeof buf, "%.0f", speed);
            p.speed = buf;
            p.time = clock(static_cast<int>(std::lround(seconds)));
            speeds[i] = speed;
        }
        p.errors = std::to_string(errors);
        // textLength must be above 0. 5 errors in 420 characters come out as "1,19".
        p.errorPct = percentText(errors * 100.0 / page.textLength);
        p.record = !p.guest && !left && rng.chance(mix.records);
    }
    assignPlaces(entries, speeds);
    page.players = std::move(entries);
    return page;
}

// A share outside 0 .. 1 is clamped, and halves round up: 10 entries at 0.25 give 3 guests.
int guestCount(std::size_t entries, double share)
{
    return static_cast<int>(std::lround(static_cast<double>(entries) * std::clamp(share, 0.0, 1.0)));
}

// A fresh player with a unique ID and nick; `taken` keeps the nicks and IDs
// already used.
GenPlayer freshPlayer(Rng& rng, std::set<std::string>& taken)
{
    // One set holds both kinds, kept apart by the prefixes "n:" and "i:". The word lists yield
    // under 8000 different nicks and the loop repeats until it finds a free one, so a roster must
    // stay well below that.
    GenPlayer p;
    do
        p.nick = nickOf(rng);
    while (!taken.insert("n:" + p.nick).second);
    do
        p.id = std::to_string(rng.between(1000, 1999999));
    while (!taken.insert("i:" + p.id).second);
    p.rankDigit = rng.between(1, 9);
    return p;
}

}  // namespace

std::string renderRacePage(const GenPage& page)
{
    std::string out;
    out.reserve(2048 + page.players.size() * 1300);
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<title>Заезд #" + page.raceNumber + " — результаты</title>\n";
    out += "<link rel=\"stylesheet\" href=\"/css/race.css\">\n<script src=\"/js/race.js\"></script>\n</head>\n<body>\n";
    out += "<div id=\"head\"><div class=\"logo\"><div class=\"pic\"><img src=\"/img/logo.gif\"></div></div></div>"
           "<div class=\"menu\"><a href=\"/gamelist/\">Заезды</a> | <a href=\"/vocs/\">Словари</a> | "
           "<a href=\"/forum/\">Форум</a></div>\n";
    out += "<div id=\"content\">\n";
    out += "<div class=\"game-info\"><div class=\"gametype\">Результаты заезда</div>";
    if (page.author) {
        out += "<div class=\"textinfo\"><div class=\"author\">" + page.author->first +
               "</div><div class=\"title\"><a href=\"/vocs/" + std::to_string(100 + page.textLength % 9000) +
               "/?from-partner=rallytype\">" + page.author->second + "</a></div></div>";
    }
    out += "<div class=\"textlen\">" + std::to_string(page.textLength) + " знаков</div></div>\n";
    out += "<div id=\"players\" class=\"players\">";
    for (std::size_t i = 0; i < page.players.size(); ++i) {
        out += '\n';
        renderPlayer(out, page.players[i], static_cast<int>(i) + 1);
    }
    if (page.searchImageEnd)
        out += "\n<div class=\"quimby\"><div class=\"quimby_search\"><img src=\"/img/search.png\" "
               "class=\"quimby_search_image\"></div></div>";
    out += "</div>\n";
    out += "<div class=\"chat\"><div class=\"chat-title\">Чат заезда</div></div>\n</div>\n";
    out += "<div id=\"footer\"><div class=\"copy\">© 2008–2024</div></div>\n</body>\n</html>\n";

    if (page.upperCaseTags)
        out = upperCaseTagNames(out);
    if (page.crlf)
        out = withCrLf(out);
    // Inserted last, because the byte order mark must be the first bytes of the output.
    if (page.bom)
        out.insert(0, "\xEF\xBB\xBF");
    return out;
}

// The records a parser should get from the rendered page. They are built from the GenPage and not
// from the HTML, in page order and without guests.
std::vector<PlayerRecord> expectedRecords(const GenPage& page)
{
    std::vector<PlayerRecord> records;
    for (const GenPlayer& p : page.players) {
        if (p.guest)
            continue;
        PlayerRecord r;
        r.record = p.record ? kRecordYes : kRecordNo;
        r.position = p.position.empty() ? std::string() : p.position + " ";
        r.time = p.time;
        // Cuts at a point only: "312.4" becomes "312", while "12,3x" stays whole. Without a point
        // find() returns npos and substr() keeps everything.
        r.speed = p.speed.substr(0, p.speed.find('.'));
        r.errors = p.errors;
        r.errorPct = p.errorPct;
        if (p.rankText) {
            // Only the first character of rankText counts, taken as a code point rather than a
            // byte; an empty text gives an empty rank.
            const std::u32string rank = toU32(*p.rankText);
            r.rank = rank.empty() ? std::string() : rankName(rank.front());
        } else {
            r.rank = rankTitle(p.rankDigit);
        }
        r.id = p.id;
        r.nick = p.nick;
        records.push_back(std::move(r));
    }
    return records;
}

// Players are drawn one after another, so with the same seed a longer roster begins with the
// players of a shorter one.
std::vector<GenPlayer> randomRoster(std::uint32_t seed, int count)
{
    Rng rng(seed);
    std::set<std::string> taken;
    std::vector<GenPlayer> roster;
    for (int i = 0; i < count; ++i)
        roster.push_back(freshPlayer(rng, taken));
    return roster;
}

// Guests come on top of the entrants: 10 entrants at a share of 0.2 make a page of 12. The
// caller's list is copied and stays as it was.
GenPage randomRace(std::uint32_t seed, const std::vector<GenPlayer>& entrants, const RaceMix& mix)
{
    Rng rng(seed);
    return makeRace(rng, entrants, guestCount(entrants.size(), mix.guests), mix);
}

// Here players is the whole page, guests included: 10 at a share of 0.2 are 2 guests and 8
// registered players. A negative count is taken as 0.
GenPage randomPage(std::uint32_t seed, int players, const RaceMix& mix)
{
    players = std::max(0, players);
    const int guests = guestCount(static_cast<std::size_t>(players), mix.guests);
    Rng rng(seed);
    // The roster gets a seed of its own so the race draws do not depend on
    // how many tries the unique nicks took.
    std::vector<GenPlayer> roster = randomRoster(seed ^ 0x9E3779B9u, players - guests);
    return makeRace(rng, std::move(roster), guests, mix);
}

std::vector<GenPage> randomSeries(std::uint32_t seed, const SeriesPlan& plan)
{
    Rng rng(seed);
    std::set<std::string> taken;
    std::vector<GenPlayer> regulars = plan.regulars;
    // The nicks and IDs given by the caller are all reserved before the next loop draws anything,
    // so a drawn ID cannot equal one that a later regular brings.
    for (const GenPlayer& r : regulars) {
        taken.insert("n:" + r.nick);
        if (!r.id.empty())
            taken.insert("i:" + r.id);
    }
    for (GenPlayer& r : regulars)
        if (r.id.empty())
            r.id = freshPlayer(rng, taken).id;
    std::vector<GenPlayer> roster;
    for (int i = 0; i < plan.rosterSize; ++i)
        roster.push_back(freshPlayer(rng, taken));

    std::vector<GenPage> pages;
    for (int race = 1; race <= plan.races; ++race) {
        RaceMix mix = plan.mix;
        mix.noErrors = std::find(plan.noErrorRaces.begin(), plan.noErrorRaces.end(), race) != plan.noErrorRaces.end();
        const int total = std::max(0, plan.playersPerRace);
        const int guests = guestCount(static_cast<std::size_t>(total), mix.guests);
        // Places left after guests and regulars: 10 in all, 2 guests and 3 regulars leave 5. With
        // too many regulars the result is 0 and the page grows beyond playersPerRace, since
        // regulars are not dropped.
        const int drawn = std::clamp(total - guests - static_cast<int>(regulars.size()), 0, plan.rosterSize);
        // Shuffling a copy and keeping its front draws entrants without repeats and leaves roster
        // in order for the next race. makeRace shuffles again, so the regulars put in front do not
        // keep the first lanes.
        std::vector<GenPlayer> pool = roster;
        rng.shuffle(pool);
        pool.resize(static_cast<std::size_t>(drawn));
        pool.insert(pool.begin(), regulars.begin(), regulars.end());
        pages.push_back(makeRace(rng, std::move(pool), guests, mix));
    }
    return pages;
}

// Distorts finished pages in place. The order of steps matters: fast speeds come first so that
// twins and ties can copy them, and damaged fields come last so that they are not copied to
// others. Places are not recalculated and may no longer match the speeds.
void addQuirks(std::uint32_t seed, std::vector<GenPage>& pages, const SeriesQuirks& quirks)
{
    Rng rng(seed);
    // Twins are drawn from the registered players in order of first entry.
    std::vector<std::string> nicks;
    std::set<std::string> seen;
    for (const GenPage& page : pages)
        for (const GenPlayer& p : page.players)
            if (!p.guest && seen.insert(p.nick).second)
                nicks.push_back(p.nick);
    rng.shuffle(nicks);
    std::map<std::string, std::string> twinOf;
    // Shuffled nicks are paired as 0 and 1, 2 and 3, and so on, the second of a pair copying the
    // first; 5 nicks allow 2 pairs at most. As no nick is in two pairs, copies do not form chains.
    for (std::size_t t = 0; t < static_cast<std::size_t>(std::max(0, quirks.twins)) && 2 * t + 1 < nicks.size(); ++t)
        twinOf[nicks[2 * t + 1]] = nicks[2 * t];

    auto copyResults = [](GenPlayer& to, const GenPlayer& from) {
        to.speed = from.speed;
        to.time = from.time;
        to.errors = from.errors;
        to.errorPct = from.errorPct;
    };
    static const std::vector<std::string> kBadSpeeds = {"12,3x", "", "x", "-5", "1 005", "07", "99999999999"};
    static const std::vector<std::string> kBadTimes = {"", "1:2:3", "ab:cd", "00:00"};
    static const std::vector<std::string> kBadErrors = {"", "x", "-1", "1,5"};
    static const std::vector<std::string> kBadPercents = {"", "x", "0,", "100,5"};
    static const std::vector<std::string> kBadPlaces = {"0", "x", "1x", "007"};

    for (GenPage& page : pages) {
        std::vector<std::size_t> finishers;
        for (std::size_t i = 0; i < page.players.size(); ++i)
            if (!page.players[i].position.empty())
                finishers.push_back(i);
        for (std::size_t i : finishers) {
            if (!rng.chance(quirks.fastSpeeds))
                continue;
            const int speed = rng.between(1000, 1999);
            page.players[i].speed = rng.chance(0.5) ? std::to_string(speed)
                                                    : std::to_string(speed) + "." + std::to_string(rng.between(0, 9));
        }
        for (GenPlayer& p : page.players) {
            const auto twin = twinOf.find(p.nick);
            if (twin == twinOf.end() || p.guest)
                continue;
            // A twin copies only when both are on the page and both finished or both left, so a
            // leaver does not take over a finisher's speed.
            for (const GenPlayer& q : page.players)
                if (!q.guest && q.nick == twin->second && q.position.empty() == p.position.empty())
                    copyResults(p, q);
        }
        if (finishers.size() > 1)
            for (std::size_t i : finishers)
                if (rng.chance(quirks.ties)) {
                    // The draw can hit the player itself, and then nothing is copied, so ties are
                    // somewhat rarer than quirks.ties.
                    const std::size_t other = rng.pick(finishers);
                    if (other != i)
                        copyResults(page.players[i], page.players[other]);
                }
        for (GenPlayer& p : page.players) {
            if (!p.guest && rng.chance(quirks.noRank))
                p.rankDigit = 0;
            if (!rng.chance(quirks.badNumbers))
                continue;
            switch (rng.between(0, 4)) {
            case 0: p.speed = rng.pick(kBadSpeeds); break;
            case 1: p.time = rng.pick(kBadTimes); break;
            case 2: p.errors = rng.pick(kBadErrors); break;
            case 3: p.errorPct = rng.pick(kBadPercents); break;
            default:
                // A leaver keeps the empty position, and kBadPlaces has no empty text, so damage
                // does not turn leavers into finishers or the other way round.
                if (!p.position.empty())
                    p.position = rng.pick(kBadPlaces);
                break;
            }
        }
    }
}

// An absent figure drops its row, while a present but empty one still prints the row without a
// number. The line about no races replaces the table only when both mileage and bestSpeed are
// absent.
std::string renderProfilePage(const GenProfile& profile)
{
    const std::string& id = profile.id;
    std::string out = "<div class=\"popup-profile\" id=\"popup-" + id + "\">\n";
    out += "<div class=\"popup-head\"><img class=\"avatar\" src=\"/img/avatars/" + id +
           ".png\"><div class=\"popup-name\"><a href=\"/profile/" + id + "/\">" + profile.nick +
           "</a></div><div class=\"popup-rang\">Маньяк</div></div>\n";
    if (profile.status)
        out += "<div class=\"popup-status\" style=\"max-width:400px;\">Ищу команду для марафонов</div>\n";
    if (profile.textTotal)
        out += "<div class=\"popup-total\" style=\"max-width:400px;\">" + *profile.textTotal +
               " текстов во всех режимах</div>\n";
    out += "<div class=\"popup-mode\">" + profile.mode + "</div>\n";
    if (!profile.mileage && !profile.bestSpeed) {
        out += "<div class=\"popup-empty\">В этом режиме заездов нет</div>\n</div>\n";
    } else {
        out += "<table class=\"popup-stats\">\n";
        if (profile.mileage)
            out += "<tr><th>Пробег:</th>\n<td>" + *profile.mileage + " текстов</td></tr>\n";
        if (profile.bestSpeed)
            out += "<tr><th>Лучшая скорость:</th>\n<td>" + *profile.bestSpeed + " зн/мин</td></tr>\n";
        out += "<tr><th>Средняя скорость:</th>\n<td>0 зн/мин</td></tr>\n</table>\n</div>\n";
    }
    return profile.crlf ? withCrLf(out) : out;
}

GenProfile randomProfile(std::uint32_t seed, const std::string& id, int rankDigit, double oddities)
{
    Rng rng(seed);
    GenProfile p;
    p.id = id;
    p.nick = "player" + id;
    const int rank = std::clamp(rankDigit, 0, 9);
    // Normally a number in lo .. hi. With probability oddities it is one of six replacements:
    // absent, zero, a fixed value that makes players' figures coincide, a number in 1000 .. 9999,
    // malformed text or empty text.
    auto figure = [&](int lo, int hi, const char* shared) -> std::optional<std::string> {
        if (!rng.chance(oddities))
            return std::to_string(rng.between(lo, hi));
        switch (rng.between(0, 5)) {
        case 0: return std::nullopt;
        case 1: return std::string("0");
        case 2: return std::string(shared);
        case 3: return std::to_string(rng.between(1000, 9999));
        case 4: return std::string("12,3x");
        default: return std::string();
        }
    };
    p.textTotal = figure(100, 90000, "5000");
    p.mileage = figure(1, 20000, "500");
    // Best speeds reach well above the rank's race speeds, so that some
    // players' races fall below any share of their best.
    p.bestSpeed = figure(kRankSpeed[rank][0], kRankSpeed[rank][1] * 8 / 5, "500");
    p.status = rng.chance(0.2);
    p.crlf = rng.chance(0.3);
    return p;
}

// Writes the whole series first and then deletes the missing races, so the other files keep their
// race numbers. remove() ignores a number that has no file.
void writeSeries(const std::filesystem::path& dir, const std::vector<GenPage>& pages, const std::string& extension,
                 const std::vector<int>& missing)
{
    writeSeries(dir, pages, extension);
    for (int race : missing)
        std::filesystem::remove(dir / (std::to_string(race) + extension));
}

void writeSeries(const std::filesystem::path& dir, const std::vector<GenPage>& pages, const std::string& extension)
{
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::filesystem::path file = dir / (std::to_string(i + 1) + extension);
        // Binary mode keeps the bytes as rendered; in text mode Windows would turn \n into \r\n
        // and override the choice made by page.crlf.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const std::string bytes = renderRacePage(pages[i]);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
    }
}

// Prepares everything in memory: pages, one nick per player ID and the popup answers. Races are
// emptied only after the quirks, so emptying one does not change the draws for the others.
OddSeriesFiles makeOddSeries(const OddSeries& series)
{
    OddSeriesFiles files;
    files.pages = randomSeries(series.seed, series.plan);
    addQuirks(series.seed ^ 0x5bd1e995u, files.pages, series.quirks);
    for (int race : series.emptyRaces)
        if (race >= 1 && race <= static_cast<int>(files.pages.size()))
            files.pages[static_cast<std::size_t>(race - 1)].players.clear();

    // Every player's popups of every game type: a page, a 404 or silence,
    // decided by the player's ID alone so that the same player is answered
    // the same in every phase.
    std::set<std::string> seen;
    for (const GenPage& page : files.pages)
        for (const GenPlayer& p : page.players) {
            // A player is handled at the first entry, so the rank used for the profile is the one
            // on that page, which may be a 0 set by addQuirks.
            if (p.guest || !seen.insert(p.id).second)
                continue;
            files.nicks.push_back(p.nick);
            std::uint32_t playerSeed = series.seed;
            for (char c : p.id)
                playerSeed = playerSeed * 31u + static_cast<unsigned char>(c);
            std::mt19937 draw(playerSeed);
            // One roll serves all four game types, so each gets the same kind of answer. With
            // shares of 0.1 not found and 0.2 silent, 0.25 means silence and 0.35 a page.
            const double roll = draw() / 4294967296.0;
            for (const char* type : {kGameNormal, kGameNoError, kGameVoc5539, kGameVoc14878}) {
                GenProfileAnswer answer;
                if (roll < series.profilesNotFound) {
                    answer.kind = GenProfileAnswer::Kind::NotFound;
                } else if (roll < series.profilesNotFound + series.profilesSilent) {
                    answer.kind = GenProfileAnswer::Kind::Silent;
                } else {
                    GenProfile profile = randomProfile(draw(), p.id, p.rankDigit, series.profileOddities);
                    profile.nick = p.nick;
                    answer.page = renderProfilePage(profile);
                }
                files.profiles[{type, p.id}] = std::move(answer);
            }
        }
    return files;
}

// files must come from makeOddSeries for the same series, as the pages are taken from files and
// the extension and race lists from series. Returns the path of race 1, even if that race is
// listed as missing.
std::filesystem::path writeOddSeries(const std::filesystem::path& dir, const OddSeries& series,
                                     const OddSeriesFiles& files)
{
    writeSeries(dir, files.pages, series.extension, series.missingRaces);
    for (int race : series.notUtf8Races) {
        if (race < 1 || race > static_cast<int>(files.pages.size()))
            continue;
        const std::filesystem::path file = dir / (std::to_string(race) + series.extension);
        // Without this test, opening the stream would create the file of a missing race again.
        if (!std::filesystem::exists(file))
            continue;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << cp1251Encoded(renderRacePage(files.pages[static_cast<std::size_t>(race - 1)]));
    }
    return dir / ("1" + series.extension);
}

}  // namespace tabulon::testing
