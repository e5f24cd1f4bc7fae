#pragma once
// The workbook the layouts draw into before anything is written: sheets of
// cells, each with a value and a style that the layouts build up one
// property at a time (palette indices, edges, alignments, line styles). The file writer cannot change
// a cell once written, so everything is settled here first, sorts included.
//
// Rows and columns count from 1, as on a sheet.

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabulon::book {

// A call the spreadsheet itself would refuse (a bad sheet name, a sort
// across merged cells, a number out of range). It ends the export.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Edge numbers of Borders(i).
enum class Edge { Left = 1, Right = 2, Top = 3, Bottom = 4 };

// The look of a cell in the workbook's own words. The layouts were first
// written against the automation's numbers; *FromCode below reads those
// numbers, so a layout can be checked against its description.
enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterAcross };
enum class VAlign { Top, Middle, Bottom, Justify, Distributed };
enum class LineStyle { None, Continuous, Dashed, Dotted, Double, DashDot, DashDotDot, SlantDashDot };
enum class Weight { Hairline, Thin, Medium, Thick };

// HorizontalAlignment 1 general, 2 left, 3 centre, 4 right, 5 fill,
// 6 justify, 7 centre across the selection.
HAlign horizontalFromCode(int code);
// VerticalAlignment 1 top, 2 centre, 3 bottom, 4 justify, 5 distributed.
VAlign verticalFromCode(int code);
// LineStyle 1 continuous, 3 or -4115 dashed, -4118 dotted, -4119 double,
// 4 dash-dot, 5 dash-dot-dot, 13 slanted dash-dot, -4142 none.
LineStyle lineStyleFromCode(int code);
// Weight 1 hairline, 2 thin, 3 medium, 4 thick.
Weight weightFromCode(int code);
// Each throws WorkbookError for a number the spreadsheet would refuse.

// Palette indices of the default palette, by the colour they show.
namespace colour {
inline constexpr int Black = 1;
inline constexpr int White = 2;
inline constexpr int Red = 3;
inline constexpr int Pink = 7;
inline constexpr int Turquoise = 8;
inline constexpr int LightGrey = 15;       // #C0C0C0
inline constexpr int Grey = 16;            // #808080
inline constexpr int LightTurquoise = 34;  // #CCFFFF
inline constexpr int LightGreen = 35;      // #CCFFCC
inline constexpr int LightYellow = 36;     // #FFFF99
inline constexpr int PaleBlue = 37;        // #99CCFF
inline constexpr int Rose = 38;            // #FF99CC
inline constexpr int Lavender = 39;        // #CC99FF
inline constexpr int Tan = 40;             // #FFCC99
inline constexpr int BlueGrey = 47;        // #666699
inline constexpr int Grey40 = 48;          // #969696
inline constexpr int NoFill = -4142;       // clears a fill
}  // namespace colour

enum class SortOrder { Ascending = 1, Descending = 2 };

// The default palette as 0xRRGGBB; throws for an index outside 1..56.
std::uint32_t paletteRgb(int colorIndex);

// A colour number as the layouts pass it (red in the low byte) as 0xRRGGBB.
std::uint32_t colorNumberToRgb(std::uint32_t colorNumber);

struct BorderLine {
    std::optional<LineStyle> lineStyle;
    std::optional<Weight> weight;
    auto operator<=>(const BorderLine&) const = default;
};

struct Style {
    std::optional<std::string> fontName;
    std::optional<double> fontSize;
    bool bold = false;
    bool italic = false;
    std::optional<std::uint32_t> fontRgb;  // 0xRRGGBB
    std::optional<int> fillIndex;          // palette index
    std::array<BorderLine, 4> edges{};     // by Edge − 1
    std::optional<HAlign> horizontal;
    std::optional<VAlign> vertical;
    bool wrap = false;
    int indent = 0;
    std::string numberFormat;

    const BorderLine& edge(Edge e) const { return edges[static_cast<int>(e) - 1]; }
    BorderLine& edge(Edge e) { return edges[static_cast<int>(e) - 1]; }
    bool isDefault() const { return *this == Style{}; }
    auto operator<=>(const Style&) const = default;
};

// What a cell shows: nothing, a number or a text. A formula keeps its text
// apart and shows its cached result.
struct Value {
    enum class Kind : std::uint8_t { Blank, Number, Text };

    Value() = default;
    Value(const Value& other);
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;

    // A value as the spreadsheet takes typed text: with the spaces around it
    // removed, -?[0-9]+(.[0-9]+)? is a number, "" is blank, anything else is
    // a text. Never a formula, whatever the text begins with.
    static Value typed(std::string text);
    bool isFormula() const { return formula_ != nullptr; }
    // The formula as set, "=" included; empty unless the cell holds one.
    const std::string& formula() const;
    void setFormula(std::string formula);

    double number = 0;
    std::string text;  // as set; for a formula, the cached result

private:
    // Few cells hold a formula: the rest pay for a pointer only.
    std::unique_ptr<std::string> formula_;

public:
    Kind kind = Kind::Blank;  // last: the padding after it ends the value, and a cell keeps its style there
};

// A cell's look is an entry of its workbook's style table (Sheet::style
// reads it); index 0 is the default look. A sheet of a few thousand rows has
// a few dozen looks, so a cell keeps the index alone.
struct Cell {
    // Value's padding takes the index: a cell is no larger than its value.
    [[no_unique_address]] Value value;
    std::uint32_t styleIndex = 0;
};

struct Rect {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool intersects(const Rect& o) const
    {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    bool operator==(const Rect&) const = default;
};

class Sheet;
class Workbook;

// Font of a range, one property at a time.
class FontRef {
public:
    FontRef& setName(std::string name);
    FontRef& setSize(double points);
    FontRef& setBold(bool on);
    FontRef& setItalic(bool on);
    FontRef& setColor(std::uint32_t colorNumber);  // red in the low byte
    FontRef& setColorIndex(int paletteIndex);

private:
    friend class Range;
    FontRef(Sheet& sheet, Rect rect) : sheet_(sheet), rect_(rect) {}
    Sheet& sheet_;
    Rect rect_;
};

// Fill of a range.
class InteriorRef {
public:
    InteriorRef& setColorIndex(int paletteIndex);

private:
    friend class Range;
    InteriorRef(Sheet& sheet, Rect rect) : sheet_(sheet), rect_(rect) {}
    Sheet& sheet_;
    Rect rect_;
};

// Borders(i), the outline of a range on one side, or, without an edge, all
// four edges of every cell of it.
class BordersRef {
public:
    BordersRef& setLineStyle(LineStyle style);
    BordersRef& setWeight(Weight weight);

private:
    friend class Range;
    BordersRef(Sheet& sheet, Rect rect, std::optional<Edge> edge) : sheet_(sheet), rect_(rect), edge_(edge) {}
    Rect target() const;
    Sheet& sheet_;
    Rect rect_;
    std::optional<Edge> edge_;
};

// A rectangle of one sheet; Cells(r, c) is a one-cell range. Formatting a
// cell of a merged area formats the whole area, and a value given to any
// cell of it lands in its top-left cell.
class Range {
public:
    Range& setValue(std::string text);  // as typed, see Value::typed
    Range& setFormula(std::string formula, std::string cachedResult);

    FontRef font() { return FontRef(*sheet_, formatted()); }
    InteriorRef interior() { return InteriorRef(*sheet_, formatted()); }
    BordersRef borders() { return BordersRef(*sheet_, formatted(), std::nullopt); }
    BordersRef borders(Edge edge) { return BordersRef(*sheet_, formatted(), edge); }

    Range& setHorizontalAlignment(HAlign alignment);
    Range& setVerticalAlignment(VAlign alignment);
    Range& setWrapText(bool on);
    Range& setIndentLevel(int level);
    Range& setNumberFormat(std::string format);

    // One cell of the top-left value; the other values are dropped and the
    // cells take the top-left cell's look, keeping their own edges.
    Range& merge();

    // Reorders the rows of the rectangle by one of its columns. Every row is
    // data; numbers come before texts (texts by the row sort's collation,
    // letter case ignored), descending reverses that, and blank cells go last
    // either way. Equal keys keep their order. Whole rows move, values and
    // styles alike. Refused across merged cells, as by the spreadsheet.
    Range& sort(int keyColumn, SortOrder order);

    const Rect& rect() const { return rect_; }

private:
    friend class Sheet;
    Range(Sheet& sheet, Rect rect) : sheet_(&sheet), rect_(rect) {}
    Rect formatted() const;
    Sheet* sheet_;
    Rect rect_;
};

class Sheet {
public:
    Range cell(int row, int col);
    Range range(int row1, int col1, int row2, int col2);

    const std::string& name() const { return name_; }
    void setName(std::string name);
    void setColumnWidth(int col, double width);
    void setRowHeight(int row, double points);
    void setDisplayGridlines(bool on) { gridlines_ = on; }
    void setZoom(int percent);

    // Reading back, for the writer and the checks.
    const Cell* find(int row, int col) const;
    const Value& value(int row, int col) const;
    const Style& style(int row, int col) const;
    int lastRow() const { return static_cast<int>(rows_.size()); }
    int lastCol(int row) const;
    const std::vector<Rect>& merges() const { return merges_; }
    const std::map<int, double>& columnWidths() const { return widths_; }
    const std::map<int, double>& rowHeights() const { return heights_; }
    bool displayGridlines() const { return gridlines_; }
    int zoom() const { return zoom_; }
    // The merged area holding the cell, if any.
    const Rect* mergeAt(int row, int col) const;

private:
    friend class Workbook;
    friend class Range;
    friend class FontRef;
    friend class InteriorRef;
    friend class BordersRef;
    Sheet(Workbook& book, std::string name) : book_(&book), name_(std::move(name)) {}

    Cell& at(int row, int col);
    Rect withMerges(Rect rect) const;
    // Changes the look of every cell of the rectangle by f. Each distinct
    // look met is changed and looked up once, so a column of equal cells
    // stays one entry of the table.
    template <class F>
    void forEach(const Rect& rect, F&& f)
    {
        auto changedFrom = [&](std::uint32_t index) {
            Style s = styleAt(index);
            f(s);
            return internStyle(s);
        };
        if (rect.row1 == rect.row2 && rect.col1 == rect.col2) {
            Cell& cell = at(rect.row1, rect.col1);
            cell.styleIndex = changedFrom(cell.styleIndex);
            return;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;  // old index, new index
        for (int r = rect.row1; r <= rect.row2; ++r)
            for (int c = rect.col1; c <= rect.col2; ++c) {
                Cell& cell = at(r, c);
                auto it = std::find_if(changed.begin(), changed.end(),
                                       [&](const auto& p) { return p.first == cell.styleIndex; });
                if (it == changed.end())
                    it = changed.insert(changed.end(), {cell.styleIndex, changedFrom(cell.styleIndex)});
                cell.styleIndex = it->second;
            }
    }
    const Style& styleAt(std::uint32_t index) const;
    std::uint32_t internStyle(const Style& style);
    void merge(Rect rect);
    void sort(const Rect& rect, int keyColumn, SortOrder order);

    Workbook* book_;
    std::string name_;
    std::vector<std::vector<Cell>> rows_;  // [row − 1][col − 1]
    int widest_ = 0;                       // the longest row so far
    std::vector<Rect> merges_;
    std::map<int, double> widths_;
    std::map<int, double> heights_;
    bool gridlines_ = true;
    int zoom_ = 100;
};

// A new workbook has one sheet, "Лист1", which is active.
class Workbook {
public:
    Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // A new sheet in front of the active one, named after the number of
    // sheets made so far, and made active.
    Sheet& addSheet();
    Sheet& sheet(int position);  // 1-based, left to right
    const Sheet& sheet(int position) const;
    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    Sheet& activeSheet() { return *sheets_[active_]; }
    int activePosition() const { return active_ + 1; }
    void activate(int position);

    // The looks of the cells, by Cell::styleIndex.
    const Style& styleAt(std::uint32_t index) const { return styles_[index]; }
    std::size_t styleCount() const { return styles_.size(); }

private:
    friend class Sheet;
    bool nameTaken(std::string_view name, const Sheet* except) const;
    std::uint32_t internStyle(const Style& style);

    struct StyleHash {
        std::size_t operator()(const Style& s) const noexcept;
    };

    std::deque<Style> styles_;  // a deque: a look read by reference stays put as others are added
    std::unordered_map<Style, std::uint32_t, StyleHash> styleIndex_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    int active_ = 0;
    int made_ = 0;
};

}  // namespace tabulon::book
