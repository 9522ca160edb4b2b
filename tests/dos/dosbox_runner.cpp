#include "tests/dos/dosbox_runner.h"
#include "tests/dos/fat_image.h"
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// What the feeder ends a program with when it waits for a key the script
// does not have.
const int kFeederWaitingExit = 254;
// The feeder keeps at most this many bytes of key script resident.
const size_t kKeyScriptMaxBytes = 8192;
// A snapshot record: 'S', kind, cursor column, cursor row, B800:0000.
const size_t kRecordBytes = 4 + kScreenBytes;

std::string ToUpper(std::string text)
{
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

bool WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return (bool)out;
}

bool ReadBytes(const fs::path& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

std::string LogTail(const fs::path& log)
{
    std::string text;
    if (!ReadBytes(log, &text)) return "(no DOSBox log)";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string tail;
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) tail += "  " + lines[i] + "\n";
    return tail;
}

// A DOS 8.3 name of the characters a test scenario uses.
bool IsPlainDosName(const std::string& name)
{
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 || extension.find('.') != std::string::npos)
        return false;
    for (char c : base + extension)
        if (!isalnum((unsigned char)c) && c != '_' && c != '-' && c != '~') return false;
    return true;
}

// The command line goes through DOSBox's shell: no redirection, pipe or
// variable characters, and it must fit the 127-byte command tail.
bool IsPlainArgument(const std::string& argument)
{
    if (argument.size() > 100) return false;
    for (unsigned char c : argument)
        if (c <= ' ' || c >= 127 || strchr("<>|%\"", c)) return false;
    return true;
}

std::string BatchLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// What the batch echoes last on DOSBox-X, whose `exit` ends nothing there.
const char kDosBoxXEndMarker[] = "KORVANEK-END";

std::string BuildRunBatch(const Scenario& scenario, const DosBoxSetup& setup, const std::string& programName,
                          bool dosBoxX, bool withFeeder)
{
    std::vector<std::string> lines = {"@echo off"};
    if (withFeeder) {
        std::string feeder = "D:\\FEEDER.COM D:\\KEYS.BIN D:\\SNAP.BIN";
        if (setup.traceDosRequests) feeder += " /T";
        if (setup.failDosFunction != 0) {
            char option[16];
            snprintf(option, sizeof option, " /E%02X%04X", setup.failDosFunction, setup.failDosCode);
            feeder += option;
        }
        lines.push_back(feeder);
        lines.push_back("if errorlevel 1 goto nofeeder");
    }
    // DOSBox's own command: the version INT 21h AH=30h reports from here on.
    if (!setup.dosVersion.empty()) lines.push_back("ver set " + setup.dosVersion);
    std::string command = "D:\\" + programName;
    if (!scenario.argument.empty()) command += " " + scenario.argument;
    if (scenario.stdinRedirected) command += " <D:\\IN.TXT";
    if (scenario.stdoutRedirected) command += " >D:\\OUT.TXT";
    lines.push_back(command);
    // `if errorlevel N` holds for every code of N or more: the last one set wins.
    for (int code = 0; code <= 255; ++code)
        lines.push_back("if errorlevel " + std::to_string(code) + " set E=" + std::to_string(code));
    lines.push_back("echo %E%>D:\\EXIT.TXT");
    if (withFeeder) lines.push_back("D:\\FEEDER.COM /D D:\\SNAP.BIN");
    if (withFeeder && setup.traceDosRequests) lines.push_back("D:\\FEEDER.COM /T D:\\TRACE.BIN");
    lines.push_back("goto end");
    lines.push_back(":nofeeder");
    lines.push_back("echo feeder>D:\\NOFEEDER.TXT");
    lines.push_back(":end");
    lines.push_back(dosBoxX ? std::string("echo ") + kDosBoxXEndMarker : "exit");
    return BatchLines(lines);
}

std::string BuildConfig(const fs::path& folder, const DosBoxSetup& setup)
{
    // The [autoexec] section has room for a few lines only: the work is in RUN.BAT.
    std::ostringstream conf;
    conf << "[dosbox]\nmachine=" << setup.machine << "\nmemsize=16\n"
         << "[cpu]\ncore=normal\ncycles=" << setup.cycles << "\n"
         << "[mixer]\nnosound=true\n"
         << "[midi]\nmpu401=none\nmididevice=none\n"
         << "[autoexec]\n@echo off\n"
         << (setup.driveCImage ? "imgmount c \"" + (folder / "c.img").string() + "\" -size " + kFatImageGeometry +
                                      " -t hdd -fs fat\n"
                               : "mount c \"" + (folder / "c").string() + "\"" +
                                     (setup.driveSize.empty() ? "" : " -size " + setup.driveSize) + "\n")
         << "mount d \"" << (folder / "d").string() << "\"\n"
         << "c:\n"
         << "D:\\RUN.BAT\n"
         << "exit\n";
    return conf.str();
}

// A JSON string of bytes: control codes and bytes past ASCII as \u00XX,
// which the runner takes back as the same bytes (Latin-1).
std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += (char)c;
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04X", c);
            json += escape;
        } else {
            json += (char)c;
        }
    }
    return json + "\"";
}

// DOSBox-X's settings and autoexec for tests/dosx/run_dosx.js, which copies
// the run's folders c and d into the emulator beside the settings.
std::string BuildDosBoxXJob(const DosBoxSetup& setup)
{
    std::ostringstream conf;
    conf << "[dosbox]\nmachine=" << setup.machine << "\nmemsize=16\n"
         << "[cpu]\ncore=normal\ncputype=" << setup.cpuType << "\nfpu=" << setup.fpu << "\ncycles=" << setup.cycles
         << "\n[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n";
    std::vector<std::string> autoexec = {
        "mount c c" + (setup.driveSize.empty() ? "" : " -size " + setup.driveSize),
        "mount d d",
        "c:",
        "D:\\RUN.BAT",
    };
    std::string lines;
    for (const std::string& line : autoexec) lines += (lines.empty() ? "" : ", ") + JsonString(line);
    std::string keys;
    for (const DosBoxXKeyPress& press : setup.keyPresses) {
        std::string codes;
        for (int code : press.glfwCodes) codes += (codes.empty() ? "" : ", ") + std::to_string(code);
        keys += std::string(keys.empty() ? "" : ", ") + "{\"after\": " + JsonString(press.after) + ", \"codes\": [" +
                codes + "]}";
    }
    return "{\"conf\": " + JsonString(conf.str()) + ",\n \"autoexec\": [" + lines + "],\n \"keys\": [" + keys +
           "],\n \"endMarker\": " + JsonString(kDosBoxXEndMarker) +
           ",\n \"timeoutSeconds\": " + std::to_string(setup.timeoutSeconds) + "}\n";
}

// A string member of the runner's result.json (its values hold no quote).
std::string JsonMember(const std::string& json, const std::string& name)
{
    std::string key = "\"" + name + "\":";
    size_t at = json.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    if (json.compare(at, 4, "true") == 0) return "true";
    if (json.compare(at, 5, "false") == 0) return "false";
    if (at >= json.size() || json[at] != '"') return "";
    size_t end = json.find('"', at + 1);
    return end == std::string::npos ? "" : json.substr(at + 1, end - at - 1);
}

// The last lines of a log, each cut to a readable length (a crash of the
// WebAssembly module prints a line of its whole script).
std::string ShortLogTail(const fs::path& log)
{
    std::string tail = LogTail(log), shortTail;
    std::istringstream in(tail);
    for (std::string line; std::getline(in, line);) shortTail += line.substr(0, 200) + "\n";
    return shortTail;
}

// How a child started by RunLogged ended.
enum class ChildEnd {
    kExited,    // *status says how
    kKilled,    // still running at the deadline
    kNotWaited  // fork or waitpid failed, *error says why
};

// Runs execInChild in a child with its output in the log and /dev/null as
// its input, at most timeoutSeconds; execInChild returning means its exec
// failed, and the child exits with 127.
ChildEnd RunLogged(const fs::path& log, int timeoutSeconds, const std::function<void()>& execInChild, int* status,
                   std::string* error)
{
    pid_t child = fork();
    if (child < 0) {
        *error = std::string("fork: ") + strerror(errno);
        return ChildEnd::kNotWaited;
    }
    if (child == 0) {
        int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int nullFd = open("/dev/null", O_RDONLY);
        if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
        }
        if (nullFd >= 0) dup2(nullFd, 0);
        execInChild();
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        pid_t done = waitpid(child, status, WNOHANG);
        if (done == child) return ChildEnd::kExited;
        if (done < 0 && errno != EINTR) {
            *error = std::string("waitpid: ") + strerror(errno);
            return ChildEnd::kNotWaited;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // DOSBox ignores SIGTERM while the emulated machine runs.
            kill(child, SIGKILL);
            waitpid(child, status, 0);
            return ChildEnd::kKilled;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs the job in DOSBox-X through Node.js; false with a reason when it did
// not end with the marker or DOSBox-X took other settings than asked.
bool RunDosBoxX(const fs::path& folder, const DosBoxSetup& setup, std::string* consoleOutput, std::string* error)
{
    fs::path log = folder / "dosbox.log";
    // The runner ends the emulator itself at its own timeout; this one is
    // for a runner that hangs.
    int status = 0;
    ChildEnd end = RunLogged(
        log, setup.timeoutSeconds + 30,
        [&] {
            execlp("node", "node", KORVANEK_DOSX_RUNNER, folder.c_str(), (char*)nullptr);
            fprintf(stderr, "cannot start node: %s\n", strerror(errno));
        },
        &status, error);
    if (end == ChildEnd::kNotWaited) return false;
    if (end == ChildEnd::kKilled) {
        *error = "DOSBox-X did not end and was killed";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        *error = "node could not be started (Debian's nodejs: tools/install_deps.sh)";
        return false;
    }
    ReadBytes(folder / "stdout.txt", consoleOutput);
    std::string result;
    if (!ReadBytes(folder / "result.json", &result)) {
        *error = "DOSBox-X's runner wrote no result; its log ends:\n" + ShortLogTail(log);
        return false;
    }
    if (JsonMember(result, "completed") != "true") {
        *error = "DOSBox-X: " + JsonMember(result, "error") + "; its log ends:\n" + ShortLogTail(log);
        return false;
    }
    // An unknown cputype falls back to auto without a word.
    std::string cpuType = JsonMember(result, "cputype"), fpu = JsonMember(result, "fpu");
    if (cpuType != setup.cpuType || fpu != setup.fpu) {
        *error = "DOSBox-X runs with cputype=" + cpuType + " fpu=" + fpu + ", not cputype=" + setup.cpuType +
                 " fpu=" + setup.fpu;
        return false;
    }
    return true;
}

// Starts DOSBox and waits for its end, at most timeoutSeconds; false with
// a reason when it could not start or had to be killed.
bool RunDosBox(const fs::path& folder, bool asNobody, int timeoutSeconds, std::string* error)
{
    std::string conf = (folder / "dosbox.conf").string();
    int status = 0;
    ChildEnd end = RunLogged(
        folder / "dosbox.log", timeoutSeconds,
        [&] {
            if (chdir(folder.c_str()) != 0) _exit(126);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HOME", folder.c_str(), 1);  // DOSBox's own settings folder stays in the run
            if (asNobody) {
                execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "dosbox", "-conf",
                       conf.c_str(), "-noconsole", (char*)nullptr);
            } else {
                execlp("dosbox", "dosbox", "-conf", conf.c_str(), "-noconsole", (char*)nullptr);
            }
            fprintf(stderr, "cannot start dosbox: %s\n", strerror(errno));
        },
        &status, error);
    if (end == ChildEnd::kNotWaited) return false;
    if (end == ChildEnd::kKilled) {
        *error = "DOSBox did not end within " + std::to_string(timeoutSeconds) + " s and was killed";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        *error = "dosbox could not be started (is Debian's dosbox installed? tools/install_deps.sh test)";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "DOSBox failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

// TRACE.BIN (feeder.S): the count, the offset of the next record, the ring.
bool ReadDosRequests(const std::string& bytes, std::vector<DosRequest>* requests, std::string* error)
{
    const size_t kRecords = 128, kRecordBytes = 32;
    if (bytes.size() != 4 + kRecords * kRecordBytes) {
        *error = "the trace file is " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    auto word = [&](size_t at) { return (uint16_t)((uint8_t)bytes[at] | (uint8_t)bytes[at + 1] << 8); };
    size_t count = word(0), next = word(2) / kRecordBytes;
    size_t first = count > kRecords ? next : 0;
    for (size_t i = 0; i < std::min(count, kRecords); ++i) {
        size_t at = 4 + (first + i) % kRecords * kRecordBytes;
        DosRequest request;
        request.function = (uint8_t)bytes[at];
        request.al = (uint8_t)bytes[at + 1];
        request.bx = word(at + 2);
        request.cx = word(at + 4);
        request.dx = word(at + 6);
        request.resultAx = word(at + 8);
        request.carry = (word(at + 10) & 1) != 0;
        request.answeredByFeeder = bytes[at + 12] != 0;
        std::string text = bytes.substr(at + 16, 16);
        request.text = text.substr(0, text.find('\0'));
        requests->push_back(request);
    }
    return true;
}

bool ReadSnapshots(const std::string& bytes, std::vector<Snapshot>* waits, std::vector<Snapshot>* finals,
                   std::vector<FeederCriticalError>* criticalErrors, std::string* error)
{
    if (bytes.size() % kRecordBytes != 0) {
        *error = "the snapshot file is " + std::to_string(bytes.size()) + " bytes, not whole records";
        return false;
    }
    for (size_t at = 0; at < bytes.size(); at += kRecordBytes) {
        const char* record = bytes.data() + at;
        if (record[0] != 'S' || (record[1] != 'W' && record[1] != 'F' && record[1] != 'C')) {
            *error = "snapshot record " + std::to_string(at / kRecordBytes + 1) + " has no header";
            return false;
        }
        Snapshot snapshot;
        memcpy(snapshot.cells, record + 4, kScreenBytes);
        if (record[1] == 'C') {
            criticalErrors->push_back(FeederCriticalError{(uint8_t)record[2], snapshot});
            continue;
        }
        snapshot.cursorColumn = (uint8_t)record[2];
        snapshot.cursorRow = (uint8_t)record[3];
        (record[1] == 'W' ? waits : finals)->push_back(snapshot);
    }
    return true;
}

}  // namespace

std::string BuildKeyScript(const Scenario& scenario)
{
    std::string script;
    auto word = [&](uint16_t value) {
        script += (char)(value & 0xFF);
        script += (char)(value >> 8);
    };
    word((uint16_t)scenario.keysAhead.size());
    for (const ScenarioKey& key : scenario.keysAhead) word(key.biosKey);
    for (const std::vector<ScenarioKey>& burst : scenario.keyWaits) {
        word((uint16_t)burst.size());
        for (const ScenarioKey& key : burst) word(key.biosKey);
    }
    return script;
}

std::map<std::string, std::vector<uint8_t>> DosFileNames(const std::map<std::string, std::vector<uint8_t>>& files)
{
    std::map<std::string, std::vector<uint8_t>> upper;
    for (const auto& entry : files) upper[ToUpper(entry.first)] = entry.second;
    return upper;
}

std::set<std::string> AddedFiles(const Scenario& scenario, const Transcript& transcript)
{
    std::set<std::string> added;
    for (const auto& entry : DosFileNames(transcript.files)) added.insert(entry.first);
    for (const ScenarioFile& file : scenario.files) added.erase(ToUpper(file.name));
    return added;
}

DosBoxSetup DosBoxSetupFromEnvironment(const std::string& programPath, const std::string& feederPath)
{
    DosBoxSetup setup;
    setup.programPath = programPath;
    setup.feederPath = feederPath;
    if (const char* timeout = getenv("KORVANEK_DOSBOX_TIMEOUT")) {
        int seconds = atoi(timeout);
        if (seconds > 0) setup.timeoutSeconds = seconds;
    }
    setup.keepFolder = getenv("KORVANEK_KEEP_DOSBOX") != nullptr;
    return setup;
}

DosBoxRun RunScenarioInDosBox(const Scenario& scenario, const DosBoxSetup& setup)
{
    DosBoxRun run;
    auto fail = [&](const std::string& why) {
        run.error = why;
        return run;
    };

    // What DOSBox cannot be given faithfully is refused before it starts.
    if (!IsPlainArgument(scenario.argument))
        return fail("the argument '" + scenario.argument + "' cannot pass through DOSBox's command line");
    if (setup.driveSize.find_first_not_of("0123456789,") != std::string::npos)
        return fail("the drive size '" + setup.driveSize + "' is not four numbers with commas");
    if (setup.machine.empty() || setup.machine.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        return fail("'" + setup.machine + "' is not a DOSBox machine type");
    bool dosBoxX = !setup.cpuType.empty();
    if (dosBoxX && setup.driveCImage) return fail("DOSBox-X runs here have no drive image");
    bool anyReadOnly = false;
    for (const ScenarioFile& file : scenario.files) {
        if (dosBoxX && file.readOnly) return fail("DOSBox-X's file system here keeps no read-only file");
        if (!IsPlainDosName(file.name)) return fail("'" + file.name + "' is not a plain DOS 8.3 name");
        anyReadOnly = anyReadOnly || file.readOnly;
    }
    std::string keyScript = BuildKeyScript(scenario);
    if (keyScript.size() > kKeyScriptMaxBytes)
        return fail("the key script has " + std::to_string(keyScript.size()) + " bytes, the feeder keeps " +
                    std::to_string(kKeyScriptMaxBytes));
    bool withFeeder = setup.keyPresses.empty();
    if (!withFeeder && !dosBoxX) return fail("keys pressed on the emulated keyboard need DOSBox-X");
    std::string program, feeder;
    if (!ReadBytes(setup.programPath, &program)) return fail("cannot read " + setup.programPath);
    if (withFeeder && !ReadBytes(setup.feederPath, &feeder)) return fail("cannot read " + setup.feederPath);
    if (withFeeder && scenario.timeFixed) {
        // The feeder's answer to INT 21h AH=2Ch: CX (hours, minutes), DX
        // (seconds, hundredths), after its marker "TIME".
        const std::string marker = std::string("TIME") + "\x22\x0C\x4E\x38";
        size_t at = feeder.find(marker);
        if (at == std::string::npos) return fail("no time of day in " + setup.feederPath);
        const ScenarioTime& t = scenario.time;
        feeder[at + 4] = (char)t.minutes;
        feeder[at + 5] = (char)t.hours;
        feeder[at + 6] = (char)t.hundredths;
        feeder[at + 7] = (char)t.seconds;
    } else if (!withFeeder && scenario.timeFixed) {
        return fail("a fixed time of day needs the feeder");
    }
    std::string programName = ToUpper(fs::path(setup.programPath).filename().string());

    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvanek-dosbox-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) return fail("cannot make a folder from " + pattern + ": " + strerror(errno));
    fs::path folder = buffer.data();
    fs::path driveC = folder / "c", driveD = folder / "d";
    std::error_code ignored;
    fs::create_directory(driveC, ignored);
    fs::create_directory(driveD, ignored);

    auto finish = [&]() {
        if (setup.keepFolder || !run.completed) {
            run.folder = folder.string();
        } else {
            fs::remove_all(folder, ignored);
        }
        return run;
    };
    auto failInFolder = [&](const std::string& why) {
        run.error = why + "\n  folder: " + folder.string();
        return finish();
    };

    bool written = true;
    if (setup.driveCImage) {
        std::string imageError;
        if (!MakeFatImage((folder / "c.img").string(), scenario.files, &imageError)) return failInFolder(imageError);
    } else {
        for (const ScenarioFile& file : scenario.files)
            written = written && WriteBytes(driveC / file.name, std::string(file.bytes.begin(), file.bytes.end()));
    }
    if (withFeeder)
        written = written && WriteBytes(driveD / "FEEDER.COM", feeder) && WriteBytes(driveD / "KEYS.BIN", keyScript);
    written = written && WriteBytes(driveD / programName, program) &&
              WriteBytes(driveD / "RUN.BAT", BuildRunBatch(scenario, setup, programName, dosBoxX, withFeeder)) &&
              (dosBoxX ? WriteBytes(folder / "run.json", BuildDosBoxXJob(setup))
                       : WriteBytes(folder / "dosbox.conf", BuildConfig(folder, setup)));
    if (scenario.stdinRedirected)
        written = written &&
                  WriteBytes(driveD / "IN.TXT", std::string(scenario.standardInput.begin(), scenario.standardInput.end()));
    if (!written) return failInFolder("cannot write the run's files");

    // In an image the read-only attribute is DOS's own.
    bool asNobody = anyReadOnly && geteuid() == 0 && !setup.driveCImage;
    for (const ScenarioFile& file : scenario.files)
        if (file.readOnly && !setup.driveCImage) chmod((driveC / file.name).c_str(), 0444);
    if (asNobody) {
        // nobody writes the snapshots, the exit code and DOSBox's settings.
        for (const fs::path& dir : {folder, driveC, driveD}) chmod(dir.c_str(), 0777);
        for (const auto& entry : fs::directory_iterator(driveD)) chmod(entry.path().c_str(), 0666);
        for (const ScenarioFile& file : scenario.files)
            if (!file.readOnly) chmod((driveC / file.name).c_str(), 0666);
    }

    auto started = std::chrono::steady_clock::now();
    std::string error;
    bool ran = dosBoxX ? RunDosBoxX(folder, setup, &run.consoleOutput, &error)
                       : RunDosBox(folder, asNobody, setup.timeoutSeconds, &error);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!ran) return failInFolder(dosBoxX ? error : error + "; DOSBox's log ends:\n" + ShortLogTail(folder / "dosbox.log"));
    if (fs::exists(driveD / "NOFEEDER.TXT")) return failInFolder("FEEDER.COM did not install");

    std::string exitText, snapshotBytes;
    if (!ReadBytes(driveD / "EXIT.TXT", &exitText))
        return failInFolder("the program's exit code was not noted; DOSBox's log ends:\n" +
                            ShortLogTail(folder / "dosbox.log"));
    int exitCode = atoi(exitText.c_str());
    if (!withFeeder) {
        // No screens without the feeder: the exit code, files and output only.
        run.transcript.exitCode = exitCode;
    } else {
        if (!ReadBytes(driveD / "SNAP.BIN", &snapshotBytes)) return failInFolder("no snapshot file");
        std::vector<Snapshot> finals;
        if (!ReadSnapshots(snapshotBytes, &run.transcript.keyWaits, &finals, &run.criticalErrors, &error))
            return failInFolder(error);
        if (exitCode == kFeederWaitingExit) {
            // Ended by the feeder at a key wait: that wait's screen is the
            // last one, as on the simulated PC.
            if (run.transcript.keyWaits.empty()) return failInFolder("exit code 254 without a key wait");
            run.transcript.exitCode = kWaitingForKey;
            run.transcript.finalScreen = run.transcript.keyWaits.back();
        } else {
            if (finals.size() != 1) return failInFolder(std::to_string(finals.size()) + " final screens recorded");
            run.transcript.exitCode = exitCode;
            run.transcript.finalScreen = finals[0];
        }
    }

    if (setup.driveCImage && !ReadFatImage((folder / "c.img").string(), &run.transcript.files, &error))
        return failInFolder(error);
    for (const auto& entry : fs::directory_iterator(driveC)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes;
        if (!ReadBytes(entry.path(), &bytes)) return failInFolder("cannot read " + entry.path().string());
        run.transcript.files[entry.path().filename().string()] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    if (setup.traceDosRequests) {
        std::string trace;
        if (!ReadBytes(driveD / "TRACE.BIN", &trace)) return failInFolder("no TRACE.BIN");
        if (!ReadDosRequests(trace, &run.dosRequests, &error)) return failInFolder(error);
    }
    if (scenario.stdoutRedirected) {
        std::string out;
        if (!ReadBytes(driveD / "OUT.TXT", &out)) return failInFolder("no OUT.TXT");
        run.transcript.standardOutput.assign(out.begin(), out.end());
    }
    run.completed = true;
    return finish();
}
