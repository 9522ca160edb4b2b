#include <stdlib.h>
#include <string.h>
#include <string_view>
#include <unordered_map>
#include "platform/common/cp437.h"
#include "report/report.h"

static void AppendUtf8(uint32_t codePoint, std::string* out)
{
    if (codePoint < 0x80) {
        out->push_back((char)codePoint);
    } else if (codePoint < 0x800) {
        out->push_back((char)(0xC0 | (codePoint >> 6)));
        out->push_back((char)(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out->push_back((char)(0xE0 | (codePoint >> 12)));
        out->push_back((char)(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (codePoint & 0x3F)));
    } else {
        out->push_back((char)(0xF0 | (codePoint >> 18)));
        out->push_back((char)(0x80 | ((codePoint >> 12) & 0x3F)));
        out->push_back((char)(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (codePoint & 0x3F)));
    }
}

const std::string& Cp437Utf8(uint8_t code)
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all(256);
        for (int i = 0; i < 256; ++i) AppendUtf8(kCp437Unicode[i], &all[i]);
        return all;
    }();
    return texts[code];
}

std::string DecodeCp437(const uint8_t* bytes, size_t count)
{
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Printable ASCII is the same in UTF-8.
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F)
            text += (char)bytes[i];
        else
            text += Cp437Utf8(bytes[i]);
    }
    return text;
}

// The code point of a well-formed UTF-8 sequence at bytes[at], and its
// length; 0 when the bytes there are not one (overlong, surrogate, cut off).
static int ReadUtf8(const std::string& bytes, size_t at, uint32_t* codePoint)
{
    uint8_t lead = (uint8_t)bytes[at];
    int length;
    uint32_t value, least;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (int i = 1; i < length; ++i) {
        uint8_t next = (uint8_t)bytes[at + i];
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codePoint = value;
    return length;
}

// Marks that reorder the text shown after them (and so what a reader sees).
static bool IsBidiControl(uint32_t codePoint)
{
    return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069) ||
           codePoint == 0x200E || codePoint == 0x200F || codePoint == 0x061C;
}

std::string SafeText(const std::string& bytes)
{
    const uint32_t kReplacement = 0xFFFD;
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        uint32_t codePoint;
        int length = ReadUtf8(bytes, at, &codePoint);
        if (length == 0) {
            AppendUtf8(kReplacement, &text);
            ++at;
            continue;
        }
        at += length;
        if (codePoint < 0x20 || codePoint == 0x7F)
            text += Cp437Utf8((uint8_t)codePoint);
        else if ((codePoint >= 0x80 && codePoint <= 0x9F) || IsBidiControl(codePoint))
            AppendUtf8(kReplacement, &text);
        else
            text.append(bytes, at - length, length);
    }
    return text;
}

void DecodeMachine(MachineRecord* record)
{
    const uint8_t* bytes = record->bytes;
    // The description: its length byte, then that many characters. A length
    // of 255 has its last character outside the file; the viewer shows the
    // zero byte its storage holds there, and so does the report.
    const uint8_t* description = bytes + kMachineDescriptionFileOffset;
    uint8_t length = description[0];
    if (length <= 254) {
        record->description = DecodeCp437(description + 1, length);
    } else {
        record->description = DecodeCp437(description + 1, 254);
        record->description += Cp437Utf8(0);
    }
    // The OEM text up to its length byte: all 255 stored bytes are in the file.
    const uint8_t* oem = bytes + kMeasurementsFileOffset + kVesaOemNameOffset;
    record->oemName = DecodeCp437(oem + 1, oem[0]);
    record->shownPath = SafeText(record->path);
}

int64_t FieldNumber(const MachineRecord& record, const ResultField& field)
{
    const uint8_t* at = record.bytes + field.fileOffset;
    switch (field.type) {
    case kUnsigned8Field: return at[0];
    case kUnsigned16Field: return LoadU16(at);
    case kSigned32Field: return (int32_t)LoadU32(at);
    default: return 0;
    }
}

TextRef CodeName(const ResultField& field, int64_t code)
{
    if (field.fileOffset == kMeasurementsFileOffset + kDetectedNpuOffset && code == kNoNpuCode) return kNoNpuReportName.bytes;
    if (field.codeNames == nullptr || code < field.firstCode || code >= field.firstCode + field.nameCount)
        return nullptr;
    return field.codeNames[code - field.firstCode];
}

std::vector<uint16_t> SupportedModes(const MachineRecord& record)
{
    std::vector<uint16_t> modes;
    const uint8_t* flags = record.bytes + kVesaModeFlagsFileOffset;
    for (int i = 0; i < 256; ++i)
        if (flags[i] != 0) modes.push_back((uint16_t)(0x100 + i));
    return modes;
}

int StandardModesSupported(const MachineRecord& record)
{
    int count = 0;
    for (const ModeLine& mode : kModeLines) count += record.bytes[kVesaModeFlagsFileOffset + mode.flagIndex] != 0;
    return count;
}

// The formats look fields up by name for every cell: by hash, not one by one.
static const ResultField* FieldNamed(std::string_view name)
{
    static const std::unordered_map<std::string_view, const ResultField*> fields = [] {
        std::unordered_map<std::string_view, const ResultField*> all;
        for (const ResultField& field : kResultFields) all.emplace(field.name, &field);
        return all;
    }();
    auto found = fields.find(name);
    return found == fields.end() ? nullptr : found->second;
}

const ResultField* FindResultField(std::string_view name) { return FieldNamed(name); }

const ResultField& Field(const char* name)
{
    const ResultField* field = FieldNamed(name);
    if (field == nullptr) abort();  // a name of this program's own, never of the input
    return *field;
}

std::string TextOf(TextRef text) { return DecodeCp437(text + 1, text[0]); }

std::string Heading(TextRef label)
{
    std::string text = TextOf(label);
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
    return text;
}
