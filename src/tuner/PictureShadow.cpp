#include "tuner/PictureShadow.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <vector>

namespace pictureShadow {

namespace {

// The widths of three box filters whose succession approximates a Gaussian of σ.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double split
        = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int narrow = int(std::lround(split));
    std::array<int, 3> widths {};
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < narrow ? lower : upper;
    return widths;
}

// One box pass along rows (stride 1) or columns (stride `width`), averaging 2r + 1 samples, zero outside.
void boxPass(std::vector<float> &values, int width, int height, int radius, bool alongRows)
{
    if (radius <= 0)
        return;
    const int length = alongRows ? width : height;
    const int lines = alongRows ? height : width;
    const int step = alongRows ? 1 : width;
    const float scale = 1.0f / float(2 * radius + 1);
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        float *start = values.data() + (alongRows ? l * width : l);
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[i * step];
        float sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            start[i * step] = sum * scale;
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < length)
                sum += line[size_t(enter)];
            if (leave >= 0)
                sum -= line[size_t(leave)];
        }
    }
}

} // namespace

int reach(double sigma)
{
    int total = 0;
    for (const int width : boxWidths(sigma))
        total += (width - 1) / 2;
    return total;
}

QImage make(const QImage &picture, double sigma, int pad, const QColor &colour)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width() + 2 * pad;
    const int height = source.height() + 2 * pad;
    std::vector<float> alpha(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[size_t(y + pad) * size_t(width) + size_t(x + pad)] = float(qAlpha(row[x]));
    }
    for (const int box : boxWidths(sigma)) {
        boxPass(alpha, width, height, (box - 1) / 2, true);
        boxPass(alpha, width, height, (box - 1) / 2, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const double strength = colour.alphaF() / 255.0;
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double a = alpha[size_t(y) * size_t(width) + size_t(x)] * strength;
            row[x] = qRgba(int(std::lround(colour.redF() * a * 255)), int(std::lround(colour.greenF() * a * 255)),
                int(std::lround(colour.blueF() * a * 255)), int(std::lround(a * 255)));
        }
    }
    return shadow;
}

} // namespace pictureShadow
