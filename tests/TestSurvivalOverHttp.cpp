// A Survival run against a race website that hangs or fails: the run ends
// within the request time-outs, every player stays, and the failures are
// reported once.

#include "competitions/BigRaces.h"
#include "competitions/Survival.h"
#include "webstats/HttpProfileSource.h"

#include "LoopbackSite.h"
#include "TestHelpers.h"
#include "TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tabulon {
namespace {

using testing::Entry;
using testing::Page;

// Serves profiles over real HTTP to a run while the base class keeps the log lines and messages
// the tests compare. The run asks profiles() for its source, so a test chooses the site's
// behaviour purely by which address the source was built with.
class HttpHost : public testing::RecordingHost {
public:
    explicit HttpHost(HttpProfileSource& source) : source_(source) {}
    ProfileSource* profiles() override { return &source_; }

private:
    // Held by reference, not owned: the source must outlive the host, which is why the tests
    // declare the source first.
    HttpProfileSource& source_;
};

// The speed is text, as it would appear on a race page, so numeric speeds have to be converted by
// the caller.
Entry player(const std::string& nick, const std::string& id, const std::string& speed)
{
    Entry e;
    e.nick = nick;
    e.id = id;
    e.speed = speed;
    return e;
}

// Writes a one-race series holding the given players to a temporary folder, then runs Survival on
// it with the host's profile source. The outcome is left in the caller's state and host, which
// must be new for each run if counts and messages are to be exact.
void runSurvivalAgainst(HttpHost& host, RunState& state, std::vector<Entry> players = {})
{
    // An empty list means the default pair, so a run with no players at all cannot be asked for
    // here.
    if (players.empty())
        players = {player("A", "1", "401"), player("B", "2", "400")};
    // Has to live until runSurvival returns, since the race file is read from this folder.
    testing::TempDir dir;
    testing::writeSeries(dir.path(), {Page{players}});
    RunInput input;
    input.firstRaceFile = dir.path() / "1.html";
    // Matches the single page written above; the count is text because the input holds values as
    // typed.
    input.counts["races"] = "1";
    runSurvival(input, host, state);
}

bool logged(const testing::RecordingHost& host, const std::string& line)
{
    return std::find(host.logLines.begin(), host.logLines.end(), line) != host.logLines.end();
}

// The log lines that begin with `head`.
std::vector<std::string> loggedStartingWith(const testing::RecordingHost& host, const std::string& head)
{
    // Keeps the order of the log, so comparing the result also checks the order of the lines.
    // Searching backwards from position 0 can match only at the very start, which makes rfind a
    // prefix test.
    std::vector<std::string> out;
    for (const auto& line : host.logLines)
        if (line.rfind(head, 0) == 0)
            out.push_back(line);
    return out;
}

// Time-outs short enough for a test that has to wait them out, yet ample for loopback answers. The
// total of 1500 ms is also what the 3000 ms latency below must exceed.
TransferLimits quickLimits()
{
    TransferLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = 1500;
    return limits;
}

// Both lookups time out, yet the run must finish and show its results with nobody removed.
TEST(SurvivalOverHttp, HangingSiteCannotStallTheRun)
{
    testing::RawListener hanging(testing::RawListener::Mode::NeverAnswer);
    HttpProfileSource source(hanging.baseAddress(), 6, quickLimits());
    HttpHost host(source);
    RunState state;
    runSurvivalAgainst(host, state);

    // One request per player, and one message for both failures.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 2 из 2 запросов."});
    EXPECT_TRUE(logged(host, "Нет данных профиля: A"));
    EXPECT_TRUE(logged(host, "Нет данных профиля: B"));
    // The header row and two players.
    EXPECT_EQ(state.results.rowCount(), 3);
    EXPECT_TRUE(state.removed.empty());
    EXPECT_TRUE(host.resultsShown);
}

// The credited speed is 70% of the best one: 500 gives 350 and 612 gives 428,4. A's 401 is above
// 350, so A stays; B's 400 is below 428,4, so B is removed.
TEST(SurvivalOverHttp, CreditedSpeedsFromTheSite)
{
    testing::LoopbackSite site;
    site.addPage("1", "noerror", "<tr><th>Лучшая скорость:</th>\r\n<td>500 зн/мин</td></tr>\n");
    site.addPage("2", "noerror", "<tr><th>Лучшая скорость:</th>\r\n<td>612 зн/мин</td></tr>\n");
    HttpProfileSource source(site.baseAddress());
    HttpHost host(source);
    RunState state;
    runSurvivalAgainst(host, state);

    EXPECT_TRUE(host.messages.empty());
    const Grid& g = state.results;
    const int credited = g.findColumn("зачетная ск");
    // The header and A only; the cell reads below rely on row 1 existing, hence the assert. Cells
    // are addressed column first.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(g.findColumn("Ник"), 1), "A");
    EXPECT_EQ(g.cell(credited, 1), "350");
    EXPECT_EQ(state.removed, std::vector<std::string>{"B ср.ск = 400    з.ск = 428,4"});
}

// Each failed request leaves one line in the progress log saying why, in
// player order; the message stays one for the whole run.
TEST(SurvivalOverHttp, WhyEachLookupFailedIsLogged)
{
    testing::LoopbackSite site;
    const std::string page = "<tr><th>Лучшая скорость:</th>\r\n<td>500 зн/мин</td></tr>\n";
    // Player 5 gets no page, only a fault below, and player 4 is the one whose lookup succeeds.
    for (const char* id : {"1", "2", "3", "4"})
        site.addPage(id, "noerror", page);
    site.setFault("1", "noerror", testing::Fault::Status500);
    // Twice the total time-out, so this request ends as curl error 28 and, being slow, finishes
    // after the others.
    site.setLatency("2", "noerror", 3000);
    site.setFault("3", "noerror", testing::Fault::HugeBody);
    site.setFault("5", "noerror", testing::Fault::NotUtf8);
    HttpProfileSource source(site.baseAddress(), 6, quickLimits());
    HttpHost host(source);
    RunState state;
    runSurvivalAgainst(host, state,
                       {player("A", "1", "401"), player("B", "2", "402"), player("C", "3", "403"),
                        player("D", "4", "404"), player("E", "5", "405")});

    // The slow answer comes last, its line does not.
    EXPECT_EQ(loggedStartingWith(host, "Профиль "), (std::vector<std::string>{
                                                        "Профиль 1 (noerror): сервер ответил кодом 500",
                                                        "Профиль 2 (noerror): истекло время ожидания (код curl 28)",
                                                        "Профиль 3 (noerror): ответ больше 5 МБ",
                                                        "Профиль 5 (noerror): ответ не в кодировке UTF-8",
                                                    }));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Не удалось загрузить данные профиля: 4 из 5 запросов."});

    // Nothing listens: refused. A listener that closes inside the headers:
    // libcurl reports an empty page.
    testing::RawListener cut(testing::RawListener::Mode::CutHeaders);
    // The site is a std::string because both addresses are known only at run time, as their ports
    // are.
    const struct {
        std::string site;
        const char* line;
    } below[] = {
        {"http://127.0.0.1:" + std::to_string(testing::unusedLoopbackPort()),
         "Профиль 7 (noerror): сервер не принимает соединение (код curl 7)"},
        {cut.baseAddress(), "Профиль 7 (noerror): ответ оборван: заголовки получены не полностью"},
    };
    for (const auto& c : below) {
        // A new source, host and state for each case, so that the single log line and the count of
        // 1 belong to this case alone.
        HttpProfileSource failing(c.site, 6, quickLimits());
        HttpHost failingHost(failing);
        RunState failingState;
        runSurvivalAgainst(failingHost, failingState, {player("A", "7", "401")});
        EXPECT_EQ(loggedStartingWith(failingHost, "Профиль "), std::vector<std::string>{c.line});
        EXPECT_EQ(failingHost.messages,
                  std::vector<std::string>{"Не удалось загрузить данные профиля: 1 из 1 запросов."});
    }
}

// A site that accepts and never answers is given up after twelve requests
// in a row came to nothing; the players left fare as after a failed request.
TEST(SurvivalOverHttp, SilentSiteIsGivenUp)
{
    testing::RawListener silent(testing::RawListener::Mode::NeverAnswer);
    TransferLimits limits = quickLimits();
    // Twelve time-outs have to pass before the source gives up, so each is kept short.
    limits.totalTimeoutMs = 300;
    HttpProfileSource source(silent.baseAddress(), 6, limits);
    HttpHost host(source);
    RunState state;
    std::vector<Entry> players;
    // Speeds run from 301 to 340 and ids from 1 to 40, so each player needs a lookup of their own.
    for (int i = 1; i <= 40; ++i)
        players.push_back(player("P" + std::to_string(i), std::to_string(i), std::to_string(300 + i)));
    runSurvivalAgainst(host, state, players);

    // The twelfth time-out stops the run's requests; the few already on
    // their way by then are abandoned, not waited for.
    const auto failed = loggedStartingWith(host, "Профиль ");
    // At least the twelve that timed out, and at most five more: with six in flight, the twelfth
    // time-out leaves up to five others to abandon. The exact number depends on timing.
    ASSERT_GE(failed.size(), 12u);
    ASSERT_LE(failed.size(), 17u);
    // Abandoned requests have log lines too but a different reason, so the time-outs are counted
    // separately. Storing the signed count as size_t lets it be compared with 12u.
    const std::size_t timedOut = std::count_if(failed.begin(), failed.end(), [](const std::string& line) {
        return line.find("истекло время ожидания (код curl 28)") != std::string::npos;
    });
    EXPECT_EQ(timedOut, 12u);
    // The message counts the players whose request was never sent: with 14 failure lines it would
    // name 26 of 40.
    EXPECT_EQ(host.messages, std::vector<std::string>{silentSiteMessage(40 - failed.size(), 40)});
    // No connection may exist without a failure line, so nothing was sent after giving up.
    EXPECT_LE(silent.connectionCount(), failed.size());
    EXPECT_EQ(state.results.rowCount(), 41);
    // Every player is reported as lacking data, including those never asked about.
    EXPECT_EQ(loggedStartingWith(host, "Нет данных профиля: ").size(), 40u);
    EXPECT_TRUE(host.resultsShown);
}

}  // namespace
}  // namespace tabulon
