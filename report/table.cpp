// The aligned table for the terminal: one row per machine, each heading
// wrapped over as many lines as its column's width needs.
#include <algorithm>
#include "report/report.h"

// Characters, not bytes: every character the report shows takes one cell.
static size_t Width(const std::string& text)
{
    size_t width = 0;
    for (char c : text) width += ((uint8_t)c & 0xC0) != 0x80;
    return width;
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
        if (!lines.empty() && Width(lines.back()) + 1 + Width(word) <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

static void AppendPadded(const std::string& text, size_t width, bool right, std::string* line)
{
    size_t pad = width - std::min(width, Width(text));
    if (right) line->append(pad, ' ');
    *line += text;
    if (!right) line->append(pad, ' ');
}

static void AppendLine(std::string line, std::string* out)
{
    while (!line.empty() && line.back() == ' ') line.pop_back();
    *out += line;
    *out += '\n';
}

void WriteTable(const Report& report, std::string* out)
{
    const size_t kGap = 2;
    const size_t kNarrowestHeading = 10;  // narrower columns would stack a heading word per line
    std::vector<ReportColumn> columns = ReportColumns();
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(report.machines.size());
    for (size_t i = 0; i < report.machines.size(); ++i) rows.push_back(ReportCells(report, i));

    std::vector<size_t> widths(columns.size(), 0);
    for (const std::vector<ReportCell>& row : rows)
        for (size_t c = 0; c < columns.size(); ++c) widths[c] = std::max(widths[c], Width(row[c].text));
    std::vector<std::vector<std::string>> headings;
    size_t headingLines = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        size_t wrapAt = std::max(widths[c], std::min(kNarrowestHeading, Width(columns[c].heading)));
        for (const std::string& word : Words(columns[c].heading)) wrapAt = std::max(wrapAt, Width(word));
        headings.push_back(WrapHeading(columns[c].heading, wrapAt));
        for (const std::string& line : headings.back()) widths[c] = std::max(widths[c], Width(line));
        headingLines = std::max(headingLines, headings.back().size());
    }

    if (report.hasReference) {
        AppendLine(ReferenceNote(report), out);
        AppendLine("", out);
    }
    // Headings sit on the rule, so their last lines line up.
    for (size_t lineIndex = 0; lineIndex < headingLines; ++lineIndex) {
        std::string line;
        for (size_t c = 0; c < columns.size(); ++c) {
            size_t skip = headingLines - headings[c].size();
            std::string text = lineIndex >= skip ? headings[c][lineIndex - skip] : "";
            if (c > 0) line.append(kGap, ' ');
            AppendPadded(text, widths[c], columns[c].isNumber, &line);
        }
        AppendLine(line, out);
    }
    std::string rule;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) rule.append(kGap, ' ');
        rule.append(widths[c], '-');
    }
    AppendLine(rule, out);
    for (const std::vector<ReportCell>& row : rows) {
        std::string line;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) line.append(kGap, ' ');
            AppendPadded(row[c].text, widths[c], columns[c].isNumber, &line);
        }
        AppendLine(line, out);
    }
}
