/*
 * Turns page bytes into text whose every line ends in CR LF, working on bytes alone. Callers
 * holding raw bytes pass the UTF-8 check first; the line-break step itself does not check
 * encoding. That step tries the cheapest route first: text already in form is copied or moved,
 * text without CR takes a two-pass copy of exact size, and mixed text is rebuilt run by run.
 */
#include "reading/PageText.h"

#include "common/Utf8.h"

#include <cstring>

namespace tabulon {

bool isNormalised(std::string_view text)
{
    if (text.empty())
        return true;
    if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n')
        return false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
        const char* cr = hit ? static_cast<const char*>(hit) : end;
        // Searching only up to the CR just found keeps the scan linear.
        if (std::memchr(p, '\n', static_cast<std::size_t>(cr - p)) != nullptr)
            return false;  // a bare LF before this CR
        if (cr == end)
            break;
        if (cr + 1 >= end || cr[1] != '\n')
            return false;  // a bare CR
        p = cr + 2;
    }
    return true;
}

namespace {

// Text with LF line ends only, the other common form: the output size is
// known up front, and the runs between breaks are copied whole.
std::string lfToCrLf(std::string_view text)
{
    std::size_t breaks = 0;
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(text.data() + text.size() - p))));
         ++p)
        ++breaks;
    const bool open = text.back() != '\n';
    std::string out;
    // Each LF grows by one byte and an unfinished last line by two: "a\nb" has 3 bytes and one
    // break, so 3 + 1 + 2 = 6.
    out.resize(text.size() + breaks + (open ? 2 : 0));
    char* o = out.data();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* lf = hit ? static_cast<const char*>(hit) : end;
        std::memcpy(o, p, static_cast<std::size_t>(lf - p));
        o += lf - p;
        if (lf == end)
            break;
        *o++ = '\r';
        *o++ = '\n';
        p = lf + 1;
    }
    if (open) {
        *o++ = '\r';
        *o++ = '\n';
    }
    return out;
}

}  // namespace

std::string normaliseLineBreaks(std::string_view text)
{
    // This also returns empty text, which lfToCrLf() must not get because it reads the last
    // character.
    if (isNormalised(text))
        return std::string(text);
    if (std::memchr(text.data(), '\r', text.size()) == nullptr)
        return lfToCrLf(text);
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // A CR LF pair is one break, but "\r\r\n" is two and becomes "\r\n\r\n".
            i += (i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n') {
            out += "\r\n";
            ++i;
        } else {
            // Copy the run up to the next line break in one go.
            std::size_t j = i + 1;
            while (j < n && text[j] != '\r' && text[j] != '\n')
                ++j;
            out.append(text.data() + i, j - i);
            i = j;
        }
    }
    // Copied runs hold no LF, so a last LF means the final line was already closed.
    if (!out.empty() && out.back() != '\n')
        out += "\r\n";
    return out;
}

std::string pageTextFromBytes(std::string_view bytes)
{
    if (!utf8::isValid(bytes))
        return std::string();
    return normaliseLineBreaks(bytes);
}

std::optional<std::string> takePageText(std::string&& bytes)
{
    if (!utf8::isValid(bytes))
        return std::nullopt;
    // Empty input passes both checks and comes back as an empty string, not nullopt.
    if (isNormalised(bytes))
        return std::move(bytes);
    return normaliseLineBreaks(bytes);
}

}  // namespace tabulon
