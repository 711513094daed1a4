#pragma once

#include "tuner/PopupPart.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A pop-up's badge: a 12-tip star in its frame, filled and stroked, with a slanted word on it. The item is its
// frame plus `margin` on every side, where the stroke's mitred tips reach; the frame lies at (margin, margin).
// It takes the clicks on the star.
class PopupBadge : public PopupPart
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF frameSize READ frameSize WRITE setFrameSize NOTIFY lookChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY lookChanged)
    Q_PROPERTY(QString word READ word WRITE setWord NOTIFY lookChanged)
    Q_PROPERTY(double wordSize READ wordSize WRITE setWordSize NOTIFY lookChanged)
    Q_PROPERTY(QColor wordColor READ wordColor WRITE setWordColor NOTIFY lookChanged)
    Q_PROPERTY(bool wordShadow READ wordShadow WRITE setWordShadow NOTIFY lookChanged)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit PopupBadge(QQuickItem *parent = nullptr);

    QSizeF frameSize() const { return m_frameSize; }
    void setFrameSize(const QSizeF &size);
    QColor fill() const { return m_fill; }
    void setFill(const QColor &color);
    QColor stroke() const { return m_stroke; }
    void setStroke(const QColor &color);
    QString word() const { return m_word; }
    void setWord(const QString &word);
    double wordSize() const { return m_wordSize; }
    void setWordSize(double size);
    QColor wordColor() const { return m_wordColor; }
    void setWordColor(const QColor &color);
    bool wordShadow() const { return m_wordShadow; }
    void setWordShadow(bool on);
    static double margin() { return frameMargin; }

    // The frame in the item's coordinates.
    QRectF frame() const { return {frameMargin, frameMargin, m_frameSize.width(), m_frameSize.height()}; }
    void paint(QPainter *painter) override;
    bool contains(const QPointF &point) const override;

    static constexpr int points = 12;
    static constexpr double innerRatio = 0.72;
    static constexpr double lineWidth = 3.5;
    // Comfortaa has no italic face: the word is sheared by this much instead.
    static constexpr double slantDegrees = 12;
    static constexpr double frameMargin = 8;

Q_SIGNALS:
    void lookChanged();

private:
    template<typename T> void change(T &field, const T &value);

    QSizeF m_frameSize {150, 112};
    QColor m_fill;
    QColor m_stroke;
    QString m_word;
    double m_wordSize = 40;
    QColor m_wordColor;
    bool m_wordShadow = false;
};
