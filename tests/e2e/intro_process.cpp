// intro_process.cpp -- the real intro as a child process for the end-to-end tests: started, waited for, ended
#include "tests/e2e/intro_process.h"

#include "effects/layout.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// NOTE: Xlib defines macros such as None and Bool, so it comes after every other header.
#include <X11/Xlib.h>

extern char** environ;

// Reads the command's output in 256-byte pieces until end of file; a command that cannot be
// started gives an empty string, and its exit status is dropped.
std::string run_output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

intro_process start_intro(const std::vector<std::string>& args, const std::vector<std::string>& env_changes)
{
    intro_process p;
    // Named by this test process's id, so every intro it starts writes the same file, emptied
    // again at each start by O_TRUNC below.
    p.output_path = "/tmp/swayboard-e2e-" + std::to_string(getpid()) + ".out";
    std::vector<std::string> env;
    // Keeps each inherited variable whose name no change mentions; for a bare "NAME" find returns
    // npos and substr takes the whole string, so "SDL_VIDEODRIVER" drops an inherited
    // SDL_VIDEODRIVER=x11.
    for (char** e = environ; *e; e++) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const std::string& change : env_changes)
            changed = changed || change.substr(0, change.find('=')) == name;
        if (!changed)
            env.push_back(entry);
    }
    // Only changes with '=' are added back, so a bare name ends up only removing.
    for (const std::string& change : env_changes)
        if (change.find('=') != std::string::npos)
            env.push_back(change);

    std::vector<char*> argv, envp;
    std::string intro = getenv("SWAYBOARD_INTRO");
    argv.push_back(intro.data());
    // argv and envp point into the buffers of args_copy and env, which must stay alive until
    // posix_spawn has returned.
    std::vector<std::string> args_copy = args;
    for (std::string& a : args_copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, p.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error goes to the same file as standard output, so read_output sees what the intro
    // printed on either.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The end signals at their defaults, as in a terminal, whatever this test was started with
    // (a background job or nohup would hand their being ignored on to the intro).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t end_signals;
    sigemptyset(&end_signals);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&end_signals, signal_number);
    posix_spawnattr_setsigdefault(&attributes, &end_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // A pid of -1 is what running and kill_intro take as no process.
    if (posix_spawn(&p.pid, intro.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
        p.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

int wait_exit(intro_process& p, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG keeps each poll from blocking; the loop tries again every 20 ms until the
        // deadline.
        pid_t r = waitpid(p.pid, &status, WNOHANG);
        if (r == p.pid) {
            p.pid = -1;
            // A death by signal is reported as 128 plus its number, as a shell does: SIGTERM gives
            // 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

bool running(const intro_process& p)
{
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, and si_pid stays at its zeroed value while the child has
    // not exited.
    return p.pid > 0 && waitid(P_PID, p.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void kill_intro(intro_process& p)
{
    if (p.pid > 0) {
        // SIGKILL cannot be caught, so the blocking waitpid after it returns; pid -1 then makes a
        // second call, or one after wait_exit, do nothing.
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
        p.pid = -1;
    }
}

std::string read_output(const intro_process& p)
{
    std::string text;
    FILE* f = fopen(p.output_path.c_str(), "r");
    if (f) {
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        fclose(f);
    }
    return text;
}

void xdotool(const std::string& args)
{
    std::string command = "xdotool " + args + " >/dev/null 2>&1";
    // A fatal assertion here returns only from this helper; the caller's test goes on, marked as
    // failed.
    ASSERT_EQ(system(command.c_str()), 0) << command;
}

rgb_image first_captured_frame()
{
    rgb_image frame;
    std::string dir = make_scratch_dir("first_captured_frame");
    std::string command = std::string(getenv("SWAYBOARD_CAPTURE")) + " --frames 1 --seed 1 --png " + dir;
    EXPECT_EQ(system(command.c_str()), 0) << command;
    // One frame at seed 1 gives the single file frame-000001.png.
    frame = read_png(dir + "/frame-000001.png");
    std::filesystem::remove_all(dir);
    return frame;
}

void intro_capture_test::SetUp()
{
    ASSERT_NE(getenv("SWAYBOARD_INTRO"), nullptr);
    ASSERT_NE(getenv("SWAYBOARD_CAPTURE"), nullptr);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    capture = first_captured_frame();
    // Later comparisons index the capture as rows of SCREEN_WIDTH pixels, so any other width ends
    // the test here.
    ASSERT_EQ(capture.w, SCREEN_WIDTH);
}

void intro_capture_test::TearDown()
{
    // Ends any intro still running after a failed test, so none outlives it.
    kill_intro(intro);
    if (display)
        XCloseDisplay(display);
}
