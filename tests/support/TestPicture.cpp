#include "TestPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace TestPicture {

std::string shellQuoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

Rgb Picture::at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Rgb Picture::mean(int x, int y, int w, int h) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = std::max(y, 0); j < y + h && j < height; ++j) {
        for (int i = std::max(x, 0); i < x + w && i < width; ++i) {
            const Rgb p = at(i, j);
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    }
    if (n == 0) {
        return {-1, -1, -1};
    }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

Rgb Picture::quarter(int index) const {
    const int w = width / 2;
    const int h = height / 2;
    return mean((index % 2) * w + w / 4, (index / 2) * h + h / 4, w / 2, h / 2);
}

Picture shownAt(const std::string& path, double seconds) {
    Picture picture;
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", seconds);
    const std::string data =
        commandOutput("ffmpeg -nostdin -v error -i " + shellQuoted(path) + " -ss " + at +
                      " -frames:v 1 -f image2pipe -vcodec ppm -pix_fmt rgb24 -");
    // "P6\n<width> <height>\n255\n" and the rows.
    std::istringstream header(data);
    std::string magic;
    int width = 0, height = 0, top = 0;
    if (!(header >> magic >> width >> height >> top) || magic != "P6" || width <= 0 ||
        height <= 0) {
        return picture;
    }
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (data.size() < start + size) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(data.begin() + static_cast<long>(start),
                       data.begin() + static_cast<long>(start + size));
    return picture;
}

bool alike(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace TestPicture
