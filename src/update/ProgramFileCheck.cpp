/*
 * Judges a downloaded body by its size, declared type, first bytes and digest, and returns the
 * first refusal that applies, or an empty string when none does. The helpers keep no state and
 * only look at the caller's buffers. Letter case is ignored in types, tags and hex digits, while
 * program signatures must match byte for byte.
 */
#include "update/ProgramFileCheck.h"

#include <algorithm>
#include <array>

namespace tabulon::update {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(std::string_view s, std::string_view lowerPrefix)
{
    // Only `s` is folded, so the prefix must already be lower case; the size test keeps std::equal
    // from reading past a shorter `s`.
    return s.size() >= lowerPrefix.size() && std::equal(lowerPrefix.begin(), lowerPrefix.end(), s.begin(),
                                                        [](char p, char c) { return p == asciiLower(c); });
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// A text type, or HTML in its XML dress: a page, whatever the body holds.
bool isPageType(std::string_view contentType)
{
    while (!contentType.empty() && (contentType.front() == ' ' || contentType.front() == '\t'))
        contentType.remove_prefix(1);
    // Only the beginning counts, so "Text/HTML; charset=utf-8" is a page too.
    return startsWithIgnoringCase(contentType, "text/") || startsWithIgnoringCase(contentType, "application/xhtml");
}

// "<!DOCTYPE" or "<html" after a byte order mark and blanks.
bool startsAsHtml(std::string_view head)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (head.starts_with(bom))
        head.remove_prefix(bom.size());
    const auto first = head.find_first_not_of(" \t\r\n\f\v");
    // A head of nothing but blanks is no page; the signature test refuses it later.
    if (first == std::string_view::npos)
        return false;
    head.remove_prefix(first);
    return startsWithIgnoringCase(head, "<!doctype") || startsWithIgnoringCase(head, "<html");
}

// How a Windows program, an ELF program and a Debian package begin.
constexpr std::array<std::string_view, 3> kProgramSignatures{
    std::string_view("MZ"),
    std::string_view("\177ELF"),
    std::string_view("!<arch>\ndebian-binary"),
};

bool startsAsProgram(std::string_view head)
{
    return std::any_of(kProgramSignatures.begin(), kProgramSignatures.end(),
                       [head](std::string_view signature) { return head.starts_with(signature); });
}

}  // namespace

std::string programFileRefusal(const ReceivedProgramFile& file, std::string_view expectedSha256)
{
    if (file.size == 0)
        return kEmptyFileRefusal;
    // Comes before the signature test, which would refuse a page with the less exact reason.
    if (isPageType(file.contentType) || startsAsHtml(file.head))
        return kWebPageRefusal;
    if (!startsAsProgram(file.head))
        return kNotAProgramRefusal;
    // With a digest expected, an empty `file.sha256` differs in length and is refused.
    if (!expectedSha256.empty() && !equalIgnoringCase(file.sha256, expectedSha256))
        return kChecksumRefusal;
    return {};
}

}  // namespace tabulon::update
