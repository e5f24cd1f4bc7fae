#include "webstats/ProfileSource.h"

#include "common/Utf8.h"

#include <re2/re2.h>

namespace tabulon {

namespace {

constexpr std::string_view kMileageMarker = "<th>Пробег:</th>";
constexpr std::size_t kMileageOffset = 22;  // characters from the marker's start
constexpr std::string_view kMileageEnd = " т";

constexpr std::string_view kBestSpeedMarker = "<th>Лучшая скорость:</th>";
constexpr std::size_t kBestSpeedOffset = 31;
constexpr std::string_view kBestSpeedEnd = " з";

// Everything but the unreserved characters is escaped, so an ID holding "&",
// "#" or "=" stays one query value.
void appendEncoded(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
}

// The text from `offset` characters after the marker's start up to `end`;
// nothing when either is missing. The offset reaches past the row's closing
// tags and the line break into the value cell, which the site has always
// laid out the same way; the cut counts characters so a multi-byte letter
// in between cannot shift it.
std::optional<std::string_view> cutAfterMarker(std::string_view page, std::string_view marker, std::size_t offset,
                                               std::string_view end)
{
    const std::size_t at = page.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = page.substr(utf8::advance(page, at, offset));
    const std::size_t stop = rest.find(end);
    if (stop == std::string_view::npos)
        return std::nullopt;
    return rest.substr(0, stop);
}

const RE2& textTotalPattern()
{
    static const RE2 re = [] {
        RE2::Options o;
        o.set_dot_nl(true);
        o.set_case_sensitive(true);
        o.set_log_errors(false);
        return RE2("max-width:400px;\">(.*?) текст", o);
    }();
    return re;
}

}  // namespace

std::string profileAddress(std::string_view site, std::string_view id, std::string_view gameType)
{
    std::string out;
    out.reserve(site.size() + 48 + id.size() * 3 + gameType.size() * 3);
    out.append(site);
    out.append("/ajax/profile-popup/?user_id=");
    appendEncoded(out, id);
    out.append("&gametype=");
    appendEncoded(out, gameType);
    return out;
}

std::string extractMileage(std::string_view pageText, bool keepSpace)
{
    const auto value = cutAfterMarker(pageText, kMileageMarker, kMileageOffset, kMileageEnd);
    if (!value)
        return std::string();
    std::string out(*value);
    if (keepSpace)
        out.push_back(' ');
    return out;
}

std::string extractBestSpeed(std::string_view pageText)
{
    const auto value = cutAfterMarker(pageText, kBestSpeedMarker, kBestSpeedOffset, kBestSpeedEnd);
    return value ? std::string(*value) : std::string();
}

std::optional<std::string> extractTextTotal(std::string_view pageText)
{
    re2::StringPiece total;
    if (!RE2::PartialMatch(re2::StringPiece(pageText.data(), pageText.size()), textTotalPattern(), &total))
        return std::nullopt;
    return std::string(total.data(), total.size());
}

std::string failedLookupsMessage(std::size_t failed, std::size_t total)
{
    return "Не удалось загрузить данные профиля: " + std::to_string(failed) + " из " + std::to_string(total) +
           " запросов.";
}

std::string silentSiteMessage(std::size_t notSent, std::size_t total)
{
    return "Сайт не отвечает: запросы профилей прекращены, не отправлено " + std::to_string(notSent) + " из " +
           std::to_string(total) + ".";
}

std::string cancelledLookupsLogLine(std::size_t notLoaded, std::size_t total)
{
    return "Загрузка профилей отменена: не загружено " + std::to_string(notLoaded) + " из " + std::to_string(total) +
           ".";
}

ProfileResponse notSentResponse(const ProfileRequest& request)
{
    ProfileResponse r;
    r.notSent = true;
    r.reason = "запрос не отправлен";
    r.error = "Профиль " + request.id + " не запрошен: загрузка профилей прекращена";
    return r;
}

std::string failedLookupLogLine(const ProfileRequest& request, const ProfileResponse& response)
{
    return "Профиль " + request.id + " (" + request.gameType + "): " + response.reason;
}

}  // namespace tabulon
