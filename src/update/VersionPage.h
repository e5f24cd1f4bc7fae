#pragma once
// What the update server's version page says. Apart from the transfer and
// the dialog, so that it builds without Qt and libcurl.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::update {

// The page's lines: CR LF, a lone CR or a lone LF ends a line, and a line
// break at the very end starts no further, empty line.
std::vector<std::string> splitLines(std::string_view text);

// The version page: line 1 the published version, line 2 the program file's
// SHA-256 or not used, the list of changes from line 3 on. Lines are UTF-8.
struct VersionPage {
    std::vector<std::string> lines;  // never empty

    const std::string& published() const { return lines.front(); }
    std::vector<std::string> changes() const;
    // The program file's digest that line 2 gives as "sha256:" and 64 hex
    // digits (letters in either case, blanks around and between the two
    // allowed), in lower case; empty when line 2 says anything else or is
    // missing.
    std::string programSha256() const;
};

// From the page's bytes, which are Windows-1251 text. Nothing when the page
// has no line at all: an empty answer says nothing about any version.
std::optional<VersionPage> parseVersionPage(std::string_view bytes);

// A new version exists when the published one differs from the running one
// as text; an older published version counts as well.
bool isNewVersion(const VersionPage& page, std::string_view runningVersion);

}  // namespace tabulon::update
