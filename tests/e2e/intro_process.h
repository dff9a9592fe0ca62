// intro_process.h -- the real intro as a child process for the end-to-end tests: started, waited for, ended
//
// The intro's path comes in SWAYBOARD_INTRO, the capture tool's in SWAYBOARD_CAPTURE.
#pragma once

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include <sys/types.h>

using namespace std::chrono_literals;

// Every wait is for a condition and ends as soon as it holds; the bound only keeps a
// broken intro from hanging the suite. A busy machine may take many seconds to start one.
constexpr std::chrono::seconds BOUND = 90s;

// Polls done() every 50 ms until it holds or the bound passes; true if it held.
template <typename condition>
bool wait_until(condition done, std::chrono::milliseconds bound = BOUND)
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// What a shell command printed.
std::string run_output(const std::string& command);

// The intro as a child process, its output collected in a file.
struct intro_process {
    pid_t pid = -1;
    std::string output_path;
};

// env_changes: "NAME=value" sets a variable, a bare "NAME" removes it.
intro_process start_intro(const std::vector<std::string>& args, const std::vector<std::string>& env_changes);
// The exit status, or -1 if the process is still running after the timeout.
int wait_exit(intro_process& p, std::chrono::milliseconds timeout);
// True until the process has exited; it is not reaped here, so wait_exit still sees its status.
bool running(const intro_process& p);
void kill_intro(intro_process& p);
std::string read_output(const intro_process& p);

// xdotool with these arguments, on the current DISPLAY; a failure is the test's.
void xdotool(const std::string& args);
// The show's first frame as the capture tool renders it (seed 1); outside the regions that
// move, the intro's window shows the same for good once it is painted.
rgb_image first_captured_frame();

// As Xlib declares it, without Xlib's macros.
typedef struct _XDisplay Display;

// A test of the intro as the current X display shows it, against the capture's first frame:
// both opened before each test; the intro ended and the display closed after.
class intro_capture_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Display* display = nullptr;
    rgb_image capture;
    intro_process intro;
};
