// encoder_program.cpp -- finds the ffmpeg program on PATH, or says which package brings it
#include "recorder/encoder.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Walks each PATH entry in turn and returns the first ffmpeg found there, or an empty string when
// no entry has one.
std::string encoder_program()
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Looping while start equals the size also tries an empty last entry: "/usr/bin:" yields
    // "/usr/bin" and then "".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry stands for the current directory.
        std::string candidate = (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/ffmpeg";
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

int encoder_check()
{
    if (!encoder_program().empty())
        return 1;
    fputs("swayboard-capture: ffmpeg is not installed; install the Debian package ffmpeg (apt-get install ffmpeg)\n",
          stderr);
    return 0;
}
