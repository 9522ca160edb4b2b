#include "report/json_writer.h"
#include <math.h>
#include <string.h>
#include <nlohmann/json.hpp>
#include "report/report.h"

// What goes before a value: the separator from the one before it and, with
// an indent, a new line at its depth; nothing after its key.
static void BeforeValue(JsonWriter* writer)
{
    if (writer->afterKey) {
        writer->afterKey = false;
        return;
    }
    if (writer->empty.empty()) return;
    if (!writer->empty.back()) *writer->out += ',';
    writer->empty.back() = false;
    if (writer->indent > 0) {
        *writer->out += '\n';
        writer->out->append(writer->empty.size() * (size_t)writer->indent, ' ');
    }
}

static void Open(JsonWriter* writer, char bracket)
{
    BeforeValue(writer);
    *writer->out += bracket;
    writer->empty.push_back(true);
}

static void Close(JsonWriter* writer, char bracket)
{
    bool wasEmpty = writer->empty.back();
    writer->empty.pop_back();
    if (!wasEmpty && writer->indent > 0) {
        *writer->out += '\n';
        writer->out->append(writer->empty.size() * (size_t)writer->indent, ' ');
    }
    *writer->out += bracket;
}

void JsonBeginObject(JsonWriter* writer) { Open(writer, '{'); }
void JsonEndObject(JsonWriter* writer) { Close(writer, '}'); }
void JsonBeginArray(JsonWriter* writer) { Open(writer, '['); }
void JsonEndArray(JsonWriter* writer) { Close(writer, ']'); }

static void AppendQuoted(JsonWriter* writer, const char* text, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    std::string& out = *writer->out;
    out += '"';
    size_t plain = 0;  // the start of the bytes not yet copied
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)text[i];
        const char* escape = nullptr;
        switch (c) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        case '<': case '>': case '&': case '\'':
            if (!writer->forScript) continue;
            break;
        default:
            if (c >= 0x20) continue;
        }
        out.append(text + plain, i - plain);
        plain = i + 1;
        if (escape != nullptr) {
            out += escape;
        } else {
            const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(code, sizeof code);
        }
    }
    out.append(text + plain, length - plain);
    out += '"';
}

static void Key(JsonWriter* writer, const char* key, size_t length)
{
    BeforeValue(writer);
    AppendQuoted(writer, key, length);
    *writer->out += writer->indent > 0 ? ": " : ":";
    writer->afterKey = true;
}

void JsonKey(JsonWriter* writer, const char* key) { Key(writer, key, strlen(key)); }
void JsonKey(JsonWriter* writer, const std::string& key) { Key(writer, key.data(), key.size()); }

void JsonString(JsonWriter* writer, const std::string& text)
{
    BeforeValue(writer);
    AppendQuoted(writer, text.data(), text.size());
}

void JsonString(JsonWriter* writer, const char* text)
{
    BeforeValue(writer);
    AppendQuoted(writer, text, strlen(text));
}

static void JsonIntegerDigits(JsonWriter* writer, int64_t number)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    uint64_t magnitude = number < 0 ? 0 - (uint64_t)number : (uint64_t)number;
    do {
        *--at = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) *--at = '-';
    writer->out->append(at, (size_t)(end - at));
}

void JsonInteger(JsonWriter* writer, int64_t number)
{
    BeforeValue(writer);
    JsonIntegerDigits(writer, number);
}

void JsonNumber(JsonWriter* writer, double number)
{
    BeforeValue(writer);
    if (!isfinite(number)) {
        *writer->out += "null";
        return;
    }
    // A whole number of up to 15 digits (most of the page's numbers) is
    // written as nlohmann writes it, its digits and ".0", without the search
    // for the shortest digits.
    if (number != 0 && number == (double)(int64_t)number && fabs(number) < 1e15) {
        JsonIntegerDigits(writer, (int64_t)number);
        *writer->out += ".0";
        return;
    }
    char text[64];
    char* end = nlohmann::detail::to_chars(text, text + sizeof text, number);
    writer->out->append(text, (size_t)(end - text));
}

void JsonBool(JsonWriter* writer, bool value)
{
    BeforeValue(writer);
    *writer->out += value ? "true" : "false";
}

void JsonNull(JsonWriter* writer)
{
    BeforeValue(writer);
    *writer->out += "null";
}

void JsonRaw(JsonWriter* writer, const std::string& json)
{
    BeforeValue(writer);
    *writer->out += json;
}

void JsonData(JsonWriter* writer, const DataValue& value)
{
    switch (value.kind) {
    case DataValue::kText: JsonString(writer, value.text); break;
    case DataValue::kInteger: JsonInteger(writer, value.integer); break;
    case DataValue::kNumber: JsonNumber(writer, value.number); break;
    case DataValue::kDate: JsonString(writer, DateText(value.integer, true)); break;
    default: JsonNull(writer);
    }
}
