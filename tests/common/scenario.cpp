#include "tests/common/scenario.h"
#include <ctype.h>
#include <dirent.h>
#include <stdio.h>
#include <strings.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

struct NamedKey {
    const char* name;
    uint16_t biosKey;
    const char* terminalBytes;
};

const NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D, "\r"},      {"Esc", 0x011B, "\x1b"},      {"Backspace", 0x0E08, "\x7f"},
    {"Tab", 0x0F09, "\t"},        {"Up", 0x4800, "\x1b[A"},     {"Down", 0x5000, "\x1b[B"},
    {"Right", 0x4D00, "\x1b[C"},  {"Left", 0x4B00, "\x1b[D"},   {"Home", 0x4700, "\x1b[H"},
    {"End", 0x4F00, "\x1b[F"},    {"PgUp", 0x4900, "\x1b[5~"},  {"PgDn", 0x5100, "\x1b[6~"},
    {"Ins", 0x5200, "\x1b[2~"},   {"Del", 0x5300, "\x1b[3~"},
    // Ctrl-Break: the word the BIOS stores for it. A terminal has no such
    // key; Ctrl-C is the closest.
    {"Break", 0x0000, "\x03"},
};

// F1-F12 scan codes: plain, Shift, Ctrl, Alt.
const uint8_t kFunctionScan[4][12] = {
    {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86},
    {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88},
    {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A},
    {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C},
};
// What xterm sends for F1-F12 without modifiers, and the final part with one.
const char* const kFunctionPlain[12] = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~",
                                        "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
const char* const kFunctionCsi[12] = {"1;%dP", "1;%dQ", "1;%dR", "1;%dS", "15;%d~", "17;%d~",
                                      "18;%d~", "19;%d~", "20;%d~", "21;%d~", "23;%d~", "24;%d~"};

// PC scan codes of the letters a-z and the digits, US layout.
const uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

ScenarioKey CharacterKey(uint8_t c)
{
    uint8_t scan = 0;
    if (c >= 'a' && c <= 'z') scan = kLetterScan[c - 'a'];
    else if (c >= 'A' && c <= 'Z') scan = kLetterScan[c - 'A'];
    else if (c >= '1' && c <= '9') scan = (uint8_t)(c - '1' + 2);
    else if (c == '0') scan = 0x0B;
    else if (c == ' ') scan = 0x39;
    else if (c == 13) scan = 0x1C;
    else if (c == 27) scan = 0x01;
    else if (c == 8) scan = 0x0E;
    else if (c == 9) scan = 0x0F;
    else if (c >= 1 && c <= 26) scan = kLetterScan[c - 1];
    else if (c == 0) scan = 0x03;  // Ctrl-2 (Ctrl-@); the word 0000h is Ctrl-Break
    std::string bytes(1, (char)c);
    if (c == 8) bytes = "\x7f";
    return ScenarioKey{(uint16_t)(scan << 8 | c), bytes};
}

// Splits a line into words; a quoted word keeps its quotes so the caller
// can tell a text from a name. False on an unterminated quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            word += '"';
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) word += line[i++];
                word += line[i++];
            }
            if (i >= line.size()) return false;
            word += '"';
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words->push_back(word);
    }
    return true;
}

bool Unquote(const std::string& word, std::vector<uint8_t>* bytes)
{
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        char c = word[i];
        if (c != '\\') {
            bytes->push_back((uint8_t)c);
            continue;
        }
        char e = word[++i];
        switch (e) {
        case 'r': bytes->push_back(13); break;
        case 'n': bytes->push_back(10); break;
        case 't': bytes->push_back(9); break;
        case 'e': bytes->push_back(27); break;
        case '\\': bytes->push_back('\\'); break;
        case '"': bytes->push_back('"'); break;
        case 'x': {
            if (i + 2 >= word.size() - 1) return false;
            std::string hex = word.substr(i + 1, 2);
            bytes->push_back((uint8_t)strtoul(hex.c_str(), nullptr, 16));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool ParseKeys(const std::vector<std::string>& words, size_t first, std::vector<ScenarioKey>* keys,
               std::string* error)
{
    for (size_t i = first; i < words.size(); ++i) {
        if (words[i][0] == '"') {
            std::vector<uint8_t> bytes;
            if (!Unquote(words[i], &bytes)) {
                *error = "bad text " + words[i];
                return false;
            }
            for (uint8_t c : bytes) keys->push_back(CharacterKey(c));
            continue;
        }
        ScenarioKey key;
        if (!KeyFromName(words[i], &key)) {
            *error = "unknown key " + words[i];
            return false;
        }
        keys->push_back(key);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

bool KeyFromName(const std::string& name, ScenarioKey* key)
{
    for (const NamedKey& named : kNamedKeys) {
        if (name == named.name) {
            *key = ScenarioKey{named.biosKey, named.terminalBytes};
            return true;
        }
    }
    static const char* const kModifiers[4] = {"", "Shift-", "Ctrl-", "Alt-"};
    for (int modifier = 0; modifier < 4; ++modifier) {
        std::string prefix = kModifiers[modifier];
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        if (rest.size() >= 2 && rest[0] == 'F' && isdigit((unsigned char)rest[1])) {
            int n = atoi(rest.c_str() + 1);
            if (n < 1 || n > 12) return false;
            std::string bytes;
            if (modifier == 0) {
                bytes = kFunctionPlain[n - 1];
            } else {
                // xterm: 1 + Shift + 2 * Alt + 4 * Ctrl
                static const int kXtermModifier[4] = {1, 2, 5, 3};
                char tail[16];
                snprintf(tail, sizeof tail, kFunctionCsi[n - 1], kXtermModifier[modifier]);
                bytes = std::string("\x1b[") + tail;
            }
            *key = ScenarioKey{(uint16_t)(kFunctionScan[modifier][n - 1] << 8), bytes};
            return true;
        }
        if (modifier >= 2 && rest.size() == 1 && isalpha((unsigned char)rest[0])) {
            char letter = (char)tolower((unsigned char)rest[0]);
            if (modifier == 2) {
                *key = CharacterKey((uint8_t)(letter - 'a' + 1));
            } else {
                *key = ScenarioKey{(uint16_t)(kLetterScan[letter - 'a'] << 8), std::string("\x1b") + letter};
            }
            return true;
        }
    }
    return false;
}

bool ParseScenario(const std::string& text, const std::string& baseDirectory, Scenario* scenario,
                   std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::vector<std::string> words;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        if (!SplitWords(line, &words)) return fail("unterminated quote");
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& verb = words[0];
        if (verb == "arg" && words.size() == 2) {
            scenario->argument = words[1];
        } else if (verb == "file" && words.size() == 4) {
            ScenarioFile file;
            file.name = words[1];
            if (words[2] == "from") {
                if (!ReadWholeFile(baseDirectory + "/" + words[3], &file.bytes))
                    return fail("cannot read " + words[3]);
            } else if (words[2] == "size") {
                file.bytes.assign((size_t)atol(words[3].c_str()), 0);
            } else if (words[2] == "text") {
                if (!Unquote(words[3], &file.bytes)) return fail("bad text");
            } else {
                return fail("file NAME from|size|text ...");
            }
            scenario->files.push_back(file);
        } else if (verb == "readonly" && words.size() == 2) {
            auto found = std::find_if(scenario->files.begin(), scenario->files.end(),
                                      [&](const ScenarioFile& f) { return f.name == words[1]; });
            if (found == scenario->files.end()) return fail("no file " + words[1]);
            found->readOnly = true;
        } else if (verb == "stdin" && words.size() == 2) {
            scenario->stdinRedirected = true;
            if (!Unquote(words[1], &scenario->standardInput)) return fail("bad text");
        } else if (verb == "stdout" && words.size() == 2 && words[1] == "file") {
            scenario->stdoutRedirected = true;
        } else if (verb == "ahead") {
            if (!ParseKeys(words, 1, &scenario->keysAhead, error)) return fail(*error);
        } else if (verb == "keys") {
            std::vector<ScenarioKey> keys;
            if (!ParseKeys(words, 1, &keys, error)) return fail(*error);
            scenario->keyWaits.push_back(keys);
        } else if (verb == "expect-saved" && words.size() == 1) {
            scenario->expectSaved = true;
        } else if (verb == "expect-description" && words.size() == 2) {
            scenario->expectsDescription = true;
            if (!Unquote(words[1], &scenario->expectedDescription)) return fail("bad text");
        } else if (verb == "time" && words.size() == 2) {
            ScenarioTime& t = scenario->time;
            char end = 0;
            if (sscanf(words[1].c_str(), "%d:%d:%d.%d%c", &t.hours, &t.minutes, &t.seconds, &t.hundredths, &end) != 4 ||
                t.hours < 0 || t.hours > 23 || t.minutes < 0 || t.minutes > 59 || t.seconds < 0 || t.seconds > 59 ||
                t.hundredths < 0 || t.hundredths > 99)
                return fail("bad time: " + words[1]);
            scenario->timeFixed = true;
        } else if (verb == "expect-exit" && words.size() == 2) {
            scenario->expectedExit = atoi(words[1].c_str());
        } else {
            return fail("unknown line: " + line);
        }
    }
    return true;
}

bool LoadScenario(const std::string& path, Scenario* scenario, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    size_t slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    scenario->name = base.substr(0, base.find_last_of('.'));
    return ParseScenario(std::string(bytes.begin(), bytes.end()), directory, scenario, error);
}

std::vector<std::string> ListScenarios(const std::string& directory)
{
    std::vector<std::string> paths;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".scn") == 0) paths.push_back(directory + "/" + name);
        }
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string ScenarioTestName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

std::string SavedDescriptionFault(const Scenario& scenario, const Transcript& transcript)
{
    if (!scenario.expectsDescription) return "";
    // The DOS runs give upper-case names.
    auto given = [&](const std::string& name) {
        for (const ScenarioFile& file : scenario.files)
            if (strcasecmp(file.name.c_str(), name.c_str()) == 0) return true;
        return false;
    };
    std::vector<const std::vector<uint8_t>*> saved;
    for (const auto& entry : transcript.files)
        if (!given(entry.first) && entry.second.size() == 806) saved.push_back(&entry.second);
    if (saved.size() != 1) return std::to_string(saved.size()) + " results files saved, not 1";
    // Offset 1: the length byte, then the characters.
    const std::vector<uint8_t>& bytes = *saved[0];
    std::vector<uint8_t> description(bytes.begin() + 2, bytes.begin() + 2 + bytes[1]);
    if (description == scenario.expectedDescription) return "";
    std::string shown;
    char hex[8];
    for (uint8_t c : description) {
        if (c >= 32 && c < 127 && c != '\\') {
            shown += (char)c;
        } else {
            snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return "the description saved is \"" + shown + "\"";
}

std::string RenderSnapshot(const Snapshot& snapshot)
{
    std::string out;
    char buffer[16];
    for (int row = 0; row < kScreenRows; ++row) {
        snprintf(buffer, sizeof buffer, "%02d|", row);
        out += buffer;
        for (int column = 0; column < kScreenColumns; ++column) {
            uint8_t c = snapshot.cells[(row * kScreenColumns + column) * 2];
            if (c >= 32 && c < 127 && c != '\\') {
                out += (char)c;
            } else if (c == 0) {
                out += "\xC2\xB7";  // middle dot: an empty cell of ClearScreen
            } else {
                snprintf(buffer, sizeof buffer, "\\x%02X", c);
                out += buffer;
            }
        }
        out += "|\n   ";
        // Attributes as runs: attribute x count.
        int column = 0;
        while (column < kScreenColumns) {
            uint8_t attribute = snapshot.cells[(row * kScreenColumns + column) * 2 + 1];
            int run = 1;
            while (column + run < kScreenColumns &&
                   snapshot.cells[(row * kScreenColumns + column + run) * 2 + 1] == attribute)
                ++run;
            snprintf(buffer, sizeof buffer, " %02Xx%d", attribute, run);
            out += buffer;
            column += run;
        }
        out += "\n";
    }
    snprintf(buffer, sizeof buffer, "cursor %d,%d\n", snapshot.cursorColumn, snapshot.cursorRow);
    out += buffer;
    return out;
}

std::string RenderTranscript(const Transcript& transcript)
{
    std::string out;
    for (size_t i = 0; i < transcript.keyWaits.size(); ++i) {
        out += "== key wait " + std::to_string(i + 1) + "\n";
        out += RenderSnapshot(transcript.keyWaits[i]);
    }
    out += "== end, exit code " + std::to_string(transcript.exitCode) + "\n";
    out += RenderSnapshot(transcript.finalScreen);
    return out;
}

const char kSavedLinePrefix[] = "Vysledky ulozeny do souboru ";

namespace {

const size_t kSavedNameLength = 12;

std::string Upper(std::string text)
{
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

std::string RowCharacters(const Snapshot& snapshot, int row)
{
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column)
        text += (char)snapshot.cells[(row * kScreenColumns + column) * 2];
    return text;
}

}  // namespace

std::string CheckSavedLine(const Scenario& scenario, const Transcript& transcript)
{
    const std::string prefix = kSavedLinePrefix;
    std::string output(transcript.standardOutput.begin(), transcript.standardOutput.end());
    std::string firstRow = RowCharacters(transcript.finalScreen, 0);
    if (!scenario.expectSaved) {
        if (output.find(prefix) != std::string::npos) return "a saved name in the redirected output";
        if (firstRow.compare(0, prefix.size(), prefix) == 0) return "a saved name on the final screen";
        return "";
    }
    std::vector<std::string> added;
    for (const auto& entry : transcript.files) {
        bool given = false;
        for (const ScenarioFile& file : scenario.files) given = given || Upper(file.name) == Upper(entry.first);
        if (!given && entry.second.size() == 806) added.push_back(entry.first);
    }
    if (added.size() != 1) return std::to_string(added.size()) + " results files saved, not 1";
    const std::string& name = added[0];
    if (name.size() != kSavedNameLength) return "the results file's name " + name + " is not 12 characters";
    if (name.find('.') != 8 || name.rfind('.') != 8) return "the results file's name " + name + " has not one dot, the ninth";

    std::string shownName;
    if (scenario.stdoutRedirected) {
        size_t lineLength = prefix.size() + kSavedNameLength + 2;
        if (output.size() < lineLength) return "no saved name in the redirected output";
        std::string line = output.substr(output.size() - lineLength);
        if (line.compare(0, prefix.size(), prefix) != 0 || line.compare(lineLength - 2, 2, "\r\n") != 0)
            return "the redirected output does not end with the saved name: " + line;
        shownName = line.substr(prefix.size(), kSavedNameLength);
        firstRow.clear();  // the screen is checked below as a blank one
    } else {
        if (firstRow.compare(0, prefix.size(), prefix) != 0) return "no saved name on the final screen: " + firstRow;
        shownName = firstRow.substr(prefix.size(), kSavedNameLength);
        if (firstRow.find_first_not_of(' ', prefix.size() + kSavedNameLength) != std::string::npos)
            return "more than the saved name on the first row: " + firstRow;
    }
    if (Upper(shownName) != Upper(name)) return "the line names " + shownName + ", the file saved is " + name;

    // Apart from that line, the screen is the blank one of mode 3.
    const Snapshot& screen = transcript.finalScreen;
    int firstBlankCell = scenario.stdoutRedirected ? 0 : (int)(prefix.size() + kSavedNameLength);
    for (int cell = 0; cell < kScreenBytes / 2; ++cell) {
        if (screen.cells[cell * 2 + 1] != 7) return "cell " + std::to_string(cell) + " is not light grey on black";
        if (cell >= firstBlankCell && screen.cells[cell * 2] != ' ' && screen.cells[cell * 2] != 0)
            return "cell " + std::to_string(cell) + " is not blank";
    }
    int cursorRow = scenario.stdoutRedirected ? 0 : 1;
    if (screen.cursorColumn != 0 || screen.cursorRow != cursorRow)
        return "the cursor is at " + std::to_string(screen.cursorColumn) + "," + std::to_string(screen.cursorRow);
    return "";
}

Transcript WithSavedNameMasked(const Transcript& transcript)
{
    Transcript out = transcript;
    const std::string prefix = kSavedLinePrefix;
    if (RowCharacters(out.finalScreen, 0).compare(0, prefix.size(), prefix) == 0)
        for (size_t i = 0; i < kSavedNameLength; ++i) out.finalScreen.cells[(prefix.size() + i) * 2] = '#';
    std::string output(out.standardOutput.begin(), out.standardOutput.end());
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
        for (size_t i = 0; i < kSavedNameLength && at + prefix.size() + i < output.size(); ++i)
            out.standardOutput[at + prefix.size() + i] = '#';
    return out;
}
