// Where korvanek-report writes: the -o file through a symbolic link, an end
// signal while that file is written, and a standard output that is closed
// early or cannot be written.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include "tests/report/report_fixtures.h"

namespace {

void PutText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string LinkText(const std::string& path)
{
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? "(not a link)" : std::string(target, (size_t)length);
}

// Every name in the folder that holds prefix followed by more: the scratch
// names of an output file.
std::vector<std::string> ScratchNames(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > prefix.size() && name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

struct Ended {
    int exitCode = -1;   // or 128 + the signal, as a shell shows it
    int signal = 0;      // the signal that ended it
    std::string out;
    std::string err;
};

// Runs argv in folder, standard output and error into files; setUp runs in
// the child just before the exec.
Ended RunIn(const std::string& folder, const std::vector<std::string>& argv,
            const std::function<void()>& setUp = nullptr)
{
    ScratchFolder streams;
    std::string outPath = streams.Path("out"), errPath = streams.Path("err");
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        signal(SIGPIPE, SIG_DFL);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (setUp) setUp();
        std::vector<char*> args;
        for (const std::string& argument : argv) args.push_back((char*)argument.c_str());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Ended run;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + run.signal;
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    return run;
}

std::vector<std::string> Report(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {KORVANEK_REPORT_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

class OutputFile : public testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("lab/A.RES", ResultBytes().S32(layout::kCpuScore, 100));
        folder.Write("lab/B.RES", ResultBytes().S32(layout::kCpuScore, 200));
        mkdir(folder.Path("real").c_str(), 0755);
        PutEarlierReport();
    }

    void PutEarlierReport()
    {
        unlink(folder.Path("real/report.csv").c_str());
        unlink(folder.Path("real/earlier.csv").c_str());
        PutText(folder.Path("real/report.csv"), "old");
        chmod(folder.Path("real/report.csv").c_str(), 0640);
        // A second name of the old report's data: a write in place shows there.
        link(folder.Path("real/report.csv").c_str(), folder.Path("real/earlier.csv").c_str());
    }

    Ended WriteCsv(const std::string& output, const std::function<void()>& setUp = nullptr)
    {
        return RunIn(folder.root, Report({"--format", "csv", "-o", output, "lab"}), setUp);
    }

    void ExpectNoScratch(const std::string& name)
    {
        for (const char* where : {"", "real"})
            EXPECT_EQ(ScratchNames(folder.Path(where), name + "."), std::vector<std::string>{}) << "in /" << where;
    }

    ScratchFolder folder;
};

// The link stays a link; the file it names gets the new report whole, by a
// rename, with its mode; the old data are not written over.
TEST_F(OutputFile, ASymbolicLinkIsFollowedAndStaysALink)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, target
        const char* output;
        const char* written;  // the file that gets the report
    } cases[] = {
        {"a relative link", {{"latest.csv", "real/report.csv"}}, "latest.csv", "real/report.csv"},
        {"a link to a link", {{"real/current.csv", "report.csv"}, {"latest.csv", "real/current.csv"}}, "latest.csv",
         "real/report.csv"},
        {"a link in another folder", {{"real/up.csv", "../real/report.csv"}}, "real/up.csv", "real/report.csv"},
        {"an absolute link", {{"latest.csv", folder.Path("real/report.csv")}}, "latest.csv", "real/report.csv"},
        {"a link to no file yet", {{"latest.csv", "real/new.csv"}}, "latest.csv", "real/new.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutEarlierReport();
        for (const auto& link : c.links) ASSERT_EQ(symlink(link.second.c_str(), folder.Path(link.first).c_str()), 0);
        Ended run = WriteCsv(c.output);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        for (const auto& link : c.links) EXPECT_EQ(LinkText(folder.Path(link.first)), link.second);
        EXPECT_EQ(ReadWhole(folder.Path(c.written)).rfind("file,", 0), 0u);
        EXPECT_EQ(ReadWhole(folder.Path("real/earlier.csv")), "old") << "the old report was written over in place";
        struct stat info;
        ASSERT_EQ(stat(folder.Path(c.written).c_str(), &info), 0);
        if (std::string(c.written) == "real/report.csv") {
            EXPECT_EQ(info.st_mode & 07777, 0640u);
        }
        ExpectNoScratch("report.csv");
        ExpectNoScratch("new.csv");
        ExpectNoScratch("latest.csv");
        for (const auto& link : c.links) unlink(folder.Path(link.first).c_str());
        unlink(folder.Path("real/new.csv").c_str());
    }
}

// A write through the link that fails part-way (a file size limit, as a full
// disk) leaves the earlier report and the link as they were.
TEST_F(OutputFile, AFailedWriteThroughALinkKeepsTheEarlierReport)
{
    ASSERT_EQ(symlink("real/report.csv", folder.Path("latest.csv").c_str()), 0);
    Ended run = WriteCsv("latest.csv", [] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {200, 200};
        setrlimit(RLIMIT_FSIZE, &small);
    });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("korvanek-report: latest.csv: nelze zapsat", 0), 0u) << run.err;
    EXPECT_EQ(ReadWhole(folder.Path("real/report.csv")), "old");
    EXPECT_EQ(LinkText(folder.Path("latest.csv")), "real/report.csv");
    ExpectNoScratch("report.csv");
}

// A report of megabytes goes out while it is made: in every text format the
// -o file holds the same bytes as standard output, and a write that fails
// part-way (a file size limit, as a full disk) keeps the earlier report.
TEST_F(OutputFile, AReportWrittenWhileMadeIsWholeInEitherPlace)
{
    ResultBytes machine;
    for (uint16_t mode = 0x100; mode < 0x180; ++mode) machine.Mode(mode);
    const std::string words(180, 'x');
    for (int i = 0; i < 6000; ++i)
        folder.Write("lab/M" + std::to_string(i) + ".RES",
                     machine.S32(layout::kCpuScore, 1000 + i).Description("PC " + std::to_string(i) + " " + words));
    for (const char* format : {"table", "csv", "json", "html"}) {
        SCOPED_TRACE(format);
        Ended out = RunIn(folder.root, Report({"--format", format, "lab"}));
        Ended file = RunIn(folder.root, Report({"--format", format, "-o", "real/report.csv", "lab"}));
        EXPECT_EQ(out.exitCode, 0) << out.err;
        EXPECT_EQ(file.exitCode, 0) << file.err;
        std::string written = ReadWhole(folder.Path("real/report.csv"));
        EXPECT_GT(out.out.size(), 1u << 20);  // more than goes out at once
        EXPECT_TRUE(written == out.out) << written.size() << " bytes in the file, " << out.out.size() << " on standard output";
        ExpectNoScratch("report.csv");
        PutEarlierReport();
    }
    Ended run = RunIn(folder.root, Report({"--format", "json", "-o", "real/report.csv", "lab"}), [] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1 << 19, 1 << 19};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("korvanek-report: real/report.csv: nelze zapsat (", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(ReadWhole(folder.Path("real/report.csv")), "old");
    ExpectNoScratch("report.csv");
}

// A link to a device is written through: the device is never replaced.
TEST_F(OutputFile, ALinkToADeviceWritesTheDevice)
{
    ASSERT_EQ(symlink("/dev/null", folder.Path("latest.csv").c_str()), 0);
    Ended run = WriteCsv("latest.csv");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat info;
    ASSERT_EQ(lstat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(LinkText(folder.Path("latest.csv")), "/dev/null");
}

// SIGINT, SIGTERM or SIGHUP while the new report is written ends the program
// as the signal does, with the scratch file removed and the earlier report
// as it was; one the program was started with ignored (nohup) changes nothing.
TEST_F(OutputFile, AnEndSignalWhileWritingRemovesTheScratchFile)
{
    const struct {
        const char* name;
        int number;
        bool ignored;
    } cases[] = {{"SIGINT", SIGINT, false}, {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false},
                 {"SIGHUP ignored", SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutText(folder.Path("report.csv"), "old");
        Ended run = WriteCsv("report.csv", [&] {
            setenv("LD_PRELOAD", KORVANEK_SIGNAL_AT_FSYNC_LIBRARY, 1);
            setenv("KORVANEK_SIGNAL_AT_FSYNC", std::to_string(c.number).c_str(), 1);
            if (c.ignored) signal(c.number, SIG_IGN);
        });
        if (c.ignored) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(ReadWhole(folder.Path("report.csv")).rfind("file,", 0), 0u);
        } else {
            EXPECT_EQ(run.signal, c.number) << "exit code " << run.exitCode << ": " << run.err;
            EXPECT_EQ(ReadWhole(folder.Path("report.csv")), "old");
        }
        EXPECT_EQ(run.err, "");
        ExpectNoScratch("report.csv");
    }
}

// The spreadsheet is made in a scratch file of TMPDIR first: an end signal
// while it is written removes that file too, with -o or to standard output.
TEST_F(OutputFile, AnEndSignalWhileTheSpreadsheetIsMadeRemovesItsScratchFile)
{
    mkdir(folder.Path("tmp").c_str(), 0755);
    const std::string scratchFolder = folder.Path("tmp");
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool toFile : {true, false}) {
            SCOPED_TRACE(std::string(strsignal(number)) + (toFile ? ", -o" : ", standard output"));
            std::vector<std::string> arguments = {"--format", "xlsx", "lab"};
            if (toFile) arguments.insert(arguments.begin(), {"-o", "report.xlsx"});
            Ended run = RunIn(folder.root, Report(arguments), [&] {
                setenv("TMPDIR", scratchFolder.c_str(), 1);
                setenv("LD_PRELOAD", KORVANEK_SIGNAL_AT_FSYNC_LIBRARY, 1);
                setenv("KORVANEK_SIGNAL_AT_FSYNC", std::to_string(number).c_str(), 1);
                setenv("KORVANEK_SIGNAL_AT_FOPEN_OF", "korvanek-report-", 1);
            });
            EXPECT_EQ(run.signal, number) << "exit code " << run.exitCode << ": " << run.err;
            EXPECT_EQ(ScratchNames(scratchFolder, "korvanek-report-"), std::vector<std::string>{});
            ExpectNoScratch("report.xlsx");
            EXPECT_NE(access(folder.Path("report.xlsx").c_str(), F_OK), 0);
        }
    }
}

// A spreadsheet that cannot be made (a full disk where its scratch files go,
// a file size limit) is said to have failed in the program's words only: none
// of the spreadsheet library's own English lines reach standard error.
TEST(Spreadsheet, AFullDiskGivesOnlyTheProgramsMessage)
{
    ScratchFolder folder;
    for (int i = 0; i < 300; ++i) folder.Write("lab/M" + std::to_string(i) + ".RES", ResultBytes());
    const std::string program = KORVANEK_REPORT_PROGRAM;
    const std::string make = "'" + program + "' --format xlsx -o report.xlsx lab; echo $?";
    const struct {
        const char* what;
        std::string script;  // for bash
        std::string err;
        bool needsNamespace;
    } cases[] = {
        {"a file size limit", "trap '' XFSZ; ulimit -f 1; " + make,
         "korvanek-report: tabulku nelze vytvorit (soubor je prilis velky)\n", false},
        // A 64 KB disk of its own in a mount namespace, as TMPDIR; last, as it may be skipped.
        {"a full disk",
         "mkdir -p tmp && mount -t tmpfs -o size=64k none tmp && export TMPDIR=\"$PWD/tmp\" && " + make,
         "korvanek-report: tabulku nelze vytvorit (disk je plny)\n", true},
    };
    // Whether a tmpfs can be mounted in a mount namespace of its own here.
    mkdir(folder.Path("probe").c_str(), 0755);
    std::string probe = "unshare -rm mount -t tmpfs -o size=64k none '" + folder.Path("probe") + "' >/dev/null 2>&1";
    bool namespaces = system(probe.c_str()) == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNamespace && !namespaces) GTEST_SKIP() << c.what << ": no tmpfs in a mount namespace here (unshare -rm mount)";
        std::vector<std::string> argv = {"bash", "-c", c.script};
        if (c.needsNamespace) argv.insert(argv.begin(), {"unshare", "-rm"});
        Ended run = RunIn(folder.root, argv);
        EXPECT_EQ(run.out, "2\n");
        EXPECT_EQ(run.err, c.err);
        EXPECT_NE(access(folder.Path("report.xlsx").c_str(), F_OK), 0) << "no report";
    }
}

// A reader that stops early (head) ends the report quietly, by SIGPIPE as a
// shell expects of a pipeline's writer, also when SIGPIPE was ignored; a
// standard output that cannot be written gives exit code 2 and says why.
TEST(StandardOutput, ClosedEarlyEndsQuietlyAndAFailureIsReported)
{
    ScratchFolder folder;
    // More than a pipe holds, so that the reader's end is met.
    for (int i = 0; i < 1500; ++i)
        folder.Write("lab/M" + std::to_string(i) + ".RES", ResultBytes().S32(layout::kCpuScore, 1000 + i));
    const std::string program = KORVANEK_REPORT_PROGRAM;
    const struct {
        const char* what;
        std::string script;  // for bash; prints the program's exit status
        std::string out;
        std::string err;
    } cases[] = {
        {"head -1", "'" + program + "' --format csv lab | head -1 >/dev/null; echo ${PIPESTATUS[0]}", "141\n", ""},
        {"head -1 with SIGPIPE ignored",
         "trap '' PIPE; '" + program + "' --format csv lab | head -1 >/dev/null; echo ${PIPESTATUS[0]}", "141\n", ""},
        {"a full disk", "'" + program + "' lab >/dev/full; echo $?", "2\n",
         "korvanek-report: standardni vystup nelze zapsat (disk je plny)\n"},
        {"megabytes of JSON to a full disk, written while made", "'" + program + "' --format json lab >/dev/full; echo $?",
         "2\n", "korvanek-report: standardni vystup nelze zapsat (disk je plny)\n"},
        {"the usage text to a full disk", "'" + program + "' --help >/dev/full; echo $?", "2\n",
         "korvanek-report: standardni vystup nelze zapsat (disk je plny)\n"},
        {"a closed standard output", "'" + program + "' lab >&-; echo $?", "2\n",
         "korvanek-report: standardni vystup nelze zapsat ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ended run = RunIn(folder.root, {"bash", "-c", c.script});
        EXPECT_EQ(run.out, c.out);
        if (c.err.empty() || c.err.back() == '\n') {
            EXPECT_EQ(run.err, c.err);
        } else {
            EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        }
    }
}

}  // namespace
