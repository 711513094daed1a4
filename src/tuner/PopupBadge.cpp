/*
 * Draws the badge as a filled star, its outline and a slanted word, in that order. The look
 * setters share one helper that signals and schedules a repaint only when a value differs.
 * Painting and hit testing build the star from the same frame and constants, so clicks follow the
 * shape that is seen.
 */
#include "tuner/PopupBadge.h"

#include "shell/theme/BrassaFonts.h"
#include "tuner/PunkBurstShape.h"

#include <QFont>
#include <QPainter>

#include <cmath>
#include <numbers>

PopupBadge::PopupBadge(QQuickItem *parent)
    : PopupPart(parent)
{
    setImplicitSize(m_frameSize.width() + 2 * frameMargin, m_frameSize.height() + 2 * frameMargin);
}

template<typename T> void PopupBadge::change(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT lookChanged();
    update();
}

void PopupBadge::setFrameSize(const QSizeF &size)
{
    change(m_frameSize, size);
    // The implicit size has to follow the frame, or the tips of the stroke would be cut off: a
    // frame of 154 by 112 gives an item of 170 by 128.
    setImplicitSize(m_frameSize.width() + 2 * frameMargin, m_frameSize.height() + 2 * frameMargin);
}

void PopupBadge::setFill(const QColor &color)
{
    change(m_fill, color);
}

void PopupBadge::setStroke(const QColor &color)
{
    change(m_stroke, color);
}

void PopupBadge::setWord(const QString &word)
{
    change(m_word, word);
}

void PopupBadge::setWordSize(double size)
{
    change(m_wordSize, size);
}

void PopupBadge::setWordColor(const QColor &color)
{
    change(m_wordColor, color);
}

void PopupBadge::setWordShadow(bool on)
{
    change(m_wordShadow, on);
}

void PopupBadge::paint(QPainter *painter)
{
    const QRectF box = frame();
    const QPainterPath star = PunkBurstShape::path(box, points, innerRatio);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(star, m_fill);
    // Mitred corners up to five line widths from the vertex: the same corners as a mitre limit of ten counted
    // across the whole join.
    QPen pen(m_stroke, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(5);
    painter->strokePath(star, pen);

    if (m_word.isEmpty())
        return;
    // Bold is the heaviest Comfortaa there is.
    QFont font(BrassaFonts::rounded());
    // Pixel sizes are whole numbers, so a fractional word size is rounded to the nearest one.
    font.setPixelSize(int(std::lround(m_wordSize)));
    font.setWeight(QFont::Bold);
    painter->setFont(font);
    const QPointF c = box.center();
    // The last call acts first on a point: the centre goes to the origin, the shear is applied,
    // and the centre goes back, so the word leans about the middle of the frame. With y growing
    // downwards the negative shear leans it right: tan 12° is about 0.21, so a point 10 above the
    // centre moves about 2.1 to the right.
    QTransform slant;
    slant.translate(c.x(), c.y());
    slant.shear(-std::tan(slantDegrees * std::numbers::pi / 180), 0);
    slant.translate(-c.x(), -c.y());
    const QTransform base = painter->transform();
    // Drawn before the word so that the word covers it. In the product the left factor acts first,
    // which keeps the offset itself free of the slant.
    if (m_wordShadow) {
        // The shadow is the slanted word moved by (2, 2) on the screen.
        painter->setTransform(slant * QTransform::fromTranslate(2, 2) * base);
        painter->setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
        painter->drawText(box, Qt::AlignCenter, m_word);
    }
    painter->setTransform(slant * base);
    painter->setPen(m_wordColor);
    painter->drawText(box, Qt::AlignCenter, m_word);
}

bool PopupBadge::contains(const QPointF &point) const
{
    // Tests the star's fill only; the half of the stroke outside the path, 1.75 wide, does not
    // count.
    return PunkBurstShape::path(frame(), points, innerRatio).contains(point);
}
