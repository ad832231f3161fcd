// Synthesises one of the program's sounds into a WAV file (16-bit PCM,
// mono): sound_synth <name> <output.wav>. Each sound is a few decaying
// bell-like notes, so that no recording has to be shipped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;      // seconds
    double frequency;  // Hz
    double length;     // seconds
};

struct Recipe {
    const char* name;
    std::vector<Note> notes;
};

// "Complete": a rising major chord broken into three notes, the last held.
// "Import": two short notes a fifth apart, the files are in the list.
// "Succeed": a quick rising fifth, the interface language is switched.
// "capture": a high click and a lower one, like a shutter, a snapshot is
// taken.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> all = {
        {"Complete", {{0.00, 1046.50, 0.45}, {0.14, 1318.51, 0.45}, {0.28, 1567.98, 0.70}}},
        {"Import", {{0.00, 880.00, 0.12}, {0.09, 1318.51, 0.22}}},
        {"Succeed", {{0.00, 1046.50, 0.15}, {0.10, 1567.98, 0.35}}},
        {"capture", {{0.00, 2637.02, 0.05}, {0.04, 1975.53, 0.14}}},
    };
    return all;
}

std::vector<int16_t> render(const Recipe& recipe) {
    double end = 0;
    for (const Note& n : recipe.notes) {
        end = std::max(end, n.start + n.length);
    }
    std::vector<double> mix(static_cast<size_t>(end * kSampleRate) + 1, 0.0);
    for (const Note& n : recipe.notes) {
        const size_t first = static_cast<size_t>(n.start * kSampleRate);
        const size_t count = static_cast<size_t>(n.length * kSampleRate);
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // A soft attack, an exponential decay and a quiet octave above
            // give the bell colour; the tail fades to silence.
            const double attack = std::min(1.0, t / 0.005);
            const double decay = std::exp(-t * 6.0);
            const double tail = std::min(1.0, (n.length - t) / 0.05);
            const double tone =
                std::sin(2 * kPi * n.frequency * t) + 0.3 * std::sin(2 * kPi * 2 * n.frequency * t);
            mix[first + i] += 0.32 * attack * decay * tail * tone;
        }
    }
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const double v = std::max(-1.0, std::min(1.0, mix[i]));
        samples[i] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return samples;
}

void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string wavFile(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);               // format chunk size
    putLe(out, 1, 2);                // PCM
    putLe(out, 1, 2);                // channels
    putLe(out, kSampleRate, 4);      // sample rate
    putLe(out, kSampleRate * 2, 4);  // bytes per second
    putLe(out, 2, 2);                // block align
    putLe(out, 16, 2);               // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (int16_t s : samples) {
        putLe(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_synth <name> <output.wav>\n");
        return 2;
    }
    for (const Recipe& recipe : recipes()) {
        if (std::strcmp(recipe.name, argv[1]) != 0) {
            continue;
        }
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        const std::string bytes = wavFile(render(recipe));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "sound_synth: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "sound_synth: no sound named %s\n", argv[1]);
    return 2;
}
