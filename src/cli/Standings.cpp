/*
 * Builds the JSON text of a run's standings by appending to one string, in a fixed key order. Each
 * string value, whether a grid cell, an author field or a message, passes through jsonString,
 * which does the escaping, while the keys and layout are literals. Rows are copied out of the grid
 * one at a time and written as arrays of strings, so figures stay quoted text.
 */
#include "cli/Standings.h"

#include "common/Utf8.h"

#include <cstdio>

namespace tabulon::cli {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `rest`, or 0.
std::size_t sequenceLength(std::string_view rest)
{
    // Reads the first byte unchecked, so `rest` must not be empty; jsonString calls it only while
    // bytes remain.
    const auto lead = static_cast<unsigned char>(rest[0]);
    // A continuation byte (0x80 to 0xBF) cannot start a sequence and gives 0.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > rest.size() || !utf8::isValid(rest.substr(0, length)))
        return 0;
    return length;
}

void appendArray(std::string& out, const std::vector<std::string>& items)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += jsonString(items[i]);
    }
    out += ']';
}

std::vector<std::string> rowOf(const Grid& grid, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < grid.colCount(); ++c)
        cells.push_back(grid.cell(c, row));
    return cells;
}

}  // namespace

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default: break;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(text.substr(i));
        if (length == 0) {
            // Only one byte is given up, so reading resumes at the next: E2 82 41 gives two U+FFFD
            // and then "A".
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    out += '"';
    return out;
}

std::string standingsJson(const std::string& competition, const RunState& state,
                          const std::vector<std::string>& messages)
{
    const Grid& grid = state.results;
    std::string out = "{\n  \"competition\": " + jsonString(competition) + ",\n  \"headers\": ";
    // Row 0 holds the headers; a grid without rows gives an empty array.
    appendArray(out, grid.rowCount() > 0 ? rowOf(grid, 0) : std::vector<std::string>());
    out += ",\n  \"rows\": [";
    for (int r = 1; r < grid.rowCount(); ++r) {
        out += r > 1 ? ",\n    " : "\n    ";
        appendArray(out, rowOf(grid, r));
    }
    // With no rows after the header, the bracket closes on the same line, giving [].
    out += grid.rowCount() > 1 ? "\n  ],\n  \"authors\": [" : "],\n  \"authors\": [";
    // The author table has no header row, so it is read from row 0, and its counter sets how many
    // rows count.
    for (int r = 0; r < state.authors.counter; ++r) {
        out += r > 0 ? ",\n    " : "\n    ";
        out += "{\"author\": " + jsonString(state.authors.grid.cell(0, r)) +
               ", \"title\": " + jsonString(state.authors.grid.cell(1, r)) + "}";
    }
    out += state.authors.counter > 0 ? "\n  ],\n  \"messages\": " : "],\n  \"messages\": ";
    appendArray(out, messages);
    out += "\n}\n";
    return out;
}

}  // namespace tabulon::cli
