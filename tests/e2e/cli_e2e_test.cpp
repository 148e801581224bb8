// The built vexor-query as a user runs it: output, exit status, usage errors, Ctrl-C.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vexor::e2e {
namespace {

struct CliRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs vexor-query with the arguments; `onOutput` may act on the output read so far (pid given).
template <typename F>
CliRun RunCli(std::vector<std::string> args, F onOutput) {
    CliRun run;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    args.insert(args.begin(), VEXOR_QUERY_BIN);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, VEXOR_QUERY_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) return run;

    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0 && poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
            if (i == 0) onOutput(pid, run.out);
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

CliRun RunCli(std::vector<std::string> args) {
    return RunCli(std::move(args), [](pid_t, const std::string&) {});
}

TEST(CliE2E, AnswerAndColumns) {
    const CliRun r = RunCli({"-s", "127.0.0.77", "www.vexor.test"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Resolving www.vexor.test...\nSending query to 127.0.0.77 (32 bytes)...\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nName                Class Type TTL  Data\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nwww.vexor.test      IN   A    3600  192.0.2.80\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  1 Answers\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // no colour into a pipe
    EXPECT_TRUE(r.err.empty());
}

TEST(CliE2E, RowsAreKindIndentText) {
    const CliRun r = RunCli({"--rows", "--server=127.0.0.77", "--timeout", "3", "vexor.test", "mx", "TXT"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("1\t0\tResolving vexor.test...\n2\t0\tSending query to 127.0.0.77 (34 bytes)...\n", 0), 0u)
        << r.out;
    // The two questions get a Format Error reply.
    EXPECT_NE(r.out.find("\n5\t1\t\t0 Questions\n"), std::string::npos) << r.out;

    const CliRun each = RunCli({"--rows", "--one-per-type", "-s127.0.0.77", "www.vexor.test", "txt"});
    EXPECT_NE(each.out.find("\n5\t0\twww.vexor.test<20>IN<05>TEXT<05>3600<06>v=test1\n5\t0\t<36>second string\n"),
              std::string::npos)
        << each.out;
}

TEST(CliE2E, ReverseAndNumericTypes) {
    const CliRun ptr = RunCli({"--rows", "-s", "127.0.0.77", "--reverse", "ipv4", "80.2.0.192"});
    EXPECT_EQ(ptr.status, 0);
    EXPECT_NE(ptr.out.find("80.2.0.192.in-addr.arpa<20>IN<05>PTR<05>3600<06>www.vexor.test\n"), std::string::npos)
        << ptr.out;
    const CliRun wks = RunCli({"--rows", "-s", "127.0.0.77", "host.vexor.test", "11"});
    EXPECT_NE(wks.out.find("<05>WKS<05>3600<06>192.0.2.80:TCP\n"), std::string::npos) << wks.out;
}

// Received text cannot drive the terminal nor make cells: the codec writes it in presentation
// form, so columns and --rows into a pipe show the same escaped text.
TEST(CliE2E, ControlCharactersAndTagsFromTheReply) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    };
    const Case cases[] = {
        {{"-s", "127.0.0.77", "ctrl.vexor.test", "TXT"}, "3600  red\\027[31mtext\n"},
        {{"--rows", "-s", "127.0.0.77", "ctrl.vexor.test", "TXT"}, "<06>red\\027[31mtext\n"},
        {{"-s", "127.0.0.77", "www.vexor.test", "TXT"}, "third \\<20> string\n"},
        {{"--rows", "-s", "127.0.0.77", "www.vexor.test", "TXT"}, "\t<36>third \\<20> string\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    }
}

// Exit status 1 when nobody answers: nothing listens on this address.
TEST(CliE2E, NoAnswerExitsWithOne) {
    const CliRun r = RunCli({"-t", "0", "-s", "127.0.0.79", "www.vexor.test"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("DNS request timed-out\n"), std::string::npos) << r.out;
}

TEST(CliE2E, UsageErrors) {
    struct Case { std::vector<std::string> args; std::string named; };
    const Case cases[] = {
        {{}, "NAME"},
        {{"--bogus", "x"}, "'--bogus'"},
        {{"-s"}, "'-s'"},
        {{"-s", "1.2.3", "x"}, "'1.2.3'"},
        {{"-s", "::1", "x"}, "'::1'"},
        {{"-t", "100", "x"}, "'100'"},
        {{"--timeout=-1", "x"}, "'-1'"},
        {{"--reverse", "ipv5", "x"}, "'ipv5'"},
        {{"x", "NOSUCHTYPE"}, "'NOSUCHTYPE'"},
        {{"x", "65536"}, "'65536'"},
        {{"--rows=1", "x"}, "'--rows=1'"},
        {{"-s", "127.0.0.77", ""}, "NAME"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.named), std::string::npos);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
}

TEST(CliE2E, HelpAndVersion) {
    const CliRun v = RunCli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "vexor-query " VEXOR_VERSION "\n");
    const CliRun h = RunCli({"-h"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.rfind("Usage: vexor-query [options] NAME [TYPE ...]\n", 0), 0u);
}

// Ctrl-C while waiting aborts like the Abort button.
TEST(CliE2E, InterruptAborts) {
    bool sent = false;
    const CliRun r = RunCli({"-t", "30", "-s", "127.0.0.79", "www.vexor.test"}, [&](pid_t pid, const std::string& out) {
        if (!sent && out.find("Sending query to 127.0.0.79") != std::string::npos) {
            sent = true;
            kill(pid, SIGINT);
        }
    });
    EXPECT_TRUE(sent);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\nOperation aborted\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vexor::e2e
