#include "tuner/PopupPicture.h"

#include "platform/ResourceBundle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a running-mean blur of `width` (odd) along rows (step 1) or columns (step = stride).
void boxBlur(std::vector<float> &values, int lines, int length, int lineStep, int step, int width)
{
    const int half = width / 2;
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        float *base = values.data() + std::size_t(l) * std::size_t(lineStep);
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = base[std::size_t(i) * std::size_t(step)];
        double sum = 0;
        for (int i = -half - 1; i < half; ++i)
            sum += i >= 0 && i < length ? line[std::size_t(i)] : 0.0f;
        for (int i = 0; i < length; ++i) {
            const int in = i + half, out = i - half - 1;
            sum += in < length ? line[std::size_t(in)] : 0.0f;
            sum -= out >= 0 ? line[std::size_t(out)] : 0.0f;
            base[std::size_t(i) * std::size_t(step)] = float(sum / width);
        }
    }
}

// The alpha of `image` blurred with a Gaussian of deviation `sigma` (three box passes), as a black shadow.
QImage shadowOf(const QImage &image, double sigma, double opacity)
{
    const int w = image.width(), h = image.height();
    std::vector<float> alpha(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * std::size_t(w) + std::size_t(x)] = float(qAlpha(row[x])) / 255.0f;
    }
    // Box widths whose three passes add up to the Gaussian's variance.
    const int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const int lowerCount = int(std::lround(
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4)));
    for (int pass = 0; pass < passes; ++pass) {
        const int width = std::max(1, pass < lowerCount ? lower : upper);
        boxBlur(alpha, h, w, w, 1, width);
        boxBlur(alpha, w, h, 1, w, width);
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(alpha[std::size_t(y) * std::size_t(w) + std::size_t(x)], 0.0f, 1.0f);
            row[x] = qRgba(0, 0, 0, int(std::lround(a * opacity * 255)));
        }
    }
    return shadow;
}

} // namespace

PopupPicture::PopupPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(0, 0);
}

void PopupPicture::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    const QString path = resourceBundle::path(name, QStringLiteral("png"));
    setImage(path.isEmpty() ? QImage() : QImage(path));
}

void PopupPicture::setImage(const QImage &image)
{
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    relayout();
}

void PopupPicture::setAvailableWidth(double width)
{
    if (width == m_availableWidth)
        return;
    m_availableWidth = width;
    relayout();
}

QSizeF PopupPicture::pictureSize() const
{
    if (m_image.isNull())
        return {};
    return QSizeF(m_image.size()).scaled(QSizeF(std::max(0.0, m_availableWidth), frameHeight), Qt::KeepAspectRatio);
}

void PopupPicture::relayout()
{
    const QSizeF size = pictureSize();
    if (size.isEmpty())
        setImplicitSize(0, 0);
    else
        setImplicitSize(size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin);
    Q_EMIT pictureChanged();
    update();
}

void PopupPicture::paint(QPainter *painter)
{
    const QSizeF size = pictureSize();
    if (size.isEmpty())
        return;
    // Worked out in device pixels, so the shadow is as smooth at every pixel ratio.
    const double scale = std::max(0.01, painter->deviceTransform().m11());
    const QSize pixels = ((size + QSizeF(2 * shadowMargin, 2 * shadowMargin)) * scale).toSize();
    const QRectF picture(shadowMargin * scale, shadowMargin * scale, size.width() * scale, size.height() * scale);
    QImage laid(pixels, QImage::Format_ARGB32_Premultiplied);
    laid.fill(Qt::transparent);
    {
        QPainter p(&laid);
        p.drawImage(picture.topLeft(),
            m_image.scaled(picture.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    const QImage shadow = shadowOf(laid, shadowRadius / 2 * scale, shadowOpacity);

    painter->save();
    painter->scale(1 / scale, 1 / scale);
    painter->drawImage(QPointF(0, shadowOffsetY * scale), shadow);
    painter->drawImage(QPointF(0, 0), laid);
    painter->restore();
}
