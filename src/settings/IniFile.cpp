/*
 * Turns INI text into an ordered model of sections and lines and prints it back, so that lines
 * nobody wrote to keep the text they were read with. parse fills the model, the typed readers go
 * through value, the typed writers go through writeString, and save prints the model with text. A
 * line's raw text decides how it is printed: while it is there it is printed as is, and
 * writeString clears it so that text builds the line from key and value.
 */
#include "settings/IniFile.h"

#include "common/Convert.h"
#include "common/Cp1251.h"
#include "common/FileIo.h"
#include "common/Utf8.h"

#include <algorithm>

namespace tabulon {

namespace {

// Works without the locale; bytes of multi-byte UTF-8 characters pass through unchanged.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are ASCII in every file this program writes; other characters
// compare exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// The returned views point into the argument, which must outlive them. A break at the very end
// adds no empty last line, so "a\r\n" gives one line and repeated load and save does not grow the
// file.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF counts as one break, while a lone CR or LF also ends a line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

IniFile IniFile::parse(std::string_view bytes)
{
    std::string text = utf8::isValid(bytes) ? std::string(bytes) : cp1251::decode(bytes);
    // Editors that add a byte-order mark on every save can stack several;
    // they go in one cut, however many there are.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::size_t marks = 0;
    // Once marks reaches the end of the text, substr gives an empty view and the loop stops. Two
    // marks make 6 bytes to erase.
    while (std::string_view(text).substr(marks, kMark.size()) == kMark)
        marks += kMark.size();
    text.erase(0, marks);

    IniFile ini;
    // Where plain lines go: the preamble first, then the newest section. It has to be taken again
    // after each push_back to sections_, which may move the sections and leave the old pointer
    // dangling.
    std::vector<Line>* target = &ini.preamble_;
    for (std::string_view raw : splitLines(text)) {
        const std::string_view t = trimText(raw);
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            // A "[" with no "]" is no header; the line falls through and is kept like an ordinary
            // one.
            if (close != std::string_view::npos) {
                Section s;
                // For "[Liga]" the bracket closes at index 5, so 4 characters are taken.
                s.name = std::string(trimText(t.substr(1, close - 1)));
                ini.sections_.push_back(std::move(s));
                target = &ini.sections_.back().lines;
                continue;
            }
        }
        Line line;
        line.raw = std::string(raw);
        const auto eq = t.find('=');
        // The first "=" splits the line: "a = b=c" gives key "a" and value "b=c". Comment lines
        // and lines without "=" keep an empty key, which lookups skip.
        if (eq != std::string_view::npos && !t.empty() && t.front() != ';') {
            line.key = std::string(trimText(t.substr(0, eq)));
            line.value = std::string(trimText(t.substr(eq + 1)));
        }
        target->push_back(std::move(line));
    }
    return ini;
}

// The type is asked for first and only a regular file is read. The outcome is collected locally
// because callers may pass no result.
IniFile IniFile::load(const std::filesystem::path& path, LoadResult* result)
{
    LoadResult outcome;
    auto unreadable = [&](const std::string& why) {
        outcome.status = LoadResult::Status::Unreadable;
        outcome.message = "Не удалось прочитать файл настроек " + pathText(path) + ": " + why + ".";
    };
    std::optional<std::string> bytes;
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    // Tested before ec, because the error code can be set for a missing path too, and a missing
    // file is not reported as unreadable.
    if (type == std::filesystem::file_type::not_found) {
        outcome.status = LoadResult::Status::Missing;
    } else if (ec) {
        unreadable("нет доступа к файлу");
    } else if (type == std::filesystem::file_type::directory) {
        unreadable("это папка");
    } else if (type != std::filesystem::file_type::regular) {
        unreadable("это не обычный файл");
    } else {
        bytes = readWholeFile(path);
        if (!bytes)
            unreadable("файл не открывается для чтения");
    }
    if (result)
        *result = outcome;
    // An empty file still counts as read: bytes holds an empty string and parse gives an empty
    // model.
    return bytes ? parse(*bytes) : IniFile();
}

// The pointer is good only until a section is added. With duplicate names the first is found, so
// later ones are neither read nor changed, yet text still prints them.
IniFile::Section* IniFile::findSection(std::string_view name)
{
    for (auto& s : sections_)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const
{
    for (const auto& s : sections_)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

// Tells an absent key (no value) from a key with nothing after "=" (an empty string).
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    for (const auto& line : s->lines)
        if (!line.key.empty() && sameName(line.key, key))
            return line.value;
    return std::nullopt;
}

// "key=" gives the empty string here, not the fallback; the number and bool readers take the
// fallback for it.
std::string IniFile::readString(std::string_view section, std::string_view key, const std::string& fallback) const
{
    auto v = value(section, key);
    return v ? *v : fallback;
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const
{
    const auto v = value(section, key);
    if (!v || v->empty())
        return fallback;
    const auto n = parseWholeNumber(*v);
    return n ? *n : fallback;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    const auto v = value(section, key);
    if (!v || v->empty())
        return fallback;
    const auto n = parseWholeNumber(*v);
    return n ? *n != 0 : fallback;
}

// Changes the first matching key in place or adds a new one. A changed line keeps the key as the
// file spells it but loses its spacing: "speed = 5" set to 7 is printed as "speed=7".
void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        // Taken after push_back, since only then is the new section's place settled.
        s = &sections_.back();
    }
    for (auto& line : s->lines) {
        if (!line.key.empty() && sameName(line.key, key)) {
            line.value = std::string(value);
            // Without this, text would go on printing the old line.
            line.raw.clear();
            return;
        }
    }
    // New keys go after the section's last key, before trailing blank lines.
    auto pos = s->lines.end();
    // The begin test must come first, as there is nothing before begin to look at. Lines written
    // earlier also have an empty raw, so the key test is what keeps them from passing for blank
    // ones. A comment line stops the walk.
    while (pos != s->lines.begin() && std::prev(pos)->key.empty() && trimText(std::prev(pos)->raw).empty())
        --pos;
    s->lines.insert(pos, Line{std::string(), std::string(key), std::string(value)});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::string IniFile::text() const
{
    std::string out;
    auto emit = [&out](const Line& line) {
        // A blank line has neither key nor raw and takes the other branch, giving just the line
        // end.
        if (!line.key.empty() && line.raw.empty())
            out += line.key + "=" + line.value;
        else
            out += line.raw;
        out += "\r\n";
    };
    for (const auto& line : preamble_)
        emit(line);
    for (const auto& s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const auto& line : s.lines)
            emit(line);
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& path) const
{
    std::error_code ec;
    // A bare file name has no parent folder to create. The result comes from the write alone, not
    // from ec.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    return writeFileAtomically(path, text());
}

}  // namespace tabulon
