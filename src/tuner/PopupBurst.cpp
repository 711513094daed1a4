/*
 * Paints one gradient-filled star over the item's bounds and repaints it when its ratio or colours
 * change. Hit testing rebuilds the same path.
 */
#include "tuner/PopupBurst.h"

#include "tuner/FaceAnatomy.h"
#include "tuner/PunkBurstShape.h"

#include <QPainter>

PopupBurst::PopupBurst(QQuickItem *parent)
    : PopupPart(parent)
{
    setImplicitSize(side, side);
}

void PopupBurst::setInnerRatio(double ratio)
{
    if (ratio == m_innerRatio)
        return;
    m_innerRatio = ratio;
    Q_EMIT lookChanged();
    update();
}

void PopupBurst::setColors(const QList<QColor> &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    Q_EMIT lookChanged();
    update();
}

void PopupBurst::paint(QPainter *painter)
{
    // With no colours there is no gradient to build, so the item stays blank.
    if (m_colors.isEmpty())
        return;
    const QRectF frame = boundingRect();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // At the default side of 460 the tips lie up to 230 from the centre, just short of the end
    // radius of 240.
    painter->setBrush(faceAnatomy::radialGradient(frame.center(), startRadius, endRadius, m_colors));
    painter->drawPath(PunkBurstShape::path(frame, points, m_innerRatio));
}

bool PopupBurst::contains(const QPointF &point) const
{
    return PunkBurstShape::path(boundingRect(), points, m_innerRatio).contains(point);
}
