// Feeds arbitrary bytes to the reading of the update server's version page
// and checks the lines against a plain model: every line break turned into
// LF, the text split there, each line decoded on its own; and that a program
// file digest is only ever taken from line 2.

#include "common/Cp1251.h"
#include "common/Utf8.h"
#include "update/VersionPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_version_page: %s\n", what);
    std::abort();
}

std::vector<std::string> modelLines(std::string_view bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;  // the LF that follows stands for both
        text.push_back(bytes[i] == '\r' ? '\n' : bytes[i]);
    }
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(tabulon::cp1251::decode(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(tabulon::cp1251::decode(line));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    namespace update = tabulon::update;

    const auto page = update::parseVersionPage(bytes);
    // Only an empty answer has no line; a lone line break is one empty line.
    if (page.has_value() == bytes.empty())
        fail("a page was refused, or an empty one taken");
    if (!page)
        return 0;

    if (page->lines != modelLines(bytes))
        fail("the lines differ from the model");
    for (const std::string& line : page->lines) {
        if (!tabulon::utf8::isValid(line))
            fail("a line is not UTF-8");
        if (line.find_first_of("\r\n") != std::string::npos)
            fail("a line holds a line break");
    }

    const std::vector<std::string> changes = page->changes();
    const std::size_t expected = page->lines.size() > 2 ? page->lines.size() - 2 : 0;
    if (changes.size() != expected)
        fail("the changes are not the lines from the third on");
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i] != page->lines[i + 2])
            fail("a change is not its line");

    // The digest is line 2's 64 hex digits in lower case, or nothing.
    const std::string digest = page->programSha256();
    if (!digest.empty()) {
        if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string::npos)
            fail("the digest is not 64 lower-case hex digits");
        std::string line2 = page->lines.size() > 1 ? page->lines[1] : std::string();
        for (char& c : line2)
            if (c >= 'A' && c <= 'F')
                c = static_cast<char>(c - 'A' + 'a');
        if (line2.find(digest) == std::string::npos)
            fail("the digest is not on line 2");
    }

    if (update::isNewVersion(*page, page->published()))
        fail("the published version counts as new against itself");
    if (!update::isNewVersion(*page, page->published() + "0"))
        fail("a longer running version is taken as the published one");
    return 0;
}
