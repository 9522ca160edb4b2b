// The Linux program as a job of a real interactive shell (bash, dash) in a
// pseudo-terminal: stopped, put in the background, brought back with fg and
// sent the end signals there. A job in the background never draws over the
// shell or touches the terminal's modes, and ends or stops at once.
#include <gtest/gtest.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include "tests/host/e2e_helpers.h"
#include "tests/host/terminal_emulator.h"

namespace {

const int kWaitMs = 10000;

int64_t NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fields of /proc/PID/stat after the command name ("S", ppid, ...).
std::vector<std::string> StatFields(pid_t pid)
{
    std::string text = ReadText("/proc/" + std::to_string(pid) + "/stat");
    std::vector<std::string> fields;
    size_t close = text.rfind(')');
    if (close == std::string::npos) return fields;
    std::istringstream words(text.substr(close + 1));
    for (std::string word; words >> word;) fields.push_back(word);
    return fields;
}

// 'S' sleeping, 'T' stopped, 0 when gone.
char StateOf(pid_t pid)
{
    std::vector<std::string> fields = StatFields(pid);
    return fields.empty() ? 0 : fields[0][0];
}

// The terminal modes, field by field, for a readable comparison.
std::string ModesText(const termios& modes)
{
    std::ostringstream text;
    text << std::oct << "iflag " << modes.c_iflag << " oflag " << modes.c_oflag << " cflag " << modes.c_cflag
         << " lflag " << modes.c_lflag << std::dec << " cc";
    for (int i = 0; i < NCCS; ++i) text << ' ' << (unsigned)modes.c_cc[i];
    return text.str();
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

enum class Shell { kBash, kDash };

// An interactive shell on a pseudo-terminal of its own, as a user has it.
class ShellSession {
public:
    ShellSession(Shell shell, const WorkFolder& folder) : folder_(folder)
    {
        winsize size = {};
        size.ws_row = kScreenRows;
        size.ws_col = kScreenColumns;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        terminal.Resize(kScreenRows, kScreenColumns);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        // No bracketed paste and no meta key: bash's line editor then sends
        // no escape sequence of its own, so that any is the program's.
        std::string inputrc = folder.root + "/inputrc";
        std::ofstream(inputrc) << "set enable-bracketed-paste off\nset enable-meta-key off\n";
        std::string program = HostProgramPath();
        std::string programFolder = program.substr(0, program.rfind('/'));
        std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + folder.root,
                                                "PATH=" + programFolder + ":/usr/bin:/bin", "PS1=$ ",
                                                "INPUTRC=" + inputrc};
        std::vector<std::string> arguments;
        if (shell == Shell::kBash)
            arguments = {"/bin/bash", "--norc", "--noprofile", "-i"};
        else
            arguments = {"/bin/dash", "-i"};
        shell_ = fork();
        if (shell_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            rlimit noCore = {0, 0};  // SIGQUIT is sent on purpose
            setrlimit(RLIMIT_CORE, &noCore);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
            if (chdir(folder.run.c_str()) != 0) _exit(126);
            std::vector<char*> argv, envp;
            for (std::string& a : arguments) argv.push_back(&a[0]);
            for (std::string& e : environment) envp.push_back(&e[0]);
            argv.push_back(nullptr);
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }

    ~ShellSession()
    {
        if (program > 0) kill(program, SIGKILL);
        if (shell_ > 0) {
            kill(shell_, SIGKILL);
            waitpid(shell_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }

    bool Started() const { return shell_ > 0; }

    // Reads what came, for up to waitMs.
    void Pump(int waitMs)
    {
        pollfd fd = {master_, POLLIN, 0};
        if (poll(&fd, 1, waitMs) <= 0) return;
        char buffer[4096];
        for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
            output.append(buffer, (size_t)n);
            terminal.Feed(buffer, (size_t)n);
        }
        if (!terminal.replies.empty()) {
            Type(terminal.replies);
            terminal.replies.clear();
        }
    }

    void Type(const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += (size_t)n;
            else if (n < 0 && errno == EAGAIN) Pump(5);
            else break;
        }
    }

    // A command line, and the shell's prompt after it ran; false when the
    // prompt did not come.
    bool Run(const std::string& line)
    {
        size_t from = output.size();
        Type(line + "\r");
        return AwaitPrompt(from);
    }

    // The shell's prompt, after from, with nothing more coming.
    bool AwaitPrompt(size_t from)
    {
        for (int64_t deadline = NowMs() + kWaitMs; NowMs() < deadline;) {
            size_t before = output.size();
            Pump(100);
            if (output.size() == before && output.size() >= from + 2 &&
                output.compare(output.size() - 2, 2, "$ ") == 0)
                return true;
        }
        return false;
    }

    // The program started by the shell, once it is there.
    bool AwaitProgram()
    {
        for (int64_t deadline = NowMs() + kWaitMs; NowMs() < deadline; Pump(10)) {
            DIR* proc = opendir("/proc");
            if (!proc) return false;
            while (dirent* entry = readdir(proc)) {
                pid_t pid = atoi(entry->d_name);
                if (pid <= 0) continue;
                std::vector<std::string> fields = StatFields(pid);
                if (fields.size() < 2 || atoi(fields[1].c_str()) != shell_) continue;
                std::string exe = ReadText("/proc/" + std::to_string(pid) + "/cmdline");
                if (exe.compare(0, 9, std::string("korvanek\0", 9)) != 0) continue;
                program = pid;
            }
            closedir(proc);
            if (program > 0) return true;
        }
        return false;
    }

    // The program asleep (a key wait, in either ground) with nothing sent
    // for a while.
    bool AwaitProgramWaiting()
    {
        int64_t quietSince = NowMs();
        for (int64_t deadline = NowMs() + kWaitMs; NowMs() < deadline;) {
            size_t before = output.size();
            Pump(20);
            if (output.size() != before || StateOf(program) != 'S') quietSince = NowMs();
            if (NowMs() - quietSince >= 300) return true;
        }
        return false;
    }

    bool AwaitProgramState(char state)
    {
        for (int64_t deadline = NowMs() + kWaitMs; NowMs() < deadline; Pump(10))
            if (StateOf(program) == state) return true;
        return false;
    }

    // Until a file of the run folder exists; then at once the signal.
    bool SignalWhenFileExists(const std::string& name, int signalNumber)
    {
        std::string path = folder_.run + "/" + name;
        for (int64_t deadline = NowMs() + kWaitMs; NowMs() < deadline;) {
            if (Exists(path)) return kill(program, signalNumber) == 0;
            Pump(0);
        }
        return false;
    }

    // The number the shell's `echo "status $?"` printed after from, or -1.
    int StatusAfter(size_t from) const
    {
        const std::string mark = "status ";
        for (size_t at = output.find(mark, from); at != std::string::npos; at = output.find(mark, at + 1)) {
            size_t digits = at + mark.size();
            if (digits < output.size() && isdigit((unsigned char)output[digits])) return atoi(&output[digits]);
        }
        return -1;
    }

    std::string Modes() const
    {
        termios modes;
        if (tcgetattr(slave_, &modes) != 0) return strerror(errno);
        return ModesText(modes);
    }

    std::string output;
    TerminalEmulator terminal;
    pid_t program = -1;

private:
    const WorkFolder& folder_;
    int master_ = -1;
    int slave_ = -1;
    pid_t shell_ = -1;
};

// The escape sequences and CAN that the program draws with; the shells
// above send none. The first one found after from, shown, or "".
std::string DrawnAfter(const std::string& output, size_t from)
{
    size_t at = output.find_first_of("\x1b\x18", from);
    if (at == std::string::npos) return "";
    std::string shown;
    for (char c : output.substr(at, 24)) {
        char escaped[8];
        snprintf(escaped, sizeof escaped, "\\x%02x", (unsigned char)c);
        shown += isprint((unsigned char)c) ? std::string(1, c) : std::string(escaped);
    }
    return "drawn over the shell: " + shown;
}

const char kMenuTitle[] = "Prosim, vyberte typ Vaseho procesoru:";

bool ShowsTheMenu(const ShellSession& session)
{
    Snapshot screen = session.terminal.TakeSnapshot();
    for (int row = 0; row < kScreenRows; ++row)
        if (SnapshotRow(screen, row).find(kMenuTitle) != std::string::npos) return true;
    return false;
}

// How the job came to run in the background when the signal comes.
enum class Route {
    kBgAtTheMenu,         // stopped at the menu, then bg: it waits in the background
    kStartedWithAmpersand,  // korvanek /t &: it waits at the menu, never in the foreground
    kStoppedInTheProbe,   // stopped while the disk probe's files exist; the signal, then bg
};

struct EndCase {
    std::string name;
    Shell shell;
    Route route;
    int signal;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class BackgroundJob : public testing::TestWithParam<EndCase> {};

// The end signals end a job in the background at once, with the exit code
// of the foreground (255, or death by SIGQUIT), remove what they remove
// there, draw nothing over the shell and leave its modes as they are.
TEST_P(BackgroundJob, EndsAtOnceWithoutTouchingTheTerminal)
{
    const EndCase& c = GetParam();
    WorkFolder folder;
    ShellSession session(c.shell, folder);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.AwaitPrompt(0)) << session.output;
    std::string shellModes = session.Modes();
    const std::string waitForIt = "wait %1; echo \"status $?\"";
    size_t from = 0;
    switch (c.route) {
    case Route::kBgAtTheMenu:
        session.Type("korvanek /t\r");
        ASSERT_TRUE(session.AwaitProgram());
        ASSERT_TRUE(session.AwaitProgramWaiting());
        ASSERT_TRUE(ShowsTheMenu(session));
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(session.AwaitProgramState('T'));
        ASSERT_TRUE(session.AwaitPrompt(0)) << session.output;
        from = session.output.size();
        session.Type("bg; " + waitForIt + "\r");
        ASSERT_TRUE(session.AwaitProgramWaiting()) << "not running in the background";
        kill(session.program, c.signal);
        break;
    case Route::kStartedWithAmpersand:
        from = session.output.size();
        session.Type("korvanek /t & " + waitForIt + "\r");
        ASSERT_TRUE(session.AwaitProgram());
        ASSERT_TRUE(session.AwaitProgramWaiting()) << "not running in the background";
        kill(session.program, c.signal);
        break;
    case Route::kStoppedInTheProbe:
        session.Type("korvanek /t\r");
        ASSERT_TRUE(session.AwaitProgram());
        ASSERT_TRUE(session.AwaitProgramWaiting());
        session.Type("\r");  // the menu's class
        ASSERT_TRUE(session.AwaitProgramWaiting());
        session.Type("abc\r");  // the description; the probes start
        ASSERT_TRUE(session.SignalWhenFileExists("outfiled.tmp", SIGTSTP));
        ASSERT_TRUE(session.AwaitProgramState('T'));
        ASSERT_TRUE(Exists(folder.run + "/infiled.tmp") && Exists(folder.run + "/outfiled.tmp"))
            << "the probe ended before the stop";
        ASSERT_TRUE(session.AwaitPrompt(0)) << session.output;
        kill(session.program, c.signal);  // comes once bg continues it
        from = session.output.size();
        session.Type("bg; " + waitForIt + "\r");
        break;
    }
    ASSERT_TRUE(session.AwaitPrompt(from)) << "did not end: " << session.output.substr(from);
    int expected = c.signal == SIGQUIT ? 128 + SIGQUIT : 255;
    EXPECT_EQ(session.StatusAfter(from), expected) << session.output.substr(from);
    EXPECT_EQ(DrawnAfter(session.output, from), "");
    EXPECT_EQ(session.Modes(), shellModes) << "the shell's modes changed";
    bool keepsProbeFiles = c.route == Route::kStoppedInTheProbe && c.signal != SIGTERM && c.signal != SIGHUP;
    if (c.route == Route::kStoppedInTheProbe) {
        for (const char* name : {"infiled.tmp", "outfiled.tmp"})
            EXPECT_EQ(Exists(folder.run + "/" + name), keepsProbeFiles) << name;
    }
    EXPECT_EQ(FilesIn(folder.run).size(), keepsProbeFiles ? 2u : 0u);
}

std::vector<EndCase> EndCases()
{
    std::vector<EndCase> cases;
    const struct {
        const char* name;
        Shell shell;
    } shells[] = {{"Bash", Shell::kBash}, {"Dash", Shell::kDash}};
    const struct {
        const char* name;
        Route route;
    } routes[] = {{"BgAtTheMenu", Route::kBgAtTheMenu},
                  {"StartedWithAmpersand", Route::kStartedWithAmpersand},
                  {"StoppedInTheProbe", Route::kStoppedInTheProbe}};
    const struct {
        const char* name;
        int number;
    } signals[] = {{"Term", SIGTERM}, {"Hup", SIGHUP}, {"Int", SIGINT}, {"Quit", SIGQUIT}};
    for (const auto& shell : shells)
        for (const auto& route : routes)
            for (const auto& signal : signals)
                cases.push_back({std::string(shell.name) + route.name + signal.name, shell.shell, route.route,
                                 signal.number});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shells, BackgroundJob, testing::ValuesIn(EndCases()),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

struct StopCase {
    const char* name;
    Shell shell;
    bool startedWithAmpersand;  // else stopped at the menu and put in the background with bg
    bool stoppedThere;          // SIGTSTP in the background before the fg
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class BackgroundStop : public testing::TestWithParam<StopCase> {};

// SIGTSTP stops a job in the background with nothing sent to the terminal,
// and one fg brings it back, as it brings back one that was not stopped
// (bash then sends no SIGCONT): its screen drawn, raw mode taken, its keys
// read; its end gives the shell its modes as they were.
TEST_P(BackgroundStop, OneFgBringsItBack)
{
    const StopCase& c = GetParam();
    WorkFolder folder;
    ShellSession session(c.shell, folder);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.AwaitPrompt(0)) << session.output;
    std::string shellModes = session.Modes();
    size_t from = session.output.size();
    if (c.startedWithAmpersand) {
        ASSERT_TRUE(session.Run("korvanek /t &"));
        ASSERT_TRUE(session.AwaitProgram());
    } else {
        session.Type("korvanek /t\r");
        ASSERT_TRUE(session.AwaitProgram());
        ASSERT_TRUE(session.AwaitProgramWaiting());
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(session.AwaitProgramState('T'));
        ASSERT_TRUE(session.AwaitPrompt(0)) << session.output;
        from = session.output.size();
        ASSERT_TRUE(session.Run("bg"));
    }
    ASSERT_TRUE(session.AwaitProgramWaiting()) << "not running in the background";
    EXPECT_EQ(session.Modes(), shellModes);
    if (c.stoppedThere) {
        kill(session.program, SIGTSTP);
        ASSERT_TRUE(session.AwaitProgramState('T'));
        session.Pump(200);
    }
    EXPECT_EQ(DrawnAfter(session.output, from), "") << "before fg";
    EXPECT_EQ(session.Modes(), shellModes);

    from = session.output.size();
    session.Type("fg; echo \"status $?\"\r");
    ASSERT_TRUE(session.AwaitProgramWaiting()) << "stopped again: " << session.output.substr(from);
    EXPECT_TRUE(ShowsTheMenu(session)) << RenderSnapshot(session.terminal.TakeSnapshot());
    session.Type("\x1b");  // Esc in the menu: the end, exit code 0
    ASSERT_TRUE(session.AwaitPrompt(from)) << session.output.substr(from);
    EXPECT_EQ(session.StatusAfter(from), 0) << session.output.substr(from);
    EXPECT_EQ(session.Modes(), shellModes);
}

INSTANTIATE_TEST_SUITE_P(Shells, BackgroundStop,
                         testing::Values(StopCase{"BashAfterBg", Shell::kBash, false, true},
                                         StopCase{"BashAfterBgNotStopped", Shell::kBash, false, false},
                                         StopCase{"BashStartedWithAmpersand", Shell::kBash, true, true},
                                         StopCase{"BashStartedWithAmpersandNotStopped", Shell::kBash, true, false},
                                         StopCase{"DashAfterBg", Shell::kDash, false, true},
                                         StopCase{"DashAfterBgNotStopped", Shell::kDash, false, false},
                                         StopCase{"DashStartedWithAmpersand", Shell::kDash, true, true},
                                         StopCase{"DashStartedWithAmpersandNotStopped", Shell::kDash, true, false}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

struct TypingCase {
    const char* name;
    Shell shell;
    int endSignal;  // sent after the typing; 0: fg, then Esc in the menu
};

void PrintTo(const TypingCase& c, std::ostream* out)
{
    *out << c.name;
}

class TypingAtTheShell : public testing::TestWithParam<TypingCase> {};

// korvanek /t &, then commands typed at the shell while the job waits at
// its menu in the background: the shell runs them, the job reads nothing of
// them and is not stopped (no SIGTTIN); a signal sent to it afterwards ends
// it at once, and fg brings it back at its menu.
TEST_P(TypingAtTheShell, LeavesTheJobWaiting)
{
    const TypingCase& c = GetParam();
    WorkFolder folder;
    ShellSession session(c.shell, folder);
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.AwaitPrompt(0)) << session.output;
    std::string shellModes = session.Modes();
    ASSERT_TRUE(session.Run("korvanek /t &"));
    ASSERT_TRUE(session.AwaitProgram());
    ASSERT_TRUE(session.AwaitProgramWaiting()) << "not running in the background";
    size_t from = session.output.size();
    for (const char* word : {"one", "two"}) {
        ASSERT_TRUE(session.Run(std::string("echo typed-") + word)) << session.output.substr(from);
        EXPECT_NE(session.output.find(std::string("typed-") + word, from), std::string::npos);
    }
    session.Pump(300);
    char state = StateOf(session.program);  // 'R' when it looks at the terminal's owner just then
    EXPECT_TRUE(state == 'S' || state == 'R') << "state " << state << " after the typing: " << session.output.substr(from);
    EXPECT_EQ(session.output.find("Stopped", from), std::string::npos) << session.output.substr(from);
    EXPECT_EQ(DrawnAfter(session.output, from), "");
    EXPECT_EQ(session.Modes(), shellModes);

    from = session.output.size();
    if (c.endSignal != 0) {
        kill(session.program, c.endSignal);
        ASSERT_TRUE(session.Run("wait %1; echo \"status $?\"")) << session.output.substr(from);
        EXPECT_EQ(session.StatusAfter(from), 255) << session.output.substr(from);
        EXPECT_EQ(DrawnAfter(session.output, from), "");
        EXPECT_EQ(FilesIn(folder.run).size(), 0u);
    } else {
        session.Type("fg; echo \"status $?\"\r");
        ASSERT_TRUE(session.AwaitProgramWaiting()) << session.output.substr(from);
        EXPECT_TRUE(ShowsTheMenu(session)) << RenderSnapshot(session.terminal.TakeSnapshot());
        session.Type("\x1b");
        ASSERT_TRUE(session.AwaitPrompt(from)) << session.output.substr(from);
        EXPECT_EQ(session.StatusAfter(from), 0) << session.output.substr(from);
    }
    EXPECT_EQ(session.Modes(), shellModes);
}

INSTANTIATE_TEST_SUITE_P(Shells, TypingAtTheShell,
                         testing::Values(TypingCase{"BashThenFg", Shell::kBash, 0},
                                         TypingCase{"BashThenSigterm", Shell::kBash, SIGTERM},
                                         TypingCase{"BashThenSigint", Shell::kBash, SIGINT},
                                         TypingCase{"DashThenFg", Shell::kDash, 0},
                                         TypingCase{"DashThenSigterm", Shell::kDash, SIGTERM},
                                         TypingCase{"DashThenSigint", Shell::kDash, SIGINT}),
                         [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

}  // namespace
