// The aligned table for the terminal: one row per machine, each heading
// wrapped over as many lines as its column's width needs. Given a width (a
// terminal's), the columns are laid out in bands that fit it, each band
// starting with the file column again, and a text wider than its column
// goes on over more lines of its cell: nothing is cut and no line wraps on
// the terminal. Without one (a file, a pipe) each machine is one line and a
// text wider than kWidestText is cut in the middle, with "…": one long
// description does not make every line as wide.
#include <locale.h>
#include <wchar.h>
#include <algorithm>
#include "report/output.h"
#include "report/report.h"
#include "report/summary.h"

// The code point of the UTF-8 sequence at text[at] and its length; the
// report's texts are valid UTF-8 (a stray byte counts as one character).
static size_t NextCodePoint(const std::string& text, size_t at, uint32_t* codePoint)
{
    uint8_t lead = (uint8_t)text[at];
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) length = 1;
    uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) value = value << 6 | ((uint8_t)text[at + i] & 0x3F);
    *codePoint = value;
    return length;
}

// Terminal cells of one character: 2 for East Asian wide ones, 0 for
// combining marks, 1 for the rest (the CP437 glyphs among them).
static size_t CharacterWidth(uint32_t codePoint)
{
    if (codePoint < 0x300) return 1;
    if (codePoint == 0x202F) return 1;  // the thousands separator, in most numbers: no locale asked
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    if (utf8 == (locale_t)0) return 1;
    locale_t previous = uselocale(utf8);
    int width = wcwidth((wchar_t)codePoint);
    uselocale(previous);
    return width < 0 ? 1 : (size_t)width;
}

size_t DisplayWidth(const std::string& text)
{
    // ASCII, which most texts are throughout, takes a cell a byte.
    size_t ascii = 0;
    while (ascii < text.size() && (uint8_t)text[ascii] < 0x80) ++ascii;
    size_t width = ascii;
    uint32_t codePoint;
    for (size_t at = ascii; at < text.size(); at += NextCodePoint(text, at, &codePoint)) {
        NextCodePoint(text, at, &codePoint);
        width += CharacterWidth(codePoint);
    }
    return width;
}

std::vector<std::string> WrapCellText(const std::string& text, size_t width)
{
    width = std::max<size_t>(width, 2);  // room for one wide character
    if (text.size() <= width) return {text};  // no character takes more cells than bytes
    std::vector<std::string> lines;
    std::string rest = text;
    while (DisplayWidth(rest) > width) {
        // The longest start that fits, and the last space in it.
        size_t fits = 0, used = 0, lastSpace = std::string::npos;
        bool text = false;  // a break at a space needs something before it
        uint32_t codePoint;
        for (size_t at = 0; at < rest.size();) {
            size_t length = NextCodePoint(rest, at, &codePoint);
            size_t cells = CharacterWidth(codePoint);
            if (used + cells > width) {
                if (codePoint == ' ' && text) lastSpace = at;  // a space just past the end breaks as well
                break;
            }
            used += cells;
            at += length;
            fits = at;
            if (codePoint == ' ' && text) lastSpace = at - 1;
            text = text || codePoint != ' ';
        }
        if (lastSpace != std::string::npos) {
            lines.push_back(rest.substr(0, lastSpace));
            rest.erase(0, lastSpace + 1);
        } else {
            lines.push_back(rest.substr(0, fits));
            rest.erase(0, fits);
        }
    }
    lines.push_back(rest);
    return lines;
}

static std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The heading in lines of at most width characters, breaking between words.
static std::vector<std::string> WrapHeading(const std::string& heading, size_t width)
{
    std::vector<std::string> lines;
    for (const std::string& word : Words(heading)) {
        if (!lines.empty() && DisplayWidth(lines.back()) + 1 + DisplayWidth(word) <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

static void AppendPadded(const std::string& text, size_t width, bool right, std::string* line)
{
    size_t pad = width - std::min(width, DisplayWidth(text));
    if (right) line->append(pad, ' ');
    *line += text;
    if (!right) line->append(pad, ' ');
}

static void AppendLine(const std::string& line, std::string* out)
{
    size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ') --end;
    out->append(line, 0, end);
    *out += '\n';
}

// The first cells of a text and its last, with "…" between, in at most width cells.
static std::string CutToWidth(const std::string& text, size_t width)
{
    if (DisplayWidth(text) <= width || width < 3) return text;
    std::vector<size_t> starts, cells;  // each character's start and width
    uint32_t codePoint;
    for (size_t at = 0; at < text.size(); at += NextCodePoint(text, at, &codePoint)) {
        NextCodePoint(text, at, &codePoint);
        starts.push_back(at);
        cells.push_back(CharacterWidth(codePoint));
    }
    size_t room = width - 1, headRoom = (room + 1) / 2;
    size_t head = 0, used = 0;
    while (head < starts.size() && used + cells[head] <= headRoom) used += cells[head++];
    size_t tail = starts.size();
    while (tail > head && used + cells[tail - 1] <= room) used += cells[--tail];
    // A combining mark stays with the character before it.
    while (tail < starts.size() && cells[tail] == 0) ++tail;
    return text.substr(0, head < starts.size() ? starts[head] : text.size()) + "\u2026" +
           (tail < starts.size() ? text.substr(starts[tail]) : "");
}

static const size_t kGap = 2;
static const size_t kWidestText = 40;  // a text column's share of a line without a width
static const size_t kNarrowestHeading = 10;  // narrower columns would stack a heading word per line
static const size_t kNarrowestTable = 40;

// The cells' texts of a grid, row after row in one buffer, so that the
// table of a fleet holds little more than its text while it is laid out.
struct GridTexts {
    size_t columns = 0;
    std::string texts;
    std::vector<size_t> ends;  // where each cell's text ends in texts, row after row
};

static size_t RowCount(const GridTexts& grid) { return grid.columns == 0 ? 0 : grid.ends.size() / grid.columns; }

static std::string CellText(const GridTexts& grid, size_t row, size_t column)
{
    size_t cell = row * grid.columns + column;
    size_t start = cell == 0 ? 0 : grid.ends[cell - 1];
    return grid.texts.substr(start, grid.ends[cell] - start);
}

// Adds a row; without a width (maxWidth 0) a text wider than kWidestText
// is cut, as the file says above.
static void AddRow(const std::vector<ReportCell>& row, const std::vector<ReportColumn>& columns, size_t maxWidth,
                   GridTexts* grid)
{
    grid->columns = row.size();
    for (size_t c = 0; c < row.size(); ++c) {
        const std::string& text = row[c].text;
        if (maxWidth == 0 && !columns[c].isNumber && DisplayWidth(text) > kWidestText)
            grid->texts += CutToWidth(text, kWidestText);
        else
            grid->texts += text;
        grid->ends.push_back(grid->texts.size());
    }
}

static GridTexts GridOf(const std::vector<std::vector<ReportCell>>& rows, const std::vector<ReportColumn>& columns,
                        size_t maxWidth)
{
    GridTexts grid;
    for (const std::vector<ReportCell>& row : rows) AddRow(row, columns, maxWidth, &grid);
    return grid;
}

// One band of columns: the headings, the rule and every row.
static void WriteBand(const std::vector<ReportColumn>& columns, const std::vector<std::vector<std::string>>& wrapped,
                      const GridTexts& rows, const std::vector<size_t>& band,
                      const std::vector<size_t>& widths, std::string* out)
{
    std::vector<std::vector<std::string>> headings;
    size_t headingLines = 0;
    for (size_t c : band) {
        std::vector<std::string> lines;
        for (const std::string& line : wrapped[c]) {
            std::vector<std::string> parts = WrapCellText(line, widths[c]);  // a word wider than a narrowed column
            lines.insert(lines.end(), parts.begin(), parts.end());
        }
        headings.push_back(lines);
        headingLines = std::max(headingLines, lines.size());
    }
    // Headings sit on the rule, so their last lines line up.
    for (size_t lineIndex = 0; lineIndex < headingLines; ++lineIndex) {
        std::string line;
        for (size_t b = 0; b < band.size(); ++b) {
            size_t skip = headingLines - headings[b].size();
            std::string text = lineIndex >= skip ? headings[b][lineIndex - skip] : "";
            if (b > 0) line.append(kGap, ' ');
            AppendPadded(text, widths[band[b]], columns[band[b]].isNumber, &line);
        }
        AppendLine(line, out);
    }
    std::string rule;
    for (size_t b = 0; b < band.size(); ++b) {
        if (b > 0) rule.append(kGap, ' ');
        rule.append(widths[band[b]], '-');
    }
    AppendLine(rule, out);
    std::string line;
    std::vector<std::string> row(columns.size());
    for (size_t r = 0; r < RowCount(rows); ++r) {
        for (size_t c : band) row[c] = CellText(rows, r, c);
        // Most rows are one line: every cell fits its column.
        bool oneLine = true;
        for (size_t b = 0; b < band.size() && oneLine; ++b) oneLine = DisplayWidth(row[band[b]]) <= widths[band[b]];
        if (oneLine) {
            line.clear();
            for (size_t b = 0; b < band.size(); ++b) {
                if (b > 0) line.append(kGap, ' ');
                AppendPadded(row[band[b]], widths[band[b]], columns[band[b]].isNumber, &line);
            }
            AppendLine(line, out);
            SpillText(out);
            continue;
        }
        std::vector<std::vector<std::string>> cellLines;
        size_t rowLines = 1;
        for (size_t c : band) {
            cellLines.push_back(WrapCellText(row[c], widths[c]));
            rowLines = std::max(rowLines, cellLines.back().size());
        }
        for (size_t lineIndex = 0; lineIndex < rowLines; ++lineIndex) {
            std::string line;
            for (size_t b = 0; b < band.size(); ++b) {
                std::string text = lineIndex < cellLines[b].size() ? cellLines[b][lineIndex] : "";
                if (b > 0) line.append(kGap, ' ');
                AppendPadded(text, widths[band[b]], columns[band[b]].isNumber, &line);
            }
            AppendLine(line, out);
        }
        SpillText(out);
    }
}

// Columns and rows laid out as the file says above.
static void WriteGrid(const std::vector<ReportColumn>& columns, const GridTexts& rows, size_t maxWidth, std::string* out)
{
    // Each column as wide as its widest cell and its heading's widest line.
    std::vector<size_t> widths(columns.size(), 0);
    for (size_t r = 0; r < RowCount(rows); ++r)
        for (size_t c = 0; c < columns.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(CellText(rows, r, c)));
    std::vector<std::vector<std::string>> headings;
    for (size_t c = 0; c < columns.size(); ++c) {
        size_t wrapAt = std::max(widths[c], std::min(kNarrowestHeading, DisplayWidth(columns[c].heading)));
        for (const std::string& word : Words(columns[c].heading)) wrapAt = std::max(wrapAt, DisplayWidth(word));
        headings.push_back(WrapHeading(columns[c].heading, wrapAt));
        for (const std::string& line : headings.back()) widths[c] = std::max(widths[c], DisplayWidth(line));
    }

    // The bands: all columns in one without a width; else the first column
    // (at most two fifths of the width) and as many more as fit.
    std::vector<std::vector<size_t>> bands;
    if (maxWidth == 0 || columns.size() == 1) {
        bands.emplace_back();
        for (size_t c = 0; c < columns.size(); ++c) bands.back().push_back(c);
        if (maxWidth != 0) widths[0] = std::min(widths[0], std::max(maxWidth, kNarrowestTable));
    } else {
        maxWidth = std::max(maxWidth, kNarrowestTable);
        widths[0] = std::min(widths[0], maxWidth * 2 / 5);
        size_t room = maxWidth - widths[0] - kGap;
        for (size_t c = 1; c < columns.size(); ++c) {
            widths[c] = std::min(widths[c], room);
            size_t used = 0;
            if (!bands.empty())
                for (size_t b = 1; b < bands.back().size(); ++b) used += widths[bands.back()[b]] + kGap;
            if (bands.empty() || used + widths[c] > room) bands.push_back({0});
            bands.back().push_back(c);
        }
    }
    for (size_t b = 0; b < bands.size(); ++b) {
        if (b > 0) AppendLine("", out);
        WriteBand(columns, headings, rows, bands[b], widths, out);
    }
}

void WriteTable(const Report& report, size_t maxWidth, std::string* out)
{
    std::vector<ReportColumn> columns = ReportColumns(report);
    GridTexts rows;
    rows.ends.reserve(report.machines.size() * columns.size());
    const std::vector<std::string> names = TableColumnNames(report);
    for (size_t i = 0; i < report.machines.size(); ++i) AddRow(ReportCellsOf(report, i, names), columns, maxWidth, &rows);

    if (report.hasReference) {
        for (const std::string& line : WrapCellText(ReferenceNote(report), maxWidth == 0 ? SIZE_MAX : maxWidth))
            AppendLine(line, out);
        AppendLine("", out);
    }
    WriteGrid(columns, rows, maxWidth, out);

    // The summary below, as a block of its own.
    std::vector<std::vector<ReportCell>> groups;
    for (size_t g = 0; g < report.summary.groups.size(); ++g) groups.push_back(SummaryCells(report.summary, g));
    if (groups.empty()) return;
    AppendLine("", out);
    AppendLine(SummaryTitle(report.summary), out);
    std::vector<ReportColumn> summaryColumns = SummaryColumns(report.summary);
    WriteGrid(summaryColumns, GridOf(groups, summaryColumns, maxWidth), maxWidth, out);
}

void WriteTableDiff(const MachineDiff& diff, size_t maxWidth, std::string* out)
{
    std::vector<ReportColumn> columns = {{"Pole", false, ""},
                                         {"A: " + diff.a.shownPath, false, ""},
                                         {"B: " + diff.b.shownPath, false, ""},
                                         {"Pomer B/A", true, ""},
                                         {"Shoda", false, ""}};
    std::vector<std::vector<ReportCell>> rows;
    for (const DiffLine& line : diff.lines) {
        std::vector<ReportCell> row(columns.size());
        row[0].text = line.heading;
        row[1].text = line.aText;
        row[2].text = line.bText;
        row[3].text = !line.measures ? "" : line.ratioNote.empty() ? RatioText(line.ratio) : line.ratioNote;
        row[4].text = line.same ? "=" : "ruzne";
        rows.push_back(std::move(row));
    }
    WriteGrid(columns, GridOf(rows, columns, maxWidth), maxWidth, out);
}
