/*
 * Cuts a shadow from a picture by padding its alpha channel, blurring that coverage and tinting
 * the result.
 */
#include "tuner/PictureShadow.h"

#include "shell/controls/BoxBlur.h"

#include <cstring>

namespace pictureShadow {

QImage make(const QImage &picture, double sigma, int pad, const QColor &colour)
{
    const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    QImage coverage(alpha.size() + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    coverage.fill(0);
    // Copied row by row because scan lines can carry padding bytes; only the first width bytes of
    // each belong to the picture.
    for (int y = 0; y < alpha.height(); ++y)
        std::memcpy(coverage.scanLine(y + pad) + pad, alpha.constScanLine(y), size_t(alpha.width()));
    boxBlur::blur(coverage, sigma);
    return boxBlur::tint(coverage, colour);
}

} // namespace pictureShadow
