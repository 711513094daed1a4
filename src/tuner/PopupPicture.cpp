/*
 * Fits a picture into the available width and the frame height and paints it over its shadow. A
 * new image or width goes through relayout, which resizes the item, signals and asks for a
 * repaint. Layout, painting and hit testing all take their size from pictureSize, so they agree.
 */
#include "tuner/PopupPicture.h"

#include "tuner/MascotAssets.h"
#include "tuner/PictureShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PopupPicture::PopupPicture(QQuickItem *parent)
    : PopupPart(parent)
{
    setImplicitSize(0, 0);
}

void PopupPicture::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    setImage(MascotAssets::picture(name));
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
    // An 800 by 600 picture becomes 480 by 360 when there is room and 240 by 180 when only 240 is
    // available; smaller pictures are enlarged. A negative width counts as 0 and gives an empty
    // size.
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
    // At a device scale of 2 the margin of 44 becomes 88 pixels.
    const int pad = int(std::lround(shadowMargin * scale));
    const QSize picture = (size * scale).toSize();
    const QImage laid = m_image.scaled(picture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shadow
        = pictureShadow::make(laid, shadowRadius / 2 * scale, pad, QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));

    // Both images are already in device pixels, so the painter's scale is undone while they are
    // drawn; otherwise they would be enlarged twice.
    painter->save();
    painter->scale(1 / scale, 1 / scale);
    // The shadow image carries the padding inside it, so it starts at x = 0 while the picture
    // starts at the pad; only the downward offset separates them.
    painter->drawImage(QPointF(0, shadowOffsetY * scale), shadow);
    painter->drawImage(QPointF(pad, pad), laid);
    painter->restore();
}

bool PopupPicture::contains(const QPointF &point) const
{
    return QRectF(QPointF(shadowMargin, shadowMargin), pictureSize()).contains(point);
}
