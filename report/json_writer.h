// JSON written as it is made, a value at a time, in the layout nlohmann's
// dump gives (dump(2) with an indent, dump() without), so that a document of
// 100,000 machines is never held as a tree.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "report/report.h"

struct JsonWriter {
    std::string* out;
    int indent = 0;          // spaces per level; 0: all on one line
    bool forScript = false;  // '<', '>', '&' and '\'' as \u escapes, for a page's script element
    std::vector<bool> empty;  // per open object or array: nothing in it yet
    bool afterKey = false;
};

void JsonBeginObject(JsonWriter* writer);
void JsonEndObject(JsonWriter* writer);
void JsonBeginArray(JsonWriter* writer);
void JsonEndArray(JsonWriter* writer);
void JsonKey(JsonWriter* writer, const char* key);
void JsonKey(JsonWriter* writer, const std::string& key);
// A UTF-8 text (the report's texts are valid UTF-8 by construction).
void JsonString(JsonWriter* writer, const std::string& text);
void JsonString(JsonWriter* writer, const char* text);
void JsonInteger(JsonWriter* writer, int64_t number);
// As nlohmann writes a double: the shortest text that reads back the same,
// "2.0" for a whole one, null for one not finite.
void JsonNumber(JsonWriter* writer, double number);
void JsonBool(JsonWriter* writer, bool value);
void JsonNull(JsonWriter* writer);
// A value already written as JSON text (with its own writer).
void JsonRaw(JsonWriter* writer, const std::string& json);
// A value of CSV, JSON and the spreadsheet: its text, number, date (ISO 8601) or null.
void JsonData(JsonWriter* writer, const DataValue& value);
