/*
 * Blurs an 8-bit coverage image with repeated box averages and colours the result. widths() picks
 * the boxes for a deviation, blur() runs each of them along rows and then columns, and reach()
 * adds up how far they spread, so a caller can leave enough margin.
 */
#include "shell/controls/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace boxBlur {

namespace {

// One box pass over `count` values `stride` apart, reading `in` and writing `out`; outside counts as 0.
void boxPass(const uchar *in, uchar *out, int count, int stride, int radius)
{
    const int width = 2 * radius + 1;
    int sum = 0;
    // The sum starts with the values before index `radius`, and the loop adds the one at i +
    // radius before writing. With radius 1, the values 0, 90, 0 become 30, 30, 30.
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        const int add = i + radius;
        const int drop = i - radius - 1;
        if (add < count)
            sum += in[add * stride];
        if (drop >= 0)
            sum -= in[drop * stride];
        // Adding half the width rounds to nearest; the mean of bytes stays within 255.
        out[i * stride] = uchar((sum + width / 2) / width);
    }
}

} // namespace

std::array<int, 3> widths(double sigma)
{
    // A box of width w has variance (w² - 1) / 12, so three equal boxes would need w = √(4σ² + 1).
    const double ideal = std::sqrt(4 * sigma * sigma + 1);
    int lower = std::max(1, int(std::floor(ideal)));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // Solves for how many boxes take the lower width. For σ = 2 the ideal 4.12 gives lower 3 and
    // upper 5, m is 1.5 and rounds to 2, so the widths are 3, 3, 5 and reach() returns 4.
    const double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> result {};
    for (int i = 0; i < 3; ++i)
        result[size_t(i)] = std::max(1, i < lowerCount ? lower : upper);
    return result;
}

int reach(double sigma)
{
    int total = 0;
    for (const int width : widths(sigma))
        total += (width - 1) / 2;
    return total;
}

void blur(QImage &coverage, double sigma)
{
    if (sigma < 0.5 || coverage.isNull())
        return;
    if (coverage.format() != QImage::Format_Alpha8)
        coverage = coverage.convertToFormat(QImage::Format_Alpha8);
    const int w = coverage.width();
    const int h = coverage.height();
    // Rows may be padded beyond w bytes, so the scratch buffer copies the stride and the column
    // pass steps by it.
    const int stride = int(coverage.bytesPerLine());
    std::vector<uchar> scratch(size_t(stride) * size_t(h));
    uchar *a = coverage.bits();
    uchar *b = scratch.data();
    // Rows go from a to b and columns back to a, so each round ends in the image itself. boxPass
    // cannot work in place: it subtracts inputs whose positions it has already written.
    for (const int boxWidth : widths(sigma)) {
        const int radius = (boxWidth - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxPass(a + y * stride, b + y * stride, w, 1, radius);
        for (int x = 0; x < w; ++x)
            boxPass(b + x, a + x, h, stride, radius);
    }
}

QImage tint(const QImage &coverage, const QColor &colour)
{
    QImage tinted(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    const int a = colour.alpha();
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar *in = coverage.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            // The colour channels are scaled by the final alpha, as the premultiplied format
            // requires: coverage 128 with colour alpha 128 gives 64, and a red of 255 also becomes
            // 64.
            const int alpha = in[x] * a / 255;
            out[x]
                = qRgba(colour.red() * alpha / 255, colour.green() * alpha / 255, colour.blue() * alpha / 255, alpha);
        }
    }
    return tinted;
}

} // namespace boxBlur
