#pragma once

#include "VisualizerDrawing.h"

#include "audio/AudioStudioController.h"
#include "shell/controls/WindowExposure.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The live visualizer's drawing area: the studio controller's spectrum, VU levels or waveform, painted as the
// controller publishes them. Each analysis result asks for one repaint, which the scene graph folds into the next
// frame; nothing else wakes it, so a stopped stream leaves one idle picture on screen and no work. While the canvas
// is visible in an exposed window it holds one analysis demand on the controller, so the decoder analyses only
// while someone can see the result.
class VisualizerCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AudioStudioController *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryAccent READ secondaryAccent WRITE setSecondaryAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryInk READ primaryInk WRITE setPrimaryInk NOTIFY colorsChanged)
    Q_PROPERTY(QColor subduedInk READ subduedInk WRITE setSubduedInk NOTIFY colorsChanged)
    Q_PROPERTY(bool holdsAnalysisDemand READ holdsAnalysisDemand NOTIFY holdsAnalysisDemandChanged)

public:
    explicit VisualizerCanvas(QQuickItem *parent = nullptr);
    ~VisualizerCanvas() override;

    AudioStudioController *studio() const { return m_studio; }
    void setStudio(AudioStudioController *studio);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    QColor accent() const { return m_colors.accent; }
    void setAccent(const QColor &color) { setColor(m_colors.accent, color); }
    QColor secondaryAccent() const { return m_colors.secondaryAccent; }
    void setSecondaryAccent(const QColor &color) { setColor(m_colors.secondaryAccent, color); }
    QColor primaryInk() const { return m_colors.primaryInk; }
    void setPrimaryInk(const QColor &color) { setColor(m_colors.primaryInk, color); }
    QColor subduedInk() const { return m_colors.subduedInk; }
    void setSubduedInk(const QColor &color) { setColor(m_colors.subduedInk, color); }
    bool holdsAnalysisDemand() const { return m_holdsDemand; }

    // Under the threaded render loop this runs on the render thread while the GUI thread waits, so it reads the
    // controller's lists in place, without a lock or a copy.
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void studioChanged();
    void isPlayingChanged();
    void colorsChanged();
    void holdsAnalysisDemandChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void setColor(QColor &member, const QColor &color);
    void repaint() { update(); }
    // Takes or gives back the demand as the canvas comes on screen or leaves it.
    void updateDemand();
    void holdDemand(bool hold);

    QPointer<AudioStudioController> m_studio;
    WindowExposure *m_exposure;
    bool m_holdsDemand = false;
    bool m_isPlaying = false;
    visualizerDrawing::Colors m_colors;
};
