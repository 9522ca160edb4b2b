// CSV after RFC 4180: a heading row of the layout's field names, one row per
// machine, CRLF line ends, UTF-8.
#include <charconv>
#include <stdio.h>
#include "report/report.h"

// A field in quotes, its quotes doubled, when it holds a comma, a quote or a line end.
static void AppendField(const std::string& text, std::string* out)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        *out += text;
        return;
    }
    *out += '"';
    for (char c : text) {
        if (c == '"') *out += '"';
        *out += c;
    }
    *out += '"';
}

static void AppendNumber(double value, std::string* out)
{
    char text[64];
    std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out->append(text, end.ptr);
}

static std::string ModeList(const MachineRecord& machine)
{
    std::string list;
    char number[8];
    for (uint16_t mode : SupportedModes(machine)) {
        snprintf(number, sizeof number, "0x%X", mode);
        if (!list.empty()) list += ' ';
        list += number;
    }
    return list;
}

void WriteCsv(const Report& report, std::string* out)
{
    *out += "file";
    for (const ResultField& field : kResultFields) *out += std::string(",") + field.name;
    if (report.hasReference) *out += ",cpuScoreRatio,diskByteRateRatio,diskBlockRateRatio";
    *out += "\r\n";
    for (size_t i = 0; i < report.machines.size(); ++i) {
        const MachineRecord& machine = report.machines[i];
        AppendField(machine.shownPath, out);
        for (const ResultField& field : kResultFields) {
            *out += ',';
            switch (field.type) {
            case kDescriptionField: AppendField(machine.description, out); break;
            case kOemNameField: AppendField(machine.oemName, out); break;
            case kModeFlagsField: *out += ModeList(machine); break;
            default: *out += std::to_string(FieldNumber(machine, field)); break;
            }
        }
        if (report.hasReference) {
            const MachineRatios& ratios = report.ratios[i];
            for (const std::optional<double>* ratio : {&ratios.cpuScore, &ratios.diskByteRate, &ratios.diskBlockRate}) {
                *out += ',';
                if (*ratio) AppendNumber(RoundedRatio(**ratio), out);  // none: an empty field
            }
        }
        *out += "\r\n";
    }
}
