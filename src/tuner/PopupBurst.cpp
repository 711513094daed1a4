#include "tuner/PopupBurst.h"

#include "tuner/PunkBurstShape.h"

#include <QPainter>
#include <QRadialGradient>

PopupBurst::PopupBurst(QQuickItem *parent)
    : QQuickPaintedItem(parent)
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
    if (m_colors.isEmpty())
        return;
    const QRectF frame = boundingRect();
    // A gradient that starts at a radius: the stops are moved into [start, end] of one that starts at the centre,
    // whose padding gives the inner disc the first colour.
    QRadialGradient gradient(frame.center(), endRadius);
    const qsizetype last = m_colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const double t = last > 0 ? double(i) / double(last) : 0.0;
        gradient.setColorAt((startRadius + t * (endRadius - startRadius)) / endRadius, m_colors[i]);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawPath(PunkBurstShape::path(frame, points, m_innerRatio));
}
