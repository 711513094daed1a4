/*
 * Paints a small triangle that joins a popover card, filling it first and then stroking its
 * slanted sides. The setters share one change signal and schedule a repaint only when a value
 * differs.
 */
#include "shell/controls/PopoverArrow.h"

#include <QPainter>
#include <QPainterPath>

PopoverArrow::PopoverArrow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PopoverArrow::setFill(const QColor &fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    update();
    Q_EMIT lookChanged();
}

void PopoverArrow::setStroke(const QColor &stroke)
{
    if (m_stroke == stroke)
        return;
    m_stroke = stroke;
    update();
    Q_EMIT lookChanged();
}

void PopoverArrow::setPointsDown(bool down)
{
    if (m_pointsDown == down)
        return;
    m_pointsDown = down;
    update();
    Q_EMIT lookChanged();
}

void PopoverArrow::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height() - 1; // the triangle; the last pixel row overlaps the card
    if (w <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Maps y to height() - y, so the drawing below can assume an upward tip; the overlapping row
    // moves to the top.
    if (m_pointsDown) {
        painter->translate(0, height());
        painter->scale(1, -1);
    }
    const QPointF tip(w / 2, 0);
    const QPointF left(0, h);
    const QPointF right(w, h);
    // The fill runs one pixel past the base: in an item 16 by 9 the base lies at y = 8 and the
    // fill ends at y = 9.
    QPainterPath body(tip);
    body.lineTo(right);
    body.lineTo(right + QPointF(0, 1));
    body.lineTo(left + QPointF(0, 1));
    body.lineTo(left);
    body.closeSubpath();
    painter->fillPath(body, m_fill);
    // The stroke lies inside the triangle's outline, as the card's lies inside its border.
    QPen pen(m_stroke, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    // The path stays open at the base, so no line separates the arrow from the card.
    QPainterPath edges(left + QPointF(0.5, 0));
    edges.lineTo(tip + QPointF(0, 0.5));
    edges.lineTo(right - QPointF(0.5, 0));
    painter->drawPath(edges);
}
