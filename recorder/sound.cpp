// sound.cpp -- mixes the show's music offline through the intro's own audio stand-in, and writes WAV files
//
// The tune is started by music_start, the very call the intro makes, and mixed by bass_mix,
// the device callback's own work, so the sound is what the intro plays, sample for sample,
// with no device and no clock involved.
#include "recorder/sound.h"

#include "common/little_endian.h"
#include "music/music.h"
#include "platform/bass.h"
#include "recorder/output.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

constexpr int WAV_PCM = 1;
constexpr int SAMPLE_BITS = 16;

// sound_next_frame counts frames_given up to frames_total and then hands out nothing more.
static long long frames_total = 0;
static long long frames_given = 0;
static const char* wav_name = nullptr;
static FILE* wav_file = nullptr;
// Sticky once set: later writes are skipped and sound_next_frame returns null.
static int wav_failed = 0;
// One frame's samples, overwritten by each sound_next_frame call.
static int16_t frame_sound[SAMPLES_PER_FRAME * OUTPUT_CHANNELS];

long long sound_pass_frames()
{
    size_t extent = 0;
    const unsigned char* module = music_module(&extent);
    if (!module)
        return 0;
    double seconds = bass_module_seconds(module, extent);
    if (seconds <= 0)
        return 0;
    // The small margin stops rounding noise from adding a frame: 100.0000001 frames gives 100,
    // while 100.3 gives 101.
    return static_cast<long long>(std::ceil(seconds * SHOW_RATE - 1e-6));
}

void wav_header(unsigned char out[WAV_HEADER_BYTES], long long frames)
{
    // data_bytes counts only the samples; the RIFF size at offset 4 adds the 36 header bytes that
    // follow its own 8.
    const uint32_t data_bytes = static_cast<uint32_t>(frames * static_cast<long long>(SOUND_FRAME_BYTES));
    const int block = OUTPUT_CHANNELS * SAMPLE_BITS / 8;
    memcpy(out, "RIFF", 4);
    write_le32(out + 4, data_bytes + WAV_HEADER_BYTES - 8);
    memcpy(out + 8, "WAVEfmt ", 8);
    write_le32(out + 16, 16); // the size of the format chunk that follows
    write_le16(out + 20, WAV_PCM);
    write_le16(out + 22, OUTPUT_CHANNELS);
    write_le32(out + 24, OUTPUT_RATE);
    // The byte rate is samples a second times the block, the bytes of one sample frame across all
    // channels.
    write_le32(out + 28, OUTPUT_RATE * block);
    write_le16(out + 32, block);
    write_le16(out + 34, SAMPLE_BITS);
    memcpy(out + 36, "data", 4);
    write_le32(out + 40, data_bytes);
}

static int wav_write(const void* bytes, size_t size)
{
    // Only the first failure is printed.
    if (!wav_failed && fwrite(bytes, 1, size, wav_file) != size) {
        fprintf(stderr, "swayboard-capture: cannot write %s: %s\n", part_path(wav_name).c_str(), strerror(errno));
        wav_failed = 1;
    }
    return !wav_failed;
}

int sound_open(long long frames, const char* wav_path)
{
    size_t extent = 0;
    const unsigned char* module = music_module(&extent);
    // SAMPLES_PER_FRAME is built on OUTPUT_RATE, so a mixer at any other rate would put the sound
    // out of step with the frames.
    if (bass_mix_rate() != OUTPUT_RATE || !module || !music_start(module)) {
        fputs("swayboard-capture: the music could not be loaded\n", stderr);
        return 0;
    }
    frames_total = frames;
    frames_given = 0;
    wav_name = wav_path;
    wav_failed = 0;
    if (wav_path) {
        wav_file = fopen(part_path(wav_path).c_str(), "wb");
        if (!wav_file) {
            fprintf(stderr, "swayboard-capture: cannot create %s: %s\n", part_path(wav_path).c_str(), strerror(errno));
            music_close();
            return 0;
        }
        unsigned char header[WAV_HEADER_BYTES];
        wav_header(header, frames);
        // A failed header write sets wav_failed, so the first sound_next_frame call returns null.
        wav_write(header, sizeof(header));
    }
    return 1;
}

const int16_t* sound_next_frame()
{
    if (frames_given == frames_total || wav_failed)
        return nullptr;
    bass_mix(frame_sound, SAMPLES_PER_FRAME);
    // The samples are native-endian; WAV and the encoder's pipe take little-endian.
    static_assert(std::endian::native == std::endian::little, "write the sound byte-swapped on this machine");
    // A frame whose write failed is not counted, so sound_finish sees fewer frames than the header
    // promised.
    if (wav_file && !wav_write(frame_sound, sizeof(frame_sound)))
        return nullptr;
    frames_given++;
    return frame_sound;
}

int sound_ok()
{
    return !wav_failed;
}

int sound_finish()
{
    // Mixes the frames not yet taken, so the WAV file holds as many frames as its header states.
    while (sound_next_frame())
        ;
    music_close();
    if (!wav_file)
        return 1;
    int ok = !wav_failed && frames_given == frames_total;
    if (fclose(wav_file) != 0 && ok) {
        fprintf(stderr, "swayboard-capture: cannot write %s: %s\n", part_path(wav_name).c_str(), strerror(errno));
        ok = 0;
    }
    wav_file = nullptr;
    // The WAV file is kept only when every frame went in and the close succeeded; otherwise its
    // temporary file is removed.
    if (!ok) {
        part_discard(wav_name);
        return 0;
    }
    return part_commit(wav_name);
}

void sound_abort()
{
    music_close();
    // Without a WAV file, stopping the tune is all there is to undo.
    if (wav_file) {
        fclose(wav_file);
        wav_file = nullptr;
        part_discard(wav_name);
    }
}
