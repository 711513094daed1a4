#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class SoftShadowCanvas;

// A painted soft shadow of a rounded rectangle or a circle: the shape is this item's rectangle, blurred (a Gaussian
// of σ = blur / 2, as three box passes), filled with `color` and moved by the offset. Shader blurs draw nothing
// under the software renderer, so the shadow is painted, and it is painted again only when its size, corner
// radius, blur, colour or device pixel ratio change; a move or an offset change repaints nothing.
//
//     SoftShadow { anchors.fill: card; radius: 10; blur: 16; offsetY: 6; color: "#59000000"; hollow: true }
//
// A rounded rectangle's blur is worked out once for its radius and blur and stretched to any size. `hollow` leaves
// out what an opaque caster covers anyway (the shape inset by its radius), so each frame blends only the rim.
//
// With a `text` the shape is that text's outline in `font`, laid out in the item as a centred one-line Text of
// the same size lays it out: the shadow of a glyph, placed over the glyph's own Text.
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
    Q_PROPERTY(bool hollow READ hollow WRITE setHollow NOTIFY shapeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY shapeChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY shapeChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);
    ~SoftShadow() override;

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
    bool hollow() const { return m_hollow; }
    void setHollow(bool hollow);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);

    // How often the shadow was painted anew (tests and benchmarks count rebuilds with it).
    int paintCount() const { return m_paintCount; }
    // How far the blur reaches past the shape, in pixels: nothing is painted beyond it.
    qreal reach() const;

    // The blurred shape's coverage (0…255), `size` plus the reach on every side, at `scale` device pixels per
    // pixel; the item paints it in `color`.
    static QImage coverage(QSizeF size, qreal radius, bool circle, qreal blur, qreal scale);
    // The same for a text's outline, centred in `size`.
    static QImage textCoverage(QSizeF size, const QString &text, const QFont &font, qreal blur, qreal scale);
    static qreal reach(qreal blur);

    // Draws the whole shadow image (shape plus reach, in device pixels at `scale`) with its top left at the
    // painter's origin. Called by the canvases while the render thread paints (the GUI thread waits).
    void drawShadow(QPainter *painter, qreal scale);
    // One canvas painted generation `generation` of the shadow.
    void notePainted(quint64 generation);
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void shapeChanged();
    void offsetChanged();
    void painted();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // The shadow tinted in its colour, at the scale it was built for: the whole image for a circle or a shape too
    // small to stretch, else a tile of the radius and blur whose middle row and column stretch.
    struct Tinted
    {
        QImage image;
        qreal scale = 0;
        QSize shapePixels; // for a whole image: the shape it was built for
        bool tile = false;
        quint64 look = 0;
    };

    void lookChanged();
    void placeCanvases();
    const Tinted &tinted(QSize shapePixels, qreal scale);

    qreal m_radius = 0;
    bool m_circle = false;
    qreal m_blur = 10;
    QColor m_color = QColor(0, 0, 0, 115);
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    bool m_hollow = false;
    QString m_text;
    QFont m_font;
    QList<SoftShadowCanvas *> m_canvases;
    quint64 m_generation = 1; // bumped by every change that needs a new picture
    quint64 m_look = 1; // bumped by a change of radius, blur, colour or shape kind
    quint64 m_lastPainted = 0;
    int m_paintCount = 0;
    Tinted m_tinted;
};
