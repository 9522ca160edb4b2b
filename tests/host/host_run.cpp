#include "tests/host/host_run.h"
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include "tests/host/terminal_emulator.h"

#ifndef KORVANEK_HOST_PROGRAM
#error "KORVANEK_HOST_PROGRAM names the Linux program under test"
#endif

namespace {

// A program waits for a key when it has sent nothing, taken every typed
// byte and sat in a terminal read or poll without using the processor for
// this many looks in a row, each kLookMs apart.
const int kLookMs = 30;
const int kIdleLooks = 3;
// A lone Esc is told from the start of a key sequence by a pause: the keys
// after it wait this long once the program has taken it.
const int kEscapePauseMs = 150;

int64_t NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

bool ReadText(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    close(fd);
    return done == bytes.size();
}

void RemoveTree(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string child = path + "/" + name;
            struct stat info;
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                chmod(child.c_str(), 0755);
                RemoveTree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// The system calls in which a program sleeps until a key arrives.
bool IsWaitingCall(long number)
{
    switch (number) {
    case SYS_read:
    case SYS_pselect6:
    case SYS_ppoll:
    case SYS_epoll_pwait:
    case SYS_clock_nanosleep:
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
#ifdef SYS_nanosleep
    case SYS_nanosleep:
#endif
#ifdef SYS_pause
    case SYS_pause:
#endif
        return true;
    default: return false;
    }
}

struct ProcessLook {
    bool asleepInWait = false;  // every thread sleeps in a waiting call
    long cpuTicks = 0;          // user + system time so far
};

// Fields of a /proc stat line after the command name.
std::vector<std::string> StatFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t close = text.rfind(')');
    if (close == std::string::npos) return fields;
    std::istringstream words(text.substr(close + 1));
    std::string word;
    while (words >> word) fields.push_back(word);
    return fields;
}

ProcessLook LookAtProcess(pid_t pid)
{
    ProcessLook look;
    std::string base = "/proc/" + std::to_string(pid);
    std::string text;
    if (!ReadText(base + "/stat", &text)) return look;
    std::vector<std::string> fields = StatFields(text);
    if (fields.size() < 13) return look;
    look.cpuTicks = atol(fields[11].c_str()) + atol(fields[12].c_str());  // utime, stime

    bool allWaiting = true;
    int threads = 0;
    if (DIR* tasks = opendir((base + "/task").c_str())) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            ++threads;
            std::string task = base + "/task/" + entry->d_name;
            std::string taskStat;
            if (!ReadText(task + "/stat", &taskStat)) continue;  // the thread has just ended
            std::vector<std::string> taskFields = StatFields(taskStat);
            if (taskFields.empty() || taskFields[0] != "S") allWaiting = false;
            std::string call;
            // Unreadable without ptrace rights: the sleeping state alone then counts.
            if (ReadText(task + "/syscall", &call) && !call.empty()) {
                if (call.compare(0, 7, "running") == 0 || !IsWaitingCall(atol(call.c_str()))) allWaiting = false;
            }
        }
        closedir(tasks);
    }
    look.asleepInWait = threads > 0 && allWaiting;
    return look;
}

// The process state letter of /proc/PID/stat ('T' stopped), 0 when gone.
char ProcessState(pid_t pid)
{
    std::string text;
    if (!ReadText("/proc/" + std::to_string(pid) + "/stat", &text)) return 0;
    std::vector<std::string> fields = StatFields(text);
    return fields.empty() ? 0 : fields[0][0];
}

std::string TermiosChange(const termios& before, const termios& after)
{
    std::string change;
    char line[96];
    auto flag = [&](const char* name, tcflag_t a, tcflag_t b) {
        if (a == b) return;
        snprintf(line, sizeof line, "%s %#o -> %#o; ", name, (unsigned)a, (unsigned)b);
        change += line;
    };
    flag("c_iflag", before.c_iflag, after.c_iflag);
    flag("c_oflag", before.c_oflag, after.c_oflag);
    flag("c_cflag", before.c_cflag, after.c_cflag);
    flag("c_lflag", before.c_lflag, after.c_lflag);
    for (int i = 0; i < NCCS; ++i) {
        if (before.c_cc[i] == after.c_cc[i]) continue;
        snprintf(line, sizeof line, "c_cc[%d] %u -> %u; ", i, before.c_cc[i], after.c_cc[i]);
        change += line;
    }
    return change;
}

std::vector<std::string> Environment(const WorkFolder& folder, const std::vector<std::string>& more)
{
    std::vector<std::string> entries = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                        "HOME=" + folder.root};
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

std::vector<char*> CStrings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void ExecProgram(const std::string& directory, std::vector<std::string> arguments,
                              std::vector<std::string> environment)
{
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    rlimit noCore = {0, 0};  // the quit and crash signals are sent on purpose
    setrlimit(RLIMIT_CORE, &noCore);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv = CStrings(arguments);
    std::vector<char*> envp = CStrings(environment);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// The leader's job and terminal, for its job-control signals: SIGUSR1 takes
// the terminal from the job (bg), SIGUSR2 gives it back and continues the
// job (fg).
int jobTerminal = -1;
pid_t jobProgram = -1;

void TakeTerminalFromJob(int)
{
    tcsetpgrp(jobTerminal, getpgrp());
}

void GiveTerminalToJob(int)
{
    tcsetpgrp(jobTerminal, jobProgram);
    kill(jobProgram, SIGCONT);
}

// The session leader's part, as a shell runs a foreground job: the program
// in a process group of its own that owns the terminal; its pid goes to the
// harness, its exit status becomes the leader's.
[[noreturn]] void RunAsForegroundJob(int terminal, int pidPipe, const std::string& directory,
                                     const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment)
{
    signal(SIGTTOU, SIG_IGN);
    pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        tcsetpgrp(terminal, getpid());
        signal(SIGTTOU, SIG_DFL);
        ExecProgram(directory, arguments, environment);
    }
    setpgid(program, program);
    tcsetpgrp(terminal, program);
    jobTerminal = terminal;
    jobProgram = program;
    signal(SIGUSR1, TakeTerminalFromJob);
    signal(SIGUSR2, GiveTerminalToJob);
    if (write(pidPipe, &program, sizeof program) != (ssize_t)sizeof program) _exit(126);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// The program in its pseudo-terminal, the terminal fed with its output.
class PtySession {
public:
    ~PtySession()
    {
        if (pid > 0) {
            if (program != pid) kill(program, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }

    // Reads what the program sent, waiting up to waitMs for the first byte.
    // True when something came.
    bool Pump(int waitMs)
    {
        bool got = false;
        pollfd fd = {master, POLLIN, 0};
        if (poll(&fd, 1, waitMs) <= 0) return false;
        char buffer[4096];
        for (;;) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got = true;
            output.append(buffer, (size_t)n);
            terminal.Feed(buffer, (size_t)n);
        }
        if (honourSizeRequest) GrowOnSizeRequest();
        if (!terminal.replies.empty()) {
            WriteToProgram(terminal.replies);
            terminal.replies.clear();
        }
        return got;
    }

    void Drain()
    {
        while (Pump(60)) {
        }
    }

    void WriteToProgram(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += (size_t)n;
            } else if (n < 0 && errno == EAGAIN) {
                Pump(5);
            } else {
                break;
            }
        }
    }

    int PendingInput() const
    {
        int count = 0;
        ioctl(slave, FIONREAD, &count);
        return count;
    }

    // True once the program has ended; its status is then in `status`.
    bool Ended()
    {
        if (pid <= 0) return true;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        return false;
    }

    enum class Outcome { kKeyWait, kEnded, kTimedOut };

    // With a watched file, its appearance sends the signal at once.
    Outcome AwaitKeyWaitOrEnd(int timeoutMs)
    {
        int64_t deadline = NowMs() + timeoutMs;
        int idleLooks = 0;
        long lastCpu = -1;
        for (;;) {
            bool got = false;
            for (int64_t lookEnd = NowMs() + kLookMs; !watchedFile.empty() && NowMs() < lookEnd;) {
                got = Pump(1) || got;
                struct stat info;
                if (lstat(watchedFile.c_str(), &info) == 0) {
                    kill(program, watchSignal);
                    watchedFile.clear();
                }
            }
            got = Pump(watchedFile.empty() ? kLookMs : 0) || got;
            if (Ended()) return Outcome::kEnded;
            ProcessLook look = LookAtProcess(program);
            bool idle = !got && look.asleepInWait && PendingInput() == 0 && lastCpu >= 0 &&
                        look.cpuTicks - lastCpu <= 1;
            lastCpu = look.cpuTicks;
            idleLooks = idle ? idleLooks + 1 : 0;
            if (idleLooks >= kIdleLooks) return Outcome::kKeyWait;
            if (NowMs() > deadline) return Outcome::kTimedOut;
        }
    }

    // Waits until the program has taken every byte typed so far.
    void AwaitInputTaken(int timeoutMs)
    {
        int64_t deadline = NowMs() + timeoutMs;
        while (PendingInput() > 0 && NowMs() < deadline) Pump(5);
    }

    void TypeKeys(const std::vector<ScenarioKey>& keys)
    {
        std::string bytes;
        for (size_t i = 0; i < keys.size(); ++i) {
            bytes += keys[i].terminalBytes;
            bool loneEscape = keys[i].terminalBytes == "\x1b";
            if (loneEscape && i + 1 < keys.size()) {
                WriteToProgram(bytes);
                bytes.clear();
                AwaitInputTaken(5000);
                int64_t until = NowMs() + kEscapePauseMs;
                while (NowMs() < until) Pump(10);
            }
        }
        WriteToProgram(bytes);
    }

    // The window-size request CSI 8 ; rows ; columns t, honoured once.
    void GrowOnSizeRequest()
    {
        size_t at = output.find("\x1b[8;");
        int rows = 0, columns = 0;
        char final = 0;
        if (at == std::string::npos || sscanf(output.c_str() + at + 4, "%d;%d%c", &rows, &columns, &final) != 3 ||
            final != 't')
            return;
        honourSizeRequest = false;
        winsize size = {};
        size.ws_row = (unsigned short)rows;
        size.ws_col = (unsigned short)columns;
        ioctl(master, TIOCSWINSZ, &size);
        terminal.Resize(rows, columns);
    }

    bool honourSizeRequest = false;
    std::string watchedFile;
    int watchSignal = 0;
    int master = -1;
    int slave = -1;
    pid_t pid = -1;      // the child the harness waits for
    pid_t program = -1;  // the program: pid itself, or the job of a shell-like pid
    int status = 0;
    std::string output;
    TerminalEmulator terminal;
};

// Every byte still waiting in the terminal's input, read as the shell would
// read it next (in the modes the program left).
std::string InputLeft(int slave)
{
    std::string left;
    int flags = fcntl(slave, F_GETFL);
    fcntl(slave, F_SETFL, flags | O_NONBLOCK);
    char buffer[256];
    for (;;) {
        ssize_t n = read(slave, buffer, sizeof buffer);
        if (n <= 0) break;
        left.append(buffer, (size_t)n);
    }
    fcntl(slave, F_SETFL, flags);
    return left;
}

// SIGTSTP, the modes and a shell's line while stopped, then SIGCONT.
void StopAndContinue(PtySession* session, const termios& before, const HostRunOptions& options, HostRun* result)
{
    kill(session->program, SIGTSTP);
    int64_t deadline = NowMs() + 5000;
    while (ProcessState(session->program) != 'T' && NowMs() < deadline) session->Pump(10);
    if (ProcessState(session->program) != 'T') {
        result->fault = "not stopped by SIGTSTP";
        return;
    }
    result->stopped = true;
    session->Drain();
    termios now;
    tcgetattr(session->slave, &now);
    result->termiosWhileStopped = TermiosChange(before, now);
    // A shell that leaves the modes as it finds them: its prompt, a line typed
    // and echoed by the terminal, and the shell reading it.
    const char prompt[] = "\r\n$ ";
    if (write(session->slave, prompt, sizeof prompt - 1) < 0) result->fault = "cannot write the prompt";
    session->WriteToProgram(options.lineWhileStopped);
    session->Drain();
    result->lineReadWhileStopped = InputLeft(session->slave);
    kill(session->program, SIGCONT);
}

// bg (the terminal to the shell, SIGCONT), a key typed at the shell while
// the program waits in the background, the shell's read of that key and its
// prompt, then fg.
void TypeAtTheShellWhileInTheBackground(PtySession* session, HostRun* result)
{
    kill(session->pid, SIGUSR1);
    int64_t deadline = NowMs() + 5000;
    pid_t owner = -1;
    while ((ioctl(session->master, TIOCGPGRP, &owner) != 0 || owner == session->program) && NowMs() < deadline)
        usleep(5000);
    if (owner == session->program) {
        result->fault = "the leader did not take the terminal";
        return;
    }
    // bg continues the job in the background: the shell has the terminal.
    session->Drain();
    size_t sent = session->output.size();
    kill(session->program, SIGCONT);
    long ticksBefore = LookAtProcess(session->program).cpuTicks;
    for (int64_t until = NowMs() + 500; NowMs() < until;) session->Pump(10);
    session->WriteToProgram("x");
    for (int64_t until = NowMs() + 500; NowMs() < until;) session->Pump(10);
    result->bytesSentInBackground = session->output.size() - sent;
    result->cpuTicksInBackground = LookAtProcess(session->program).cpuTicks - ticksBefore;
    result->stateAfterTypingInBackground = ProcessState(session->program);
    result->shellReadInBackground = InputLeft(session->slave);
    const char prompt[] = "\r\n$ fg\r\n";
    if (write(session->slave, prompt, sizeof prompt - 1) < 0) result->fault = "cannot write the prompt";
    session->Drain();
    kill(session->pid, SIGUSR2);
}

// Fills the terminal's output until it takes no more, sends the signal and
// waits for the end without reading a byte.
void EndWhileOutputBlocked(PtySession* session, const HostRunOptions& options, HostRun* result)
{
    session->Drain();
    int filler = open(ptsname(session->master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (filler < 0) {
        result->fault = std::string("cannot open the terminal to fill it: ") + strerror(errno);
        return;
    }
    // The kernel moves bytes on between its buffers a moment later: fill
    // until three rounds in a row take nothing, down to the last byte, so
    // that the program cannot send even one.
    std::string block(4096, 'x');
    for (int idleRounds = 0, rounds = 0; idleRounds < 3 && rounds < 1000; ++rounds) {
        size_t taken = 0;
        for (size_t size : {block.size(), (size_t)1}) {
            ssize_t n;
            while ((n = write(filler, block.data(), size)) > 0) taken += (size_t)n;
        }
        idleRounds = taken == 0 ? idleRounds + 1 : 0;
        usleep(20000);
    }
    close(filler);
    if (!options.keysWhileBlocked.empty()) {
        session->WriteToProgram(options.keysWhileBlocked);
        usleep(200000);  // the program takes them and gets stuck in its output
    }
    kill(session->program, options.signal);
    int64_t deadline = NowMs() + options.endWhileBlockedMs;
    while (!session->Ended() && NowMs() < deadline) usleep(10000);
    result->endedWhileBlocked = session->Ended();
    // Read now, so that a program that did not end can be stopped.
    session->Drain();
}

void AddForeignCells(const TerminalEmulator& terminal, const char* when, std::vector<std::string>* into)
{
    for (const std::string& cell : terminal.ForeignCells()) into->push_back(std::string(when) + ": " + cell);
}

}  // namespace

WorkFolder::WorkFolder()
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvanek-e2e-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) != nullptr) root = name.data();
    run = root + "/run";
    mkdir(run.c_str(), 0755);
}

WorkFolder::~WorkFolder()
{
    if (!root.empty()) RemoveTree(root);
}

const char* HostProgramPath()
{
    return KORVANEK_HOST_PROGRAM;
}

std::map<std::string, std::vector<uint8_t>> FilesIn(const std::string& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string path = folder + "/" + entry->d_name;
            struct stat info;
            if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            std::string text;
            ReadText(path, &text);
            files[entry->d_name] = std::vector<uint8_t>(text.begin(), text.end());
        }
        closedir(dir);
    }
    return files;
}

Snapshot WithBlanksAsSpaces(const Snapshot& snapshot)
{
    Snapshot out = snapshot;
    for (int i = 0; i < kScreenBytes; i += 2)
        if (out.cells[i] == 0 || out.cells[i] == 255) out.cells[i] = 32;
    return out;
}

HostRun RunScenarioOnHost(const Scenario& scenario, const HostRunOptions& options)
{
    HostRun result;
    WorkFolder ownFolder;
    const WorkFolder& folder = options.folder ? *options.folder : ownFolder;
    if (folder.root.empty()) {
        result.fault = "no temporary folder";
        return result;
    }
    for (const ScenarioFile& file : scenario.files) {
        std::string path = folder.run + "/" + file.name;
        chmod(path.c_str(), 0644);
        if (!WriteBytes(path, file.bytes)) result.fault = "cannot write " + path;
        // Read-only to the program, which refuses files without write bits even as root.
        if (file.readOnly) chmod(path.c_str(), 0444);
    }
    std::string stdinPath = folder.root + "/stdin";
    std::string stdoutPath = folder.root + "/stdout";
    if (scenario.stdinRedirected && !WriteBytes(stdinPath, scenario.standardInput)) result.fault = "cannot write stdin";
    if (!result.fault.empty()) return result;

    PtySession session;
    winsize size = {};
    size.ws_row = (unsigned short)options.rows;
    size.ws_col = (unsigned short)options.columns;
    if (openpty(&session.master, &session.slave, nullptr, nullptr, &size) != 0) {
        result.fault = std::string("openpty: ") + strerror(errno);
        return result;
    }
    session.terminal.Resize(options.rows, options.columns);
    session.honourSizeRequest = options.honourSizeRequest;
    termios before;
    tcgetattr(session.slave, &before);
    // Keys typed ahead wait in the terminal before the program starts.
    std::string ahead;
    for (const ScenarioKey& key : scenario.keysAhead) ahead += key.terminalBytes;
    if (!ahead.empty() && write(session.master, ahead.data(), ahead.size()) != (ssize_t)ahead.size())
        result.fault = "cannot type ahead";
    fcntl(session.master, F_SETFL, fcntl(session.master, F_GETFL) | O_NONBLOCK);

    std::vector<std::string> arguments = {HostProgramPath()};
    if (!scenario.argument.empty()) arguments.push_back(scenario.argument);
    arguments.insert(arguments.end(), options.moreArguments.begin(), options.moreArguments.end());
    std::vector<std::string> environment = Environment(folder, options.environment);

    if (!options.signalWhenFileExists.empty()) session.watchedFile = folder.run + "/" + options.signalWhenFileExists;
    session.watchSignal = options.signal;
    // A stop needs job control: the program then runs as the foreground job
    // of a small shell-like session leader, as under a shell (the kernel
    // ignores stop signals in a session of its own, an orphaned group).
    bool asJob = options.stopAtKeyWait >= 0 || options.backgroundAtKeyWait >= 0;
    int programPipe[2] = {-1, -1};
    if (asJob && pipe(programPipe) != 0) {
        result.fault = std::string("pipe: ") + strerror(errno);
        return result;
    }
    session.pid = fork();
    if (session.pid < 0) {
        result.fault = std::string("fork: ") + strerror(errno);
        return result;
    }
    if (session.pid == 0) {
        setsid();
        ioctl(session.slave, TIOCSCTTY, 0);
        int in = scenario.stdinRedirected ? open(stdinPath.c_str(), O_RDONLY) : session.slave;
        int out = scenario.stdoutRedirected ? open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                            : session.slave;
        dup2(in, 0);
        dup2(out, 1);
        dup2(session.slave, 2);
        if (options.inChild) options.inChild();
        if (asJob) RunAsForegroundJob(session.slave, programPipe[1], folder.run, arguments, environment);
        ExecProgram(folder.run, arguments, environment);
    }
    session.program = session.pid;
    if (asJob) {
        close(programPipe[1]);
        pid_t program = -1;
        if (read(programPipe[0], &program, sizeof program) != (ssize_t)sizeof program) {
            result.fault = "the job did not start";
            return result;
        }
        close(programPipe[0]);
        session.program = program;
    }

    size_t wait = 0;
    bool ended = false;
    bool grown = false;
    while (!ended) {
        PtySession::Outcome outcome = session.AwaitKeyWaitOrEnd(options.keyWaitTimeoutMs);
        if (outcome == PtySession::Outcome::kEnded) {
            ended = true;
            break;
        }
        if (outcome == PtySession::Outcome::kTimedOut) {
            result.fault = "no key wait or end within " + std::to_string(options.keyWaitTimeoutMs) + " ms after key wait " +
                           std::to_string(wait);
            break;
        }
        result.transcript.keyWaits.push_back(session.terminal.TakeSnapshot());
        AddForeignCells(session.terminal, ("key wait " + std::to_string(wait + 1)).c_str(), &result.foreignCells);
        if (result.stopped && result.termiosAfterContinue.empty()) {
            termios now;
            tcgetattr(session.slave, &now);
            result.termiosAfterContinue = TermiosChange(before, now);
        }
        if (options.atKeyWait) options.atKeyWait(wait, session.program);
        if ((int)wait == options.signalAtKeyWait) {
            kill(session.program, options.signal);
            ++wait;
            continue;
        }
        if ((int)wait == options.stopAtKeyWait && !result.stopped) {
            StopAndContinue(&session, before, options, &result);
            if (!result.fault.empty()) break;
            continue;  // the same key wait once more, after the redraw
        }
        if ((int)wait == options.growAtKeyWait && !grown) {
            grown = true;
            winsize size = {};
            size.ws_row = kScreenRows;
            size.ws_col = kScreenColumns;
            ioctl(session.master, TIOCSWINSZ, &size);
            session.terminal.Resize(kScreenRows, kScreenColumns);
            continue;  // the same key wait once more, after the redraw
        }
        if ((int)wait == options.backgroundAtKeyWait && result.stateAfterTypingInBackground == 0) {
            TypeAtTheShellWhileInTheBackground(&session, &result);
            if (!result.fault.empty()) break;
            continue;  // the same key wait once more, after the redraw
        }
        if ((int)wait == options.blockOutputAtKeyWait) {
            EndWhileOutputBlocked(&session, options, &result);
            ended = session.Ended();
            break;
        }
        if (wait >= scenario.keyWaits.size()) break;  // waits for a key the script does not have
        session.TypeKeys(scenario.keyWaits[wait]);
        ++wait;
    }

    if (!session.watchedFile.empty() && result.fault.empty())
        result.fault = options.signalWhenFileExists + " never appeared: no signal sent";
    if (ended) {
        session.Drain();
        if (WIFEXITED(session.status)) {
            result.transcript.exitCode = WEXITSTATUS(session.status);
        } else if (WIFSIGNALED(session.status)) {
            result.exitSignal = WTERMSIG(session.status);
            result.transcript.exitCode = 128 + result.exitSignal;
        }
    } else {
        result.transcript.exitCode = kWaitingForKey;
    }
    result.transcript.finalScreen = session.terminal.TakeSnapshot();
    AddForeignCells(session.terminal, "end", &result.foreignCells);
    if (!ended) {
        // Stop it as a user closing the window would; it must restore the terminal all the same.
        kill(session.program, SIGTERM);
        int64_t deadline = NowMs() + 3000;
        while (!session.Ended() && NowMs() < deadline) session.Pump(10);
        session.Drain();
    }

    termios after;
    tcgetattr(session.slave, &after);
    result.termiosChange = TermiosChange(before, after);
    if (ended) result.inputLeft = InputLeft(session.slave);
    if (!options.promptAfterEnd.empty()) {
        if (write(session.slave, options.promptAfterEnd.data(), options.promptAfterEnd.size()) < 0)
            result.fault = "cannot write the prompt";
        session.Drain();
        result.promptScreen = session.terminal.TakeSnapshot();
    }
    result.terminalOutput = session.output;
    result.bells = session.terminal.bells;
    result.titleSet = session.terminal.titleSet;
    result.cursorVisibleAtEnd = session.terminal.cursorVisible;
    result.scrolledLines = session.terminal.scrolledLines;
    result.transcript.files = FilesIn(folder.run);
    if (scenario.stdoutRedirected) {
        std::string text;
        ReadText(stdoutPath, &text);
        result.transcript.standardOutput.assign(text.begin(), text.end());
    }
    return result;
}

DetachedRun RunWithoutTerminal(const std::string& argument, int timeoutMs)
{
    DetachedRun result;
    WorkFolder folder;
    std::string outPath = folder.root + "/stdout";
    std::string errPath = folder.root + "/stderr";
    std::vector<std::string> arguments = {HostProgramPath()};
    if (!argument.empty()) arguments.push_back(argument);
    std::vector<std::string> environment = Environment(folder, {});
    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        ExecProgram(folder.run, arguments, environment);
    }
    int64_t deadline = NowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (NowMs() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    if (!result.timedOut) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ReadText(outPath, &result.standardOutput);
    ReadText(errPath, &result.standardError);
    return result;
}
