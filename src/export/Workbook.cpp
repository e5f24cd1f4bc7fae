/*
 * Holds a whole workbook in memory while it is drawn, so that cells can still be restyled, merged
 * and sorted. A call on a Range or one of its formatting proxies becomes an edit of a rectangle:
 * Sheet::forEach copies the style of a cell, changes the copy and interns it in the workbook's
 * table, and the cell keeps only the index. Cells come into being when Sheet::at first touches
 * them, whereas reads of absent cells give a shared blank value and the default style. Arguments
 * are checked before anything changes, so a refused call leaves the sheet as it was.
 */
#include "export/Workbook.h"

#include "common/Convert.h"
#include "common/Utf8.h"
#include "grid/Collation.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace tabulon::book {

namespace {

// The sheet limits of the xlsx format, 2^20 rows by 2^14 columns, both inclusive because counting
// starts at 1.
constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;

// The spreadsheet's default 56-colour palette.
constexpr std::uint32_t Palette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Digits are required on both sides of a point: "-12.5" passes, while "1.", ".5", "+3" and "1e5"
// remain texts.
bool isNumberText(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    // Advances the shared position i over a run of digits and tells whether there was at least
    // one.
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    // Anything left over makes it a text: "12 kg" stops at i = 2 of 5.
    return i == t.size();
}

void checkCell(int row, int col)
{
    if (row < 1 || row > MaxRows || col < 1 || col > MaxCols)
        throw WorkbookError("cell (" + std::to_string(row) + ", " + std::to_string(col) + ") is off the sheet");
}

// Sort key groups in ascending order; blanks are placed apart.
int compareKeys(const Value& a, const Value& b)
{
    // A key that is not a Number is compared as text, so the caller must deal with blanks first.
    const bool an = a.kind == Value::Kind::Number, bn = b.kind == Value::Kind::Number;
    if (an != bn)
        return an ? -1 : 1;
    if (an)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    return collate(a.text, b.text);
}

// Handed out by reference for cells that do not exist, so these two must outlive every call.
const Value BlankValue{};
const std::string NoFormula;

}  // namespace

// Relies on the enumerators standing in code order: code 3 becomes 2, Center. Reordering HAlign
// would silently shift the alignments; the same goes for VAlign and Weight below.
HAlign horizontalFromCode(int code)
{
    if (code < 1 || code > 7)
        throw WorkbookError("horizontal alignment " + std::to_string(code));
    return static_cast<HAlign>(code - 1);
}

VAlign verticalFromCode(int code)
{
    if (code < 1 || code > 5)
        throw WorkbookError("vertical alignment " + std::to_string(code));
    return static_cast<VAlign>(code - 1);
}

// These codes are sparse and partly negative, so they are mapped one by one instead of by an
// offset.
LineStyle lineStyleFromCode(int code)
{
    switch (code) {
    case -4142: return LineStyle::None;
    case 1: return LineStyle::Continuous;
    case 3:
    case -4115: return LineStyle::Dashed;
    case -4118: return LineStyle::Dotted;
    case -4119: return LineStyle::Double;
    case 4: return LineStyle::DashDot;
    case 5: return LineStyle::DashDotDot;
    case 13: return LineStyle::SlantDashDot;
    default: throw WorkbookError("line style " + std::to_string(code));
    }
}

Weight weightFromCode(int code)
{
    if (code < 1 || code > 4)
        throw WorkbookError("border weight " + std::to_string(code));
    return static_cast<Weight>(code - 1);
}

// The index counts from 1 and the table from 0: index 3 reads Palette[2], 0xFF0000.
std::uint32_t paletteRgb(int colorIndex)
{
    if (colorIndex < 1 || colorIndex > 56)
        throw WorkbookError("no palette colour " + std::to_string(colorIndex));
    return Palette[colorIndex - 1];
}

// Swaps the outer bytes and keeps the middle one: 0x112233 becomes 0x332211. Bits above the low 24
// are dropped.
std::uint32_t colorNumberToRgb(std::uint32_t n)
{
    return ((n & 0xFF) << 16) | (n & 0xFF00) | ((n >> 16) & 0xFF);
}

// The text is kept as given, spaces included, even when it reads as a number: " 12 " has number 12
// and text " 12 ".
Value Value::typed(std::string text)
{
    Value v;
    if (text.empty())
        return v;
    const std::string_view t = trimText(text);
    if (isNumberText(t)) {
        v.kind = Kind::Number;
        // strtod needs a terminated string, which a view does not promise, hence the copy.
        v.number = std::strtod(std::string(t).c_str(), nullptr);
    } else {
        v.kind = Kind::Text;
    }
    // t can be a view into text, so the move has to wait until t is no longer used.
    v.text = std::move(text);
    return v;
}

// The formula is held by a unique_ptr and must be cloned; Range::setValue and setFormula copy one
// Value into many cells.
Value::Value(const Value& other)
    : number(other.number), text(other.text),
      formula_(other.formula_ ? std::make_unique<std::string>(*other.formula_) : nullptr), kind(other.kind)
{
}

// The copy is built in full and then moved in. The move cannot throw, so a failed allocation
// leaves the target untouched.
Value& Value::operator=(const Value& other)
{
    if (this != &other)
        *this = Value(other);
    return *this;
}

const std::string& Value::formula() const
{
    return formula_ ? *formula_ : NoFormula;
}

// An empty formula drops the pointer, because isFormula() tests nothing else. The kind, number and
// text stay as they are.
void Value::setFormula(std::string formula)
{
    if (formula.empty())
        formula_.reset();
    else
        formula_ = std::make_unique<std::string>(std::move(formula));
}

// --- formatting proxies -------------------------------------------------

FontRef& FontRef::setName(std::string name)
{
    // The function runs once for each distinct look, so the name is copied and must not be moved
    // out.
    sheet_.forEach(rect_, [&](Style& s) { s.fontName = name; });
    return *this;
}

FontRef& FontRef::setSize(double points)
{
    // Stated as a negated range so that NaN, for which both comparisons are false, is refused too.
    if (!(points >= 1 && points <= 409))
        throw WorkbookError("font size out of range");
    sheet_.forEach(rect_, [&](Style& s) { s.fontSize = points; });
    return *this;
}

FontRef& FontRef::setBold(bool on)
{
    sheet_.forEach(rect_, [&](Style& s) { s.bold = on; });
    return *this;
}

FontRef& FontRef::setItalic(bool on)
{
    sheet_.forEach(rect_, [&](Style& s) { s.italic = on; });
    return *this;
}

FontRef& FontRef::setColor(std::uint32_t colorNumber)
{
    const std::uint32_t rgb = colorNumberToRgb(colorNumber & 0xFFFFFF);
    sheet_.forEach(rect_, [&](Style& s) { s.fontRgb = rgb; });
    return *this;
}

// Stores the resolved colour in the same field as setColor, so the later of the two calls wins. A
// fill keeps its palette index instead.
FontRef& FontRef::setColorIndex(int paletteIndex)
{
    const std::uint32_t rgb = paletteRgb(paletteIndex);
    sheet_.forEach(rect_, [&](Style& s) { s.fontRgb = rgb; });
    return *this;
}

InteriorRef& InteriorRef::setColorIndex(int paletteIndex)
{
    // "None" clears the fill; anything else must be a palette entry.
    std::optional<int> fill;
    if (paletteIndex != colour::NoFill) {
        // Called only for its exception on a bad index; the colour is not needed.
        paletteRgb(paletteIndex);
        fill = paletteIndex;
    }
    sheet_.forEach(rect_, [&](Style& s) { s.fillIndex = fill; });
    return *this;
}

// An edge of a range is the outline on that side: the left edge of its
// first column, the bottom edge of its last row. Without an edge, every edge
// of every cell, the lines inside included.
Rect BordersRef::target() const
{
    // For rows 2 to 5 and columns 3 to 6, Right narrows the target to column 6 of rows 2 to 5.
    if (!edge_)
        return rect_;
    Rect r = rect_;
    switch (*edge_) {
    case Edge::Left: r.col2 = r.col1; break;
    case Edge::Right: r.col1 = r.col2; break;
    case Edge::Top: r.row2 = r.row1; break;
    case Edge::Bottom: r.row1 = r.row2; break;
    }
    return r;
}

// Line style and weight are separate fields, so they can be set in either order. LineStyle::None
// is a stored value, distinct from a style never set.
BordersRef& BordersRef::setLineStyle(LineStyle style)
{
    sheet_.forEach(target(), [&](Style& s) {
        if (edge_)
            s.edge(*edge_).lineStyle = style;
        else
            for (auto& e : s.edges)
                e.lineStyle = style;
    });
    return *this;
}

BordersRef& BordersRef::setWeight(Weight w)
{
    sheet_.forEach(target(), [&](Style& s) {
        if (edge_)
            s.edge(*edge_).weight = w;
        else
            for (auto& e : s.edges)
                e.weight = w;
    });
    return *this;
}

// --- Range --------------------------------------------------------------

Rect Range::formatted() const
{
    // Uses the merges of this moment. A proxy keeps the rectangle it was made with, so a later
    // merge does not widen it.
    return sheet_->withMerges(rect_);
}

Range& Range::setValue(std::string text)
{
    Value v = Value::typed(std::move(text));
    for (int r = rect_.row1; r <= rect_.row2; ++r)
        for (int c = rect_.col1; c <= rect_.col2; ++c) {
            // The top-left cell may lie outside this range: with rows 2 to 3 of columns 2 to 3
            // merged, a value for (3, 3) goes to (2, 2).
            const Rect* m = sheet_->mergeAt(r, c);
            sheet_->at(m ? m->row1 : r, m ? m->col1 : c).value = v;
        }
    return *this;
}

Range& Range::setFormula(std::string formula, std::string cachedResult)
{
    if (formula.empty() || formula[0] != '=')
        throw WorkbookError("a formula begins with \"=\"");
    // The kind comes from the cached result, so a formula showing "12" sorts as a number. With an
    // empty result the kind is Blank although isFormula() is true.
    Value v = Value::typed(std::move(cachedResult));
    v.setFormula(std::move(formula));
    for (int r = rect_.row1; r <= rect_.row2; ++r)
        for (int c = rect_.col1; c <= rect_.col2; ++c) {
            const Rect* m = sheet_->mergeAt(r, c);
            sheet_->at(m ? m->row1 : r, m ? m->col1 : c).value = v;
        }
    return *this;
}

Range& Range::setHorizontalAlignment(HAlign alignment)
{
    sheet_->forEach(formatted(), [&](Style& s) { s.horizontal = alignment; });
    return *this;
}

Range& Range::setVerticalAlignment(VAlign alignment)
{
    sheet_->forEach(formatted(), [&](Style& s) { s.vertical = alignment; });
    return *this;
}

Range& Range::setWrapText(bool on)
{
    sheet_->forEach(formatted(), [&](Style& s) { s.wrap = on; });
    return *this;
}

Range& Range::setIndentLevel(int level)
{
    if (level < 0 || level > 15)
        throw WorkbookError("indent level " + std::to_string(level));
    sheet_->forEach(formatted(), [&](Style& s) { s.indent = level; });
    return *this;
}

Range& Range::setNumberFormat(std::string format)
{
    sheet_->forEach(formatted(), [&](Style& s) { s.numberFormat = format; });
    return *this;
}

Range& Range::merge()
{
    sheet_->merge(rect_);
    return *this;
}

Range& Range::sort(int keyColumn, SortOrder order)
{
    sheet_->sort(rect_, keyColumn, order);
    return *this;
}

// --- Sheet --------------------------------------------------------------

Range Sheet::cell(int row, int col)
{
    checkCell(row, col);
    return Range(*this, Rect{row, col, row, col});
}

// The corners may come in any order: (5, 3) and (2, 1) give rows 2 to 5, columns 1 to 3. The loops
// over a Rect count on row1 <= row2 and col1 <= col2.
Range Sheet::range(int row1, int col1, int row2, int col2)
{
    checkCell(row1, col1);
    checkCell(row2, col2);
    return Range(*this, Rect{std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)});
}

void Sheet::setName(std::string name)
{
    // Invalid UTF-8 counts as length 0 and is refused with the empty name. That test must come
    // first, since front() and back() need a non-empty string.
    const std::size_t length = utf8::isValid(name) ? utf8::length(name) : 0;
    if (length == 0 || length > 31 || name.find_first_of(":\\/?*[]") != std::string::npos || name.front() == '\'' ||
        name.back() == '\'')
        throw WorkbookError("sheet name \"" + name + "\" is not allowed");
    // The sheet itself is excepted, so it can be given its own name again or a new letter case of
    // it.
    if (book_->nameTaken(name, this))
        throw WorkbookError("a sheet named \"" + name + "\" exists");
    name_ = std::move(name);
}

void Sheet::setColumnWidth(int col, double width)
{
    // Row 1 is always on the sheet, so this tests the column alone.
    checkCell(1, col);
    if (!(width >= 0 && width <= 255))
        throw WorkbookError("column width out of range");
    widths_[col] = width;
}

void Sheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    if (!(points >= 0 && points <= 409))
        throw WorkbookError("row height out of range");
    heights_[row] = points;
}

void Sheet::setZoom(int percent)
{
    if (percent < 10 || percent > 400)
        throw WorkbookError("zoom out of range");
    zoom_ = percent;
}

// Rows differ in length, each reaching only to its furthest touched cell. The pointer is good only
// until that row grows.
const Cell* Sheet::find(int row, int col) const
{
    if (row < 1 || row > static_cast<int>(rows_.size()))
        return nullptr;
    const auto& cells = rows_[row - 1];
    if (col < 1 || col > static_cast<int>(cells.size()))
        return nullptr;
    return &cells[col - 1];
}

const Value& Sheet::value(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? c->value : BlankValue;
}

const Style& Sheet::style(int row, int col) const
{
    const Cell* c = find(row, col);
    return styleAt(c ? c->styleIndex : 0);
}

const Style& Sheet::styleAt(std::uint32_t index) const
{
    return book_->styleAt(index);
}

std::uint32_t Sheet::internStyle(const Style& style)
{
    return book_->internStyle(style);
}

// Counts cells that were merely formatted as well as those with a value; 0 for a row that is
// absent.
int Sheet::lastCol(int row) const
{
    return row >= 1 && row <= lastRow() ? static_cast<int>(rows_[row - 1].size()) : 0;
}

// Merged areas never overlap, as Sheet::merge absorbs those it meets, so the first hit is the only
// one. The pointer does not survive a later merge.
const Rect* Sheet::mergeAt(int row, int col) const
{
    for (const Rect& m : merges_)
        if (m.contains(row, col))
            return &m;
    return nullptr;
}

// Creates the cell if needed; row and col must be at least 1. The reference holds until the same
// row grows.
Cell& Sheet::at(int row, int col)
{
    if (static_cast<int>(rows_.size()) < row)
        rows_.resize(row);
    auto& cells = rows_[row - 1];
    if (static_cast<int>(cells.size()) < col) {
        // The rows of a sheet mostly come out as wide as one another, and
        // are filled a cell at a time: a row grows by doubling, but no
        // further than the widest row so far, so it is not left with room
        // for cells it will never have.
        const std::size_t wanted = static_cast<std::size_t>(col);
        if (cells.capacity() < wanted) {
            std::size_t room = std::max(wanted, 2 * cells.capacity());
            // With widest_ at 10 and a capacity of 8, column 9 would ask for 16 and gets 10.
            // Column 11 is past widest_, so doubling from 10 to 20 stands.
            if (col <= widest_)
                room = std::min(room, static_cast<std::size_t>(widest_));
            cells.reserve(room);
        }
        cells.resize(wanted);
        widest_ = std::max(widest_, col);
    }
    return cells[col - 1];
}

// A rectangle that cuts a merged area is widened to take all of it, and
// again for any area the widening reaches.
Rect Sheet::withMerges(Rect rect) const
{
    // One pass can miss an area it has already gone by. Take columns 1 to 2 of row 1, with
    // (2,1)-(3,1) listed before (1,2)-(2,2): the second area widens the rectangle to row 2, and
    // only the next pass finds the first and reaches row 3.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Rect& m : merges_) {
            if (!rect.intersects(m))
                continue;
            const Rect wider{std::min(rect.row1, m.row1), std::min(rect.col1, m.col1), std::max(rect.row2, m.row2),
                             std::max(rect.col2, m.col2)};
            if (!(wider == rect)) {
                rect = wider;
                grown = true;
            }
        }
    }
    return rect;
}

void Sheet::merge(Rect rect)
{
    rect = withMerges(rect);
    // After the widening, an area that intersects lies wholly inside, so it can be dropped; this
    // keeps merges_ free of overlaps.
    std::erase_if(merges_, [&](const Rect& m) { return rect.intersects(m); });
    if (rect.row1 == rect.row2 && rect.col1 == rect.col2)
        return;
    // The merged cell keeps the top-left value and look; the outline of the
    // area is drawn by the edges of its own cells, so those stay.
    const std::uint32_t anchor = at(rect.row1, rect.col1).styleIndex;
    for (int r = rect.row1; r <= rect.row2; ++r)
        for (int c = rect.col1; c <= rect.col2; ++c) {
            if (r == rect.row1 && c == rect.col1)
                continue;
            // Creates the absent cells too, so each cell of the area can carry its edges.
            Cell& cell = at(r, c);
            // Equal looks share one index, so an equal index means the edges match as well.
            if (cell.styleIndex != anchor) {
                Style look = styleAt(anchor);
                look.edges = styleAt(cell.styleIndex).edges;
                cell.styleIndex = internStyle(look);
            }
            cell.value = Value{};
        }
    merges_.push_back(rect);
}

void Sheet::sort(const Rect& rect, int keyColumn, SortOrder order)
{
    if (keyColumn < rect.col1 || keyColumn > rect.col2)
        throw WorkbookError("the sort key lies outside the sorted range");
    for (const Rect& m : merges_)
        if (rect.intersects(m))
            throw WorkbookError("a range with merged cells cannot be sorted");

    const int count = rect.row2 - rect.row1 + 1;
    // Row numbers are sorted instead of cells: afterwards rows[i] is the row whose cells belong at
    // position i.
    std::vector<int> rows(count);
    for (int i = 0; i < count; ++i)
        rows[i] = rect.row1 + i;
    const bool descending = order == SortOrder::Descending;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        // Read through value(), which does not grow the sheet for absent cells.
        const Value& ka = value(a, keyColumn);
        const Value& kb = value(b, keyColumn);
        const bool blankA = ka.kind == Value::Kind::Blank, blankB = kb.kind == Value::Kind::Blank;
        // Settled before the direction is looked at, so blanks end up last either way. Two blanks
        // compare as equal.
        if (blankA || blankB)
            return !blankA && blankB;
        const int cmp = compareKeys(ka, kb);
        // Testing cmp > 0 instead of negating the ascending result keeps equal keys false both
        // ways, as stable_sort requires. Keys 3, "b", blank, 10 come out descending as "b", 10, 3,
        // blank.
        return descending ? cmp > 0 : cmp < 0;
    });

    // Each cell moves once: out into its new order, then back in place.
    std::vector<std::vector<Cell>> moved(count);
    // Everything is taken out before anything is put back, since a target row may be the source of
    // a later one.
    for (int i = 0; i < count; ++i) {
        moved[i].reserve(static_cast<std::size_t>(rect.col2 - rect.col1 + 1));
        for (int c = rect.col1; c <= rect.col2; ++c) {
            const bool held = c <= lastCol(rows[i]);  // false past the last row as well
            moved[i].push_back(held ? std::move(rows_[rows[i] - 1][c - 1]) : Cell{});
        }
    }
    // Writing through at() creates the cells that were absent. Cells outside the rectangle's
    // columns stay put, and so do row heights.
    for (int i = 0; i < count; ++i)
        for (int c = rect.col1; c <= rect.col2; ++c)
            at(rect.row1 + i, c) = std::move(moved[i][c - rect.col1]);
}

// --- Workbook -----------------------------------------------------------

Workbook::Workbook()
{
    // Must come first: a new Cell has styleIndex 0, and absent cells are read as style 0, so that
    // entry has to be the default look.
    internStyle(Style{});
    addSheet();
}

std::size_t Workbook::StyleHash::operator()(const Style& s) const noexcept
{
    std::size_t h = 0;
    // Mixes h into itself as well, so the order of the calls counts.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(s.fontName ? std::hash<std::string>{}(*s.fontName) : 1);
    mix(s.fontSize ? std::hash<double>{}(*s.fontSize) : 2);
    mix(static_cast<std::size_t>(s.bold) | static_cast<std::size_t>(s.italic) << 1 |
        static_cast<std::size_t>(s.wrap) << 2 | static_cast<std::size_t>(s.indent) << 3);
    // An unset colour takes a value just above the 24-bit range, so it differs from black, which
    // is 0.
    mix(s.fontRgb ? *s.fontRgb : 1u << 24);
    mix(s.fillIndex ? static_cast<std::size_t>(*s.fillIndex) + 0x10000 : 0);
    // Adding 1 leaves 0 for unset. A weight is at most 4 and fits the low four bits: Continuous
    // with Thin gives 2 << 4 | 2 = 34.
    for (const BorderLine& e : s.edges)
        mix((e.lineStyle ? static_cast<std::size_t>(*e.lineStyle) + 1 : 0) << 4 |
            (e.weight ? static_cast<std::size_t>(*e.weight) + 1 : 0));
    mix((s.horizontal ? static_cast<std::size_t>(*s.horizontal) + 1 : 0) << 4 |
        (s.vertical ? static_cast<std::size_t>(*s.vertical) + 1 : 0));
    mix(std::hash<std::string>{}(s.numberFormat));
    return h;
}

std::uint32_t Workbook::internStyle(const Style& style)
{
    // The size before the append is the index the new entry will get. Entries are never removed,
    // so an index held by a cell stays good.
    const auto [it, fresh] = styleIndex_.try_emplace(style, static_cast<std::uint32_t>(styles_.size()));
    if (fresh)
        styles_.push_back(style);
    return it->second;
}

Sheet& Workbook::addSheet()
{
    ++made_;
    // The new sheet takes the active one's place and pushes it to the right. Sheets are held by
    // pointer, so existing references and ranges survive the insertion.
    const int at = sheets_.empty() ? 0 : active_;
    // Sheet's constructor is private to its friends, so make_unique could not call it.
    sheets_.insert(sheets_.begin() + at, std::unique_ptr<Sheet>(new Sheet(*this, "Лист" + std::to_string(made_))));
    active_ = at;
    return *sheets_[at];
}

Sheet& Workbook::sheet(int position)
{
    if (position < 1 || position > sheetCount())
        throw WorkbookError("no sheet " + std::to_string(position));
    return *sheets_[position - 1];
}

const Sheet& Workbook::sheet(int position) const
{
    // The non-const overload changes nothing; the cast only shares its range check.
    return const_cast<Workbook*>(this)->sheet(position);
}

void Workbook::activate(int position)
{
    // Called for its range check, which must throw before active_ changes.
    sheet(position);
    active_ = position - 1;
}

bool Workbook::nameTaken(std::string_view name, const Sheet* except) const
{
    // Names are compared by collation, so two that differ only in letter case clash.
    for (const auto& s : sheets_)
        if (s.get() != except && collate(s->name(), name) == 0)
            return true;
    return false;
}

}  // namespace tabulon::book
