#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The popover's arrow: a triangle in the card's fill with the card's edge on its two slanted sides. Its tip is at
// the top centre (or the bottom centre when `pointsDown`); the item is one pixel taller than the triangle, so the
// base covers the card's own edge where the two meet.
class PopoverArrow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY lookChanged)
    Q_PROPERTY(bool pointsDown READ pointsDown WRITE setPointsDown NOTIFY lookChanged)

public:
    explicit PopoverArrow(QQuickItem *parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill);
    QColor stroke() const { return m_stroke; }
    void setStroke(const QColor &stroke);
    bool pointsDown() const { return m_pointsDown; }
    void setPointsDown(bool down);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void lookChanged();

private:
    QColor m_fill;
    QColor m_stroke;
    bool m_pointsDown = false;
};
