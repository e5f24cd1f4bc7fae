#pragma once
// An INI file in memory: sections of key=value lines. Section and key names
// compare without regard to case, the first occurrence wins, values are
// trimmed. Lines the model does not understand are kept as they were.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class IniFile {
public:
    IniFile() = default;

    // How a load went: a missing file is the normal first start, anything
    // else that could not be read is worth telling the organiser about.
    struct LoadResult {
        enum class Status { Read, Missing, Unreadable };
        Status status = Status::Read;
        std::string message;  // Unreadable: names the file and why, in Russian
    };

    // Parses INI text: UTF-8 when it is well-formed UTF-8, else Windows-1251.
    static IniFile parse(std::string_view bytes);
    // Reads a file; a missing or unreadable file gives an empty model.
    // Only a regular file is opened: a folder, a device or a pipe in its
    // place is unreadable without being touched (a pipe would block).
    static IniFile load(const std::filesystem::path& path, LoadResult* result = nullptr);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, const std::string& fallback) const;
    // A whole number: decimal, or hexadecimal after "0x" or "$"; unreadable
    // gives the fallback.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // Any non-zero whole number is true; unreadable gives the fallback.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    std::string text() const;  // UTF-8, CR LF line ends
    bool save(const std::filesystem::path& path) const;

private:
    struct Line {
        std::string raw;  // the line as read, for lines kept verbatim
        std::string key;  // empty for verbatim lines
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;

    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
};

}  // namespace tabulon
