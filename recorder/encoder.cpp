// encoder.cpp -- runs ffmpeg with the picture on one pipe and the sound on another
//
// ffmpeg reads its two inputs in an order of its own, so each pipe is written only while it
// has room (poll), and the sound is mixed on demand as ffmpeg takes it: neither input can
// starve the other, whatever ffmpeg reads first.
#include "recorder/encoder.h"

#include "recorder/ffmpeg_arguments.h"
#include "recorder/output.h"
#include "recorder/raw_frame.h"
#include "recorder/sound.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

constexpr int PIPE_BYTES = 1 << 20; // fewer wake-ups than the default 64 KiB

static pid_t encoder_pid = -1;
static int picture_fd = -1;
static int sound_fd = -1;
static const int16_t* (*sound_source)() = nullptr;
static const unsigned char* sound_left = nullptr;
static size_t sound_left_bytes = 0;
static const char* out_name = nullptr;

// Waits for ffmpeg; 1 when it exited with status 0. Prints how it ended otherwise.
// An interrupt while waiting stops it: its work is not wanted any more.
static int reap(int quiet)
{
    int status = 0;
    while (waitpid(encoder_pid, &status, 0) < 0) {
        if (errno != EINTR)
            break;
        if (interrupted)
            kill(encoder_pid, SIGKILL);
    }
    encoder_pid = -1;
    if (interrupted)
        return 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 1;
    if (quiet)
        return 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        fputs("swayboard-capture: ffmpeg could not be started\n", stderr);
    else if (WIFEXITED(status))
        fprintf(stderr, "swayboard-capture: ffmpeg failed (exit status %d)\n", WEXITSTATUS(status));
    else
        fprintf(stderr, "swayboard-capture: ffmpeg ended by signal %d\n", WTERMSIG(status));
    return 0;
}

static void close_fd(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

void encoder_abort()
{
    close_fd(&picture_fd);
    close_fd(&sound_fd);
    if (encoder_pid > 0) {
        kill(encoder_pid, SIGKILL);
        reap(1);
    }
    if (out_name)
        part_discard(out_name);
    out_name = nullptr;
}

// Fails the encoding: says why, collects ffmpeg's end and removes its file.
static int fail(const char* why)
{
    if (why)
        fprintf(stderr, "swayboard-capture: %s; %s was not written\n", why, out_name);
    close_fd(&picture_fd);
    close_fd(&sound_fd);
    if (encoder_pid > 0) {
        // ffmpeg may still be running (an interrupt) or have died (a broken pipe).
        kill(encoder_pid, SIGKILL);
        reap(1);
    }
    part_discard(out_name);
    out_name = nullptr;
    return 0;
}

int encoder_open(const char* video_path, video_container container, int scale, SDL_Surface* frame,
                 const int16_t* (*next_sound)())
{
    if (!encoder_check())
        return 0;
    std::string program = encoder_program();
    std::string part = part_path(video_path);
    std::vector<std::string> args =
        ffmpeg_arguments(container, scale, frame->w, frame->h, raw_frame_format(frame->format), part.c_str());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int picture_pipe[2], sound_pipe[2];
    if (pipe2(picture_pipe, O_CLOEXEC) != 0)
        return 0;
    if (pipe2(sound_pipe, O_CLOEXEC) != 0) {
        close(picture_pipe[0]);
        close(picture_pipe[1]);
        return 0;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group: Ctrl+C reaches only the recorder, which then stops ffmpeg itself.
        setpgid(0, 0);
        // NOTE: move the read ends clear of 0 and 3 first, since either may already be one of them.
        int picture = fcntl(picture_pipe[0], F_DUPFD, 10);
        int sound = fcntl(sound_pipe[0], F_DUPFD, 10);
        if (picture < 0 || sound < 0 || dup2(picture, 0) < 0 || dup2(sound, SOUND_INPUT_FD) < 0)
            _exit(127);
        signal(SIGPIPE, SIG_DFL);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(picture_pipe[0]);
    close(sound_pipe[0]);
    if (pid < 0) {
        close(picture_pipe[1]);
        close(sound_pipe[1]);
        fputs("swayboard-capture: cannot start ffmpeg\n", stderr);
        return 0;
    }
    encoder_pid = pid;
    picture_fd = picture_pipe[1];
    sound_fd = sound_pipe[1];
    out_name = video_path;
    sound_source = next_sound;
    sound_left = nullptr;
    sound_left_bytes = 0;
    for (int fd : {picture_fd, sound_fd}) {
        fcntl(fd, F_SETPIPE_SZ, PIPE_BYTES); // only a hint: the default size works too
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return 1;
}

// Writes what it can to one pipe; 0 when ffmpeg closed it.
static int write_some(int fd, const unsigned char** bytes, size_t* size)
{
    ssize_t done = write(fd, *bytes, *size);
    if (done < 0)
        return errno == EAGAIN || errno == EINTR;
    *bytes += done;
    *size -= static_cast<size_t>(done);
    return 1;
}

// Writes size picture bytes (none once the picture has ended), serving the sound pipe
// whenever it has room, until the picture bytes are all written, or, with no picture
// left, until the sound has all been handed over.
static int pump(const unsigned char* picture, size_t size)
{
    while (size > 0 || (picture_fd < 0 && sound_fd >= 0)) {
        if (interrupted)
            return fail("interrupted");
        pollfd fds[2];
        int count = 0, picture_at = -1, sound_at = -1;
        if (size > 0) {
            picture_at = count;
            fds[count++] = pollfd{picture_fd, POLLOUT, 0};
        }
        if (sound_fd >= 0) {
            sound_at = count;
            fds[count++] = pollfd{sound_fd, POLLOUT, 0};
        }
        if (poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot wait for ffmpeg");
        }
        if (picture_at >= 0 && fds[picture_at].revents) {
            if ((fds[picture_at].revents & POLLERR) || !write_some(picture_fd, &picture, &size))
                return fail(reap(0) ? "ffmpeg stopped reading the picture" : "the encoder failed");
        }
        if (sound_at >= 0 && fds[sound_at].revents) {
            if (sound_left_bytes == 0) {
                const int16_t* next = sound_source();
                if (!next) {
                    // Every frame's sound is out: ffmpeg sees the end of the sound.
                    close_fd(&sound_fd);
                    continue;
                }
                sound_left = reinterpret_cast<const unsigned char*>(next);
                sound_left_bytes = SOUND_FRAME_BYTES;
            }
            if ((fds[sound_at].revents & POLLERR) || !write_some(sound_fd, &sound_left, &sound_left_bytes))
                return fail(reap(0) ? "ffmpeg stopped reading the sound" : "the encoder failed");
        }
    }
    return 1;
}

int encoder_frame(SDL_Surface* frame)
{
    return pump(raw_frame_bytes(frame), static_cast<size_t>(frame->w) * 4 * frame->h);
}

int encoder_finish()
{
    close_fd(&picture_fd);
    if (!pump(nullptr, 0))
        return 0;
    if (!reap(0))
        return fail(interrupted ? "interrupted" : nullptr);
    const char* name = out_name;
    out_name = nullptr;
    return part_commit(name);
}
