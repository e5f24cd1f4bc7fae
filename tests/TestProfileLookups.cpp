// The lookups of one run over a source that answers from a script: when the
// run gives up on a silent site, what a cancel leaves, and the one message
// or log line the organiser gets.

#include "run/ProfileLookups.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// One letter per request sent, in the order they finish: 'p' a page, 's'
// nothing at all came back, 'e' an error status, 'c' a page, and the
// organiser cancels as it arrives. The script goes on across fetches.
class ScriptedSource : public ProfileSource {
public:
    // The script needs a letter for each request that really goes out; at() throws when it runs
    // out.
    explicit ScriptedSource(std::string script) : script_(std::move(script)) {}

    // Counts across fetches and doubles as the position in the script, so a second fetch goes on
    // where the first stopped.
    std::size_t sent = 0;

    bool configured() const override { return true; }
    // Answers one request after another on the calling thread. Requests left when the source is
    // cancelled get a not-sent response and no call of completed, so the result still has one
    // entry per request, in order.
    std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t, const ProfileResponse&)>& completed) override
    {
        std::vector<ProfileResponse> out;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // Asked before every request, so a cancel made inside the completed callback holds
            // back the very next one.
            if (cancelled()) {
                out.push_back(notSentResponse(requests[i]));
                continue;
            }
            const char outcome = script_.at(sent++);
            ProfileResponse r;
            r.ok = outcome == 'p' || outcome == 'c';
            r.noAnswer = outcome == 's';
            if (!r.ok)
                r.reason = r.noAnswer ? "истекло время ожидания (код curl 28)" : "сервер ответил кодом 500";
            completed(i, r);
            // The cancel comes after completed, so this page still counts as loaded.
            if (outcome == 'c')
                cancel();
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    std::string script_;
};

// Hands the scripted source to the code under test without owning it; the source must outlive the
// host.
class ScriptedHost : public testing::RecordingHost {
public:
    explicit ScriptedHost(ScriptedSource& source) : source_(source) {}
    ProfileSource* profiles() override { return &source_; }

private:
    ScriptedSource& source_;
};

// IDs start at 1 again on each call, so log lines from a second fetch repeat the numbers of the
// first.
std::vector<ProfileRequest> players(std::size_t count)
{
    std::vector<ProfileRequest> requests;
    for (std::size_t i = 0; i < count; ++i)
        requests.push_back({std::to_string(i + 1), kGameNoError});
    return requests;
}

// Counts log lines that begin with the word and space used for a single failed profile; the
// summary about a cancel begins differently. rfind from position 0 tests the beginning only.
std::size_t failedLines(const testing::RecordingHost& host)
{
    std::size_t n = 0;
    for (const auto& line : host.logLines)
        n += line.rfind("Профиль ", 0) == 0;
    return n;
}

// Twelve requests without any answer in a row end the sending, but only if some are left to hold
// back. Silence is counted over all fetches of a run and any answer, even an error status, starts
// the count again. In the case with phases 15 and 10, 12 go out and 3 + 10 = 13 are not sent.
TEST(ProfileLookups, WhatTheOrganiserIsTold)
{
    // The two lengths sit on either side of the limit of twelve.
    const std::string silent12(12, 's');
    const std::string silent11(11, 's');
    const struct {
        const char* name;
        std::vector<std::size_t> phases;  // requests per fetch
        // Mostly longer than what gets sent: one request too many then shows up as a wrong count,
        // not as an exception from the script.
        std::string script;
        std::size_t sent;
        std::vector<std::string> messages;
        std::string lastLog;  // the last line of the log
    } cases[] = {
        {"twelve silent in a row: the rest is not sent",
         {40},
         silent12 + std::string(28, 'p'),
         12,
         {"Сайт не отвечает: запросы профилей прекращены, не отправлено 28 из 40."},
         "Профиль 12 (noerror): истекло время ожидания (код curl 28)"},
        {"a later phase sends nothing either",
         {15, 10},
         silent12 + std::string(13, 'p'),
         12,
         {"Сайт не отвечает: запросы профилей прекращены, не отправлено 13 из 25."},
         "Профиль 12 (noerror): истекло время ожидания (код curl 28)"},
        {"silence across phases counts on",
         {6, 30},
         silent12 + std::string(24, 'p'),
         12,
         {"Сайт не отвечает: запросы профилей прекращены, не отправлено 24 из 36."},
         "Профиль 6 (noerror): истекло время ожидания (код curl 28)"},
        {"an error status is an answer",
         {24},
         silent11 + "e" + silent11 + "p",
         24,
         {"Не удалось загрузить данные профиля: 23 из 24 запросов."},
         "Профиль 23 (noerror): истекло время ожидания (код curl 28)"},
        {"so is a page",
         {24},
         silent11 + "p" + silent11 + "p",
         24,
         {"Не удалось загрузить данные профиля: 22 из 24 запросов."},
         "Профиль 23 (noerror): истекло время ожидания (код curl 28)"},
        {"the twelfth was the last: nothing was held back",
         {12},
         silent12,
         12,
         {"Не удалось загрузить данные профиля: 12 из 12 запросов."},
         "Профиль 12 (noerror): истекло время ожидания (код curl 28)"},
        {"eleven are not twelve",
         {11},
         silent11,
         11,
         {"Не удалось загрузить данные профиля: 11 из 11 запросов."},
         "Профиль 11 (noerror): истекло время ожидания (код curl 28)"},
        {"cancelled: logged, no message",
         {10},
         "psepc" + std::string(5, 'p'),
         5,
         {},
         "Загрузка профилей отменена: не загружено 7 из 10."},
        {"cancelled in the first phase",
         {4, 6},
         "pppc" + std::string(6, 'p'),
         4,
         {},
         "Загрузка профилей отменена: не загружено 6 из 10."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source(c.script);
        ScriptedHost host(source);
        ProfileLookups lookups(host);
        // One ProfileLookups serves all phases, since the count of silent requests and the totals
        // have to carry over.
        for (const std::size_t count : c.phases) {
            const auto responses = lookups.fetch(players(count), nullptr);
            ASSERT_TRUE(responses);
            // Holds for a later phase too, in which nothing is sent any more: callers can still
            // match responses to requests by index.
            ASSERT_EQ(responses->size(), count);
        }
        // Called once after the last phase, so the totals cover the whole run. For "psepc" and ten
        // requests, two failed and five were not sent, which makes the 7 of 10 in the log.
        lookups.reportFailures();
        EXPECT_EQ(source.sent, c.sent);
        EXPECT_EQ(host.messages, c.messages);
        ASSERT_FALSE(host.logLines.empty());
        EXPECT_EQ(host.logLines.back(), c.lastLog);
        // One line per request sent and failed; none for those never sent.
        const std::string sentScript = c.script.substr(0, c.sent);
        EXPECT_EQ(failedLines(host),
                  static_cast<std::size_t>(std::count_if(sentScript.begin(), sentScript.end(),
                                                         [](char o) { return o == 's' || o == 'e'; })));
    }
}

// Those never sent fail as any failed request does: the callers leave their
// cells as for a failed fetch.
TEST(ProfileLookups, RequestsNotSentAreFailures)
{
    // Exactly twelve letters for fourteen requests: sending a thirteenth would throw.
    ScriptedSource source(std::string(12, 's'));
    ScriptedHost host(source);
    ProfileLookups lookups(host);
    const auto responses = lookups.fetch(players(14), nullptr);
    ASSERT_TRUE(responses);
    for (std::size_t i = 0; i < 14; ++i) {
        EXPECT_FALSE((*responses)[i].ok);
        // Only the last two carry notSent; the twelve silent ones did go out and failed.
        EXPECT_EQ((*responses)[i].notSent, i >= 12) << i;
    }
    // Requests that were held back get no log line of their own, they appear only in the message
    // below.
    EXPECT_EQ(failedLines(host), 12u);
    lookups.reportFailures();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Сайт не отвечает: запросы профилей прекращены, не отправлено 2 из 14."});
}

}  // namespace
}  // namespace tabulon
