/*
 * Paints the controller's latest analysis and keeps the count of analysis demands in step with
 * what is on screen. Changes of window exposure, visibility or controller pass through holdDemand,
 * which pairs each demand taken with one given back. Data signals only schedule an update; paint
 * then gathers the current values into a picture and hands it to the drawing code.
 */
#include "VisualizerCanvas.h"

#include <QPainter>
#include <QQuickWindow>

VisualizerCanvas::VisualizerCanvas(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_exposure(new WindowExposure(this, [this] { updateDemand(); }))
{
    setAntialiasing(true);
}

VisualizerCanvas::~VisualizerCanvas()
{
    // Given back directly, since holdDemand would also emit a signal from an object being
    // destroyed.
    if (m_holdsDemand && m_studio)
        m_studio->removeAnalysisDemand();
}

void VisualizerCanvas::setStudio(AudioStudioController *studio)
{
    if (m_studio == studio)
        return;
    // Must come before m_studio changes: holdDemand acts on the current controller, so later the
    // old one would keep a demand and the new one lose one it never received.
    holdDemand(false);
    if (m_studio)
        m_studio->disconnect(this);
    m_studio = studio;
    if (studio) {
        for (auto signal : {&AudioStudioController::spectrumChanged, &AudioStudioController::vuLeftChanged,
                 &AudioStudioController::vuRightChanged, &AudioStudioController::waveformChanged,
                 &AudioStudioController::isRealFFTActiveChanged, &AudioStudioController::visualizerModeChanged})
            connect(studio, signal, this, &VisualizerCanvas::repaint);
    }
    Q_EMIT studioChanged();
    updateDemand();
    update();
}

void VisualizerCanvas::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
    update();
}

void VisualizerCanvas::setColor(QColor &member, const QColor &color)
{
    if (member == color)
        return;
    member = color;
    Q_EMIT colorsChanged();
    update();
}

void VisualizerCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone leaves the painted picture valid; only a new size changes its layout.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void VisualizerCanvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange)
        m_exposure->watch(value.window);
    else if (change == ItemVisibleHasChanged)
        updateDemand();
}

void VisualizerCanvas::updateDemand()
{
    holdDemand(m_exposure->exposed() && isVisible());
}

void VisualizerCanvas::holdDemand(bool hold)
{
    // Without a controller there is nothing to hold, so the flag also clears once the controller
    // has been destroyed.
    hold = hold && m_studio;
    if (hold == m_holdsDemand)
        return;
    if (hold)
        m_studio->addAnalysisDemand();
    else if (m_studio) // a controller that has gone takes nothing back
        m_studio->removeAnalysisDemand();
    m_holdsDemand = hold;
    Q_EMIT holdsAnalysisDemandChanged();
}

void VisualizerCanvas::paint(QPainter *painter)
{
    visualizerDrawing::Picture picture;
    // With no controller the picture keeps its defaults, which draw the idle spectrum.
    if (const AudioStudioController *studio = m_studio.data()) {
        const QList<float> &spectrum = studio->spectrum();
        const QList<float> &waveform = studio->waveform();
        picture.mode = studio->visualizerMode();
        picture.live = m_isPlaying && studio->isRealFFTActive();
        picture.spectrum = std::span<const float>(spectrum.constData(), std::size_t(spectrum.size()));
        picture.vuLeft = studio->vuLeft();
        picture.vuRight = studio->vuRight();
        picture.waveform = std::span<const float>(waveform.constData(), std::size_t(waveform.size()));
    }
    visualizerDrawing::paint(*painter, size(), picture, m_colors);
}
