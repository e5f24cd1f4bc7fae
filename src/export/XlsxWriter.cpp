#include "export/XlsxWriter.h"

#include "common/Utf8.h"
#include "export/PackageCheck.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tabulon {

namespace {

using book::Style;
using book::Value;

// 0 means "unset" to the library, so black has a code of its own.
lxw_color_t libraryColor(std::uint32_t rgb)
{
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// An edge's line style and weight, set apart, become one file line style.
// A weight alone draws a continuous line, as in the spreadsheet.
std::uint8_t fileLine(const book::BorderLine& e)
{
    using book::LineStyle;
    using book::Weight;
    if (!e.lineStyle && !e.weight)
        return LXW_BORDER_NONE;
    const LineStyle style = e.lineStyle.value_or(LineStyle::Continuous);
    const Weight w = e.weight.value_or(Weight::Thin);
    if (style == LineStyle::None)
        return LXW_BORDER_NONE;
    if (w == Weight::Hairline)
        return LXW_BORDER_HAIR;
    const bool heavy = w == Weight::Medium || w == Weight::Thick;
    switch (style) {
    case LineStyle::Dashed: return heavy ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case LineStyle::Dotted: return LXW_BORDER_DOTTED;
    case LineStyle::Double: return LXW_BORDER_DOUBLE;
    case LineStyle::DashDot: return heavy ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case LineStyle::DashDotDot: return heavy ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case LineStyle::SlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    default: return w == Weight::Thick ? LXW_BORDER_THICK : (heavy ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    }
}

std::uint8_t horizontalCode(book::HAlign alignment)
{
    // In the enum's order, after the library's "none".
    static constexpr std::uint8_t map[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT,    LXW_ALIGN_CENTER,       LXW_ALIGN_RIGHT,
                                           LXW_ALIGN_FILL, LXW_ALIGN_JUSTIFY, LXW_ALIGN_CENTER_ACROSS};
    return map[static_cast<int>(alignment)];
}

std::uint8_t verticalCode(book::VAlign alignment)
{
    static constexpr std::uint8_t map[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM,
                                           LXW_ALIGN_VERTICAL_JUSTIFY, LXW_ALIGN_VERTICAL_DISTRIBUTED};
    return map[static_cast<int>(alignment)];
}

// The library shares a format between all cells that use it and fixes it
// once a cell is written, so each distinct style gets one format, made the
// first time it is met. The workbook keeps each distinct style once, so its
// index names it.
class Formats {
public:
    Formats(lxw_workbook* wb, const book::Workbook& book) : wb_(wb), book_(book), made_(book.styleCount()) {}

    lxw_format* get(std::uint32_t styleIndex)
    {
        const Style& s = book_.styleAt(styleIndex);
        if (s.isDefault())
            return nullptr;
        lxw_format*& f = made_[styleIndex];
        if (!f)
            f = make(s);
        return f;
    }

private:
    lxw_format* make(const Style& s)
    {
        lxw_format* f = workbook_add_format(wb_);
        configureFormat(f, s);
        return f;
    }

    lxw_workbook* wb_;
    const book::Workbook& book_;
    std::vector<lxw_format*> made_;  // by style index, null until met
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::size_t utf16Units(std::string_view text)
{
    std::size_t units = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    return units;
}

// The library's failures in the user's words; the save's message around it
// names the file.
std::string libraryFailure(lxw_error e)
{
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return "не хватило памяти";
    case LXW_ERROR_CREATING_XLSX_FILE: return "файл не удалось создать";
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return "не удалось записать или прочитать рабочие файлы в папке временных файлов системы";
    case LXW_ERROR_ZIP_FILE_OPERATION: return "ошибка записи (возможно, на диске нет места)";
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return "не удалось упаковать книгу";
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED: return "имя листа длиннее 31 знака";
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER: return "в имени листа недопустимый знак";
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE: return "имя листа начинается или кончается апострофом";
    case LXW_ERROR_SHEETNAME_ALREADY_USED: return "лист с таким именем уже есть";
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED: return "слишком длинное значение свойства";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return "текст длиннее 32767 знаков";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return "ячейка за пределами листа";
    case LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED:
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED: return "слишком длинная ссылка или слишком много ссылок";
    default: return "внутренняя ошибка записи книги (код " + std::to_string(static_cast<int>(e)) + ")";
    }
}

std::string cellName(lxw_row_t row, lxw_col_t col)
{
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, row, col);
    return name;
}

// One sheet's cells on their way into the file, with what had to give way
// to the file's limits.
class SheetCells {
public:
    SheetCells(lxw_worksheet* ws, const std::string& sheetName, std::vector<std::string>* notes)
        : ws_(ws), sheetName_(sheetName), notes_(notes)
    {
    }

    lxw_error write(lxw_row_t row, lxw_col_t col, const Value& v, lxw_format* format)
    {
        if (v.isFormula()) {
            // The formula is kept without its "=": the file stores it bare.
            const std::string formula = fileSafeText(std::string_view(v.formula()).substr(1), false);
            if (utf16Units(formula) <= kMaxFormulaUnits) {
                if (v.kind == Value::Kind::Number)
                    return worksheet_write_formula_num(ws_, row, col, formula.c_str(), format, v.number);
                const std::string shown = fitted(fileSafeText(v.text, false), row, col);
                return worksheet_write_formula_str(ws_, row, col, formula.c_str(), format, shown.c_str());
            }
            note("Формула в ячейке " + cellName(row, col) + " листа \"" + sheetName_ + "\" длиннее " +
                 std::to_string(kMaxFormulaUnits) + " знаков: записан только её текст");
        }
        switch (v.kind) {
        case Value::Kind::Number: return worksheet_write_number(ws_, row, col, v.number, format);
        case Value::Kind::Text:
            if (!v.text.empty())
                return worksheet_write_string(ws_, row, col, fitted(fileSafeText(v.text, true), row, col).c_str(),
                                              format);
            break;
        case Value::Kind::Blank: break;
        }
        return format ? worksheet_write_blank(ws_, row, col, format) : LXW_NO_ERROR;
    }

private:
    std::string fitted(std::string text, lxw_row_t row, lxw_col_t col)
    {
        if (cutToUnits(text, kMaxCellTextUnits))
            note("Текст в ячейке " + cellName(row, col) + " листа \"" + sheetName_ + "\" обрезан до " +
                 std::to_string(kMaxCellTextUnits) + " знаков");
        return text;
    }

    void note(std::string line)
    {
        if (notes_)
            notes_->push_back(std::move(line));
    }

    lxw_worksheet* ws_;
    const std::string& sheetName_;
    std::vector<std::string>* notes_;
};

std::string writeSheet(lxw_workbook* wb, Formats& formats, const book::Sheet& sheet, std::vector<std::string>* notes)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name().c_str());
    if (!ws)
        return "лист \"" + sheet.name() + "\" не создан";
    auto check = [&](lxw_error e) {
        return e == LXW_NO_ERROR ? std::string() : "лист \"" + sheet.name() + "\": " + libraryFailure(e);
    };

    for (const auto& [col, width] : sheet.columnWidths())
        if (auto e = check(worksheet_set_column(ws, col - 1, col - 1, width, nullptr)); !e.empty())
            return e;
    for (const auto& [row, height] : sheet.rowHeights())
        if (auto e = check(worksheet_set_row(ws, row - 1, height, nullptr)); !e.empty())
            return e;
    // The merges go first: the library fills a merged area with blanks, and
    // the cells written next take their own values and styles.
    for (const auto& m : sheet.merges())
        if (auto e = check(worksheet_merge_range(ws, m.row1 - 1, m.col1 - 1, m.row2 - 1, m.col2 - 1, "", nullptr));
            !e.empty())
            return e;
    SheetCells cells(ws, sheet.name(), notes);
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int c = 1; c <= sheet.lastCol(r); ++c) {
            const book::Cell* cell = sheet.find(r, c);
            if (const lxw_error e = cells.write(r - 1, c - 1, cell->value, formats.get(cell->styleIndex));
                e != LXW_NO_ERROR)
                return "лист \"" + sheet.name() + "\", ячейка " + cellName(r - 1, c - 1) + ": " + libraryFailure(e);
        }
    if (!sheet.displayGridlines())
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    if (sheet.zoom() != 100)
        worksheet_set_zoom(ws, static_cast<std::uint16_t>(sheet.zoom()));
    return {};
}

// Where the library puts the finished package: memory where the system has
// it, else the temporary file beside the target that the save made for it.
// The library reports a file it cannot create or write on the terminal, in
// English; the bytes are read back and checked whole before anything is
// replaced, and their writing to the user's folder is our own, whose
// failures the save's message tells.
class PackageBuffer {
public:
    explicit PackageBuffer(std::filesystem::path temp) : temp_(std::move(temp)) {}
    PackageBuffer(const PackageBuffer&) = delete;
    PackageBuffer& operator=(const PackageBuffer&) = delete;
    ~PackageBuffer()
    {
#ifdef __linux__
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }

    void open()
    {
#ifdef __linux__
        fd_ = ::memfd_create("tabulon-workbook", MFD_CLOEXEC);
        if (fd_ >= 0) {
            path_ = "/proc/self/fd/" + std::to_string(fd_);
            if (::access(path_.c_str(), W_OK) == 0)
                return;
            ::close(fd_);
            fd_ = -1;
        }
#endif
        path_ = pathText(temp_);
    }

    const std::string& path() const
    {
        return path_;
    }

    // The package as packed: the memory file through its /proc name (read
    // from its start, whatever the library's offset), or the temporary.
    bool read(std::string& bytes, std::string& why)
    {
        FileError error;
        if (!readWholeFile(fd_ >= 0 ? std::filesystem::path(path_) : temp_, bytes, &error)) {
            why = fd_ >= 0 ? "не удалось прочитать собранную книгу из памяти" : "не удалось прочитать собранную книгу";
            return false;
        }
        return true;
    }

    // The checked bytes into the temporary file, unless they are there.
    bool store(std::string_view bytes, std::string& why) const
    {
        return fd_ < 0 || writeBytesToFile(temp_, bytes, why);
    }

private:
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string path_;
};

// Packs the workbook into `buffer`, with the library's scratch files in
// `scratchFolder`.
bool packWorkbook(const book::Workbook& book, PackageBuffer& buffer, const std::filesystem::path& scratchFolder,
                  std::string& why, std::vector<std::string>* notes)
{
    // The library assembles the parts in scratch files and reports on the
    // terminal when it cannot make one: find out first. It never checks
    // their writes; the package is checked whole after it is packed.
    std::string scratch = pathText(scratchFolder);
    if (std::FILE* probe = lxw_tmpfile(scratch.data())) {
        std::fclose(probe);
    } else {
        why = "не удалось создать рабочий файл в папке " + scratch;
        return false;
    }
    buffer.open();
    lxw_workbook_options options{};
    options.tmpdir = scratch.data();
    lxw_workbook* wb = workbook_new_opt(buffer.path().c_str(), &options);
    if (!wb) {
        why = "не хватило памяти";
        return false;
    }
    Formats formats(wb, book);
    for (int i = 1; i <= book.sheetCount() && why.empty(); ++i)
        why = writeSheet(wb, formats, book.sheet(i), notes);
    if (!why.empty()) {
        // Nothing is packed from a workbook that is not whole.
        lxw_workbook_free(wb);
        return false;
    }
    if (lxw_worksheet* active = workbook_get_worksheet_by_name(wb, book.sheet(book.activePosition()).name().c_str()))
        worksheet_activate(active);
    if (const lxw_error closed = workbook_close(wb); closed != LXW_NO_ERROR) {
        why = libraryFailure(closed);
        return false;
    }
    return true;
}

}  // namespace

std::string fileSafeText(std::string_view text, bool controlsEscaped)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            const bool allowed = c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || (controlsEscaped && c != 0);
            if (allowed)
                out.push_back(static_cast<char>(c));
            else
                out += kReplacement;
            ++i;
            continue;
        }
        const utf8::LeadByte lead = utf8::leadByte(c);
        const std::size_t need = lead.following;
        if (need == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // A broken sequence gives one U+FFFD for as far as it went right.
        std::size_t k = 1;
        if (i + 1 < n && p[i + 1] >= lead.low && p[i + 1] <= lead.high)
            for (k = 2; k <= need && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) {
            }
        const bool nonCharacter = k == 3 && need == 2 && c == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE;
        if (k != need + 1 || nonCharacter)
            out += kReplacement;
        else
            out.append(text.substr(i, k));
        i += k;
    }
    return out;
}

bool cutToUnits(std::string& text, std::size_t units)
{
    // A code unit takes at least one byte.
    if (text.size() <= units)
        return false;
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::size_t need = bytes == 4 ? 2 : 1;
        if (used + need > units) {
            text.resize(i);
            return true;
        }
        used += need;
        i += bytes;
    }
    return false;
}

void configureFormat(lxw_format* f, const book::Style& s)
{
    if (s.fontName)
        format_set_font_name(f, s.fontName->c_str());
    if (s.fontSize)
        format_set_font_size(f, *s.fontSize);
    if (s.bold)
        format_set_bold(f);
    if (s.italic)
        format_set_italic(f);
    if (s.fontRgb)
        format_set_font_color(f, libraryColor(*s.fontRgb));
    if (s.fillIndex) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, libraryColor(book::paletteRgb(*s.fillIndex)));
    }
    format_set_left(f, fileLine(s.edge(book::Edge::Left)));
    format_set_right(f, fileLine(s.edge(book::Edge::Right)));
    format_set_top(f, fileLine(s.edge(book::Edge::Top)));
    format_set_bottom(f, fileLine(s.edge(book::Edge::Bottom)));
    if (s.horizontal)
        format_set_align(f, horizontalCode(*s.horizontal));
    if (s.vertical)
        format_set_align(f, verticalCode(*s.vertical));
    if (s.wrap)
        format_set_text_wrap(f);
    if (s.indent > 0)
        format_set_indent(f, static_cast<std::uint8_t>(s.indent));
    if (!s.numberFormat.empty())
        format_set_num_format(f, s.numberFormat.c_str());
}

bool saveXlsx(const book::Workbook& workbook, const std::filesystem::path& target, FileError* error,
              std::vector<std::string>* notes)
{
    return replaceFileAtomically(
        target,
        [&](const std::filesystem::path& temp, std::string& why) {
            // The scratch files go where the workbook goes: that folder was
            // checked, and a workbook that fits there needs them there.
            PackageBuffer buffer(temp);
            std::string bytes;
            if (!packWorkbook(workbook, buffer, temp.parent_path(), why, notes) || !buffer.read(bytes, why))
                return false;
            if (why = checkPackage(bytes); !why.empty()) {
                why += "; возможно, на диске нет места или файл больше допустимого размера";
                return false;
            }
            return buffer.store(bytes, why);
        },
        error);
}

}  // namespace tabulon
