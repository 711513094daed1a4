#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class SoftShadowCanvas;

// A painted soft shadow of a rounded rectangle or a circle: the shape is this item's rectangle, blurred (a Gaussian
// of σ = blur / 2, as three box passes), filled with `color` and moved by the offset. Shader blurs draw nothing
// under the software renderer, so the shadow is painted, and it is painted again only when its size, corner
// radius, blur, colour or device pixel ratio change; a move or an offset change repaints nothing.
//
//     SoftShadow { anchors.fill: card; radius: 10; blur: 16; offsetY: 6; color: "#59000000" }
class SoftShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY offsetChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY offsetChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool circle() const { return m_circle; }
    void setCircle(bool circle);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal offset);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offset);

    // How often the shadow was painted (tests and benchmarks count rebuilds with it).
    int paintCount() const;
    // How far the blur reaches past the shape, in pixels: nothing is painted beyond it.
    qreal reach() const;

    // The blurred shape's coverage (0…255), `size` plus the reach on every side, at `scale` device pixels per
    // pixel; the item paints it in `color`.
    static QImage coverage(QSizeF size, qreal radius, bool circle, qreal blur, qreal scale);
    static qreal reach(qreal blur);

Q_SIGNALS:
    void shapeChanged();
    void offsetChanged();
    void painted();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void placeCanvas();

    qreal m_radius = 0;
    bool m_circle = false;
    qreal m_blur = 10;
    QColor m_color = QColor(0, 0, 0, 115);
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    SoftShadowCanvas *m_canvas = nullptr;
};
