// Not a Google Benchmark program: writes a level folder of the play benchmarks' density for
// measuring the whole program (peak memory, time to the first note, headless speed):
//   make_heavy_level FOLDER NOTES SECONDS [ogg|mp3|wav]
#include "HeavyLevel.hpp"

#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_heavy_level FOLDER NOTES SECONDS [ogg|mp3|wav]\n");
        return 2;
    }
    const int notes = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const std::string kind = argc > 4 ? argv[4] : "ogg";
    int format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (kind == "mp3") {
        format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    } else if (kind == "wav") {
        format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    tovi::bench::WriteHeavyLevel(argv[1], tovi::bench::PlayBenchShape(notes, seconds), seconds, format,
                                 kind.c_str());
    return 0;
}
