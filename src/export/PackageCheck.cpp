/*
 * Judges a finished zip package held in memory by walking it from the back: the end record leads
 * to the central directory, and each directory entry leads to its part's local header and packed
 * bytes. checkPackage reads the whole directory into Part records first, then unpacks the parts
 * one by one, testing length, checksum and, for XML, the closing tag. The read helpers do no
 * bounds checking, so offsets are compared with a limit before bytes are read there. The first
 * failure ends the walk and becomes the returned message.
 */
#include "export/PackageCheck.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tabulon {

namespace {

// Stored low byte first: 0x06054b50 stands in the package as the bytes 50 4B 05 06.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The sizes cover only the fixed part of each record; names, extra fields and comments of varying
// length follow it and are added where they are needed.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

// Needs at + 1 inside b. The casts to an unsigned byte matter: where char is signed, a byte of
// 0xFF would otherwise widen to 0xFFFFFFFF and drown the other half. The bytes 34 12 give 0x1234.
std::uint32_t read16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}

std::uint32_t read32(std::string_view b, std::size_t at)
{
    return read16(b, at) | read16(b, at + 2) << 16;
}

struct Part {
    std::string name;
    std::uint32_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localOffset = 0;
};

bool isXmlPart(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml");
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The root element's name: the first tag that is not the declaration, a
// processing instruction, a comment or a document type.
std::string_view rootName(std::string_view xml, std::size_t& tagEnd)
{
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        // Tested before the general "<!" case, because a comment may hold a '>' of its own, and
        // stopping there would take its remaining text for markup.
        if (xml.compare(at, 4, "<!--") == 0) {
            const std::size_t end = xml.find("-->", at + 4);
            if (end == std::string_view::npos)
                return {};
            at = end + 3;
            continue;
        }
        if (at + 1 < xml.size() && (xml[at + 1] == '?' || xml[at + 1] == '!')) {
            const std::size_t end = xml.find('>', at);
            if (end == std::string_view::npos)
                return {};
            at = end + 1;
            continue;
        }
        std::size_t nameEnd = at + 1;
        while (nameEnd < xml.size() && !isSpace(xml[nameEnd]) && xml[nameEnd] != '>' && xml[nameEnd] != '/')
            ++nameEnd;
        // Stays npos when the tag is never closed, which xmlComplete rejects.
        tagEnd = xml.find('>', nameEnd);
        return xml.substr(at + 1, nameEnd - at - 1);
    }
    return {};
}

// An XML part cut short does not end with its root's closing tag.
bool xmlComplete(std::string_view xml)
{
    std::size_t tagEnd = std::string_view::npos;
    const std::string_view root = rootName(xml, tagEnd);
    if (root.empty() || tagEnd == std::string_view::npos)
        return false;
    std::size_t last = xml.size();
    while (last > 0 && isSpace(xml[last - 1]))
        --last;
    // <root … /> alone.
    if (xml[tagEnd - 1] == '/')
        return last == tagEnd + 1;
    const std::string closing = "</" + std::string(root) + ">";
    // The length test keeps the subtraction from wrapping and the closing tag from overlapping the
    // opening one. For "<a></a>", tagEnd is 2 and the closing tag has 4 characters, so last must
    // be at least 7, as it is.
    return last >= tagEnd + 1 + closing.size() && xml.substr(last - closing.size(), closing.size()) == closing;
}

bool inflatePart(std::string_view packed, const Part& part, std::string& out)
{
    if (part.method == 0) {
        if (packed.size() != part.size)
            return false;
        out.assign(packed);
        return true;
    }
    if (part.method != Z_DEFLATED)
        return false;
    z_stream z{};
    // Negative window bits mean raw deflate data: zip parts carry no zlib header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    // One byte more than recorded: a part that inflates to more shows it.
    out.resize(static_cast<std::size_t>(part.size) + 1);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    // Leftover packed bytes count as failure too. With a recorded size of 100 the room is 101: a
    // longer part fills all 101, and produced no longer matches.
    const bool whole = result == Z_STREAM_END && z.avail_in == 0 && produced == part.size;
    inflateEnd(&z);
    out.resize(produced);
    return whole;
}

// A part as the user can tell it: the sheets by number, the rest by role.
std::string partLabel(std::string_view name)
{
    constexpr std::string_view sheet = "xl/worksheets/sheet";
    // The number comes from the part's file name: "xl/worksheets/sheet3.xml" has 24 characters,
    // less 19 in front and 4 behind, leaving "3".
    if (name.starts_with(sheet) && name.ends_with(".xml"))
        return "лист " + std::string(name.substr(sheet.size(), name.size() - sheet.size() - 4));
    if (name == "xl/sharedStrings.xml")
        return "таблица текстов";
    return "служебная часть";
}

std::string partFailure(const std::string& name, const char* what)
{
    return std::string(what) + ": " + partLabel(name);
}

}  // namespace

std::string checkPackage(std::string_view b)
{
    const std::string broken = "собранная книга повреждена";
    if (b.size() < kEndSize)
        return broken + " (книга пуста или обрезана)";
    // The end record, after which only its comment may follow.
    std::size_t end = std::string_view::npos;
    // The comment's length is a 16-bit field, so the record starts at most 22 + 65535 bytes before
    // the end.
    const std::size_t lowest = b.size() > kEndSize + 0xFFFF ? b.size() - kEndSize - 0xFFFF : 0;
    // The decrement sits in the condition, so the first offset tried is b.size() - kEndSize and
    // lowest itself is still tried without an unsigned wrap. The comment length must reach exactly
    // to the end, which rules out signature bytes that merely occur in other data.
    for (std::size_t at = b.size() - kEndSize + 1; at-- > lowest;)
        if (read32(b, at) == kEndSignature && at + kEndSize + read16(b, at + 20) == b.size()) {
            end = at;
            break;
        }
    if (end == std::string_view::npos)
        return broken + " (нет оглавления архива)";
    const std::uint32_t count = read16(b, end + 10);
    const std::uint32_t directorySize = read32(b, end + 12);
    const std::uint32_t directoryAt = read32(b, end + 16);
    if (count == 0)
        return broken + " (в архиве нет частей)";
    // Added in 64 bits, since the sum of two 32-bit fields could wrap and pass the test.
    if (static_cast<std::uint64_t>(directoryAt) + directorySize > end)
        return broken + " (оглавление архива за его пределами)";

    std::vector<Part> parts;
    parts.reserve(count);
    std::size_t at = directoryAt;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + kCentralSize > end || read32(b, at) != kCentralSignature)
            return broken + " (оглавление архива обрезано)";
        Part p;
        p.method = read16(b, at + 10);
        p.crc = read32(b, at + 16);
        p.packedSize = read32(b, at + 20);
        p.size = read32(b, at + 24);
        const std::size_t nameLength = read16(b, at + 28);
        const std::size_t extraLength = read16(b, at + 30);
        const std::size_t commentLength = read16(b, at + 32);
        p.localOffset = read32(b, at + 42);
        if (at + kCentralSize + nameLength + extraLength + commentLength > end)
            return broken + " (оглавление архива обрезано)";
        p.name.assign(b.substr(at + kCentralSize, nameLength));
        at += kCentralSize + nameLength + extraLength + commentLength;
        parts.push_back(std::move(p));
    }

    std::string content;
    for (const Part& p : parts) {
        const std::size_t local = p.localOffset;
        if (local + kLocalSize > directoryAt || read32(b, local) != kLocalSignature)
            return broken + " (" + partFailure(p.name, "часть не найдена") + ")";
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's, so the data's start is worked out from the local ones.
        const std::size_t dataAt = local + kLocalSize + read16(b, local + 26) + read16(b, local + 28);
        if (dataAt + p.packedSize > directoryAt)
            return broken + " (" + partFailure(p.name, "часть обрезана") + ")";
        if (!inflatePart(b.substr(dataAt, p.packedSize), p, content))
            return broken + " (" + partFailure(p.name, "часть не распаковывается") + ")";
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.data()),
                                static_cast<uInt>(content.size()));
        if (crc != p.crc)
            return broken + " (" + partFailure(p.name, "часть не сходится с контрольной суммой") + ")";
        // Needed even after a matching checksum: a part already cut short when it was packed has a
        // length and checksum that agree with its cut content.
        if (isXmlPart(p.name) && !xmlComplete(content))
            return broken + " (" + partFailure(p.name, "часть записана не целиком") + ")";
    }
    return {};
}

}  // namespace tabulon
