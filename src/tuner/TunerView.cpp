/*
 * Turns station, playback and theme inputs into placed layers and mascots for one instant. A
 * changed input is stored, signalled and usually passed on to inputsChanged(), which schedules a
 * polish and starts or stops the clock. The polish and the clock's ticks both lead to showFrame(),
 * which reads the time once, advances the glide and the spring, lays out the canvas and then hands
 * one shared frame to the layers and places the mascots. It ends by updating the clock, so the
 * ticking stops by itself after the last animation.
 */
#include "tuner/TunerView.h"

#include "tuner/FaceAnatomy.h"
#include "tuner/TunerClock.h"
#include "tuner/TunerLayerItem.h"
#include "tuner/TunerMascotItem.h"
#include "tuner/TunerMotion.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QtQml/qqml.h>
#include <algorithm>
#include <cmath>

namespace {

// Sets `field` and tells whether that changed it.
template<typename T> bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Qt Quick's `Accessible` attached object of an item, made through the type's registration: the C++ class is not
// public API, but the object it makes is what puts the item into the accessibility tree.
QObject *accessibleAttached(QQuickItem *item)
{
    // An unregistered type name yields a null meta object. The result is then null, and
    // updateAccessibility() tries again at its next call.
    const QMetaObject *type = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!type)
        return nullptr;
    const QQmlAttachedPropertiesFunc attach = qmlAttachedPropertiesFunction(item, type);
    return attach ? qmlAttachedPropertiesObject(item, attach, true) : nullptr;
}

} // namespace

TunerView::TunerView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_themeName(rawValue(BrassaTheme::walnut))
    , m_face(makeTunerFace(BrassaTheme::walnut))
    , m_exposure(new WindowExposure(this, [this] { inputsChanged(); }))
{
    // A coarse timer may be off by a few percent, which would swamp the alternation of 33 and 34
    // ms.
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        // Sets the next wait before showing the frame, because showFrame() may stop the clock.
        // updateClock() used tick 0 for the first wait, so the count goes on from 1.
        m_clock.setInterval(tunerMotion::tickMilliseconds(++m_ticks));
        showFrame();
        Q_EMIT clockTicked();
    });
    m_console = consoleContent({});
    m_frame.console = m_console;
    rebuildLayers();
}

TunerView::~TunerView() = default;

void TunerView::setTheme(const QString &theme)
{
    if (theme == m_themeName)
        return;
    m_themeName = theme;
    Q_EMIT themeChanged();
    // The new name is kept and signalled even if it resolves to the theme already shown; only a
    // different theme rebuilds the face and starts the spring.
    const BrassaTheme chosen = brassaTheme::fromPreference(theme);
    if (chosen != m_theme)
        startThemeChange(chosen);
}

void TunerView::setHasStation(bool has)
{
    if (assign(m_hasStation, has))
        stationInputChanged();
}

void TunerView::setStation(const RadioStation &station)
{
    if (assign(m_station, station))
        stationInputChanged();
}

void TunerView::stationInputChanged()
{
    Q_EMIT stationChanged();
    // The flag and the station arrive through separate setters, and the console, the dial and the
    // accessible description depend on both, so either setter refreshes all three.
    consoleInputsChanged();
    dialMaybeChanged();
    updateAccessibility();
}

void TunerView::setHasPodcastEpisode(bool has)
{
    if (assign(m_hasEpisode, has))
        consoleInputsChanged(&TunerView::podcastEpisodeChanged);
}

void TunerView::setPodcastEpisode(const PodcastEpisode &episode)
{
    if (assign(m_episode, episode))
        consoleInputsChanged(&TunerView::podcastEpisodeChanged);
}

void TunerView::setHasLiveArtist(bool has)
{
    if (assign(m_hasLiveArtist, has))
        consoleInputsChanged(&TunerView::liveArtistChanged);
}

void TunerView::setLiveArtist(const QString &artist)
{
    if (assign(m_liveArtist, artist))
        consoleInputsChanged(&TunerView::liveArtistChanged);
}

void TunerView::setHasLiveSongTitle(bool has)
{
    if (assign(m_hasLiveSongTitle, has))
        consoleInputsChanged(&TunerView::liveSongTitleChanged);
}

void TunerView::setLiveSongTitle(const QString &title)
{
    if (assign(m_liveSongTitle, title))
        consoleInputsChanged(&TunerView::liveSongTitleChanged);
}

void TunerView::setPlaybackState(const RadioPlaybackState &state)
{
    if (assign(m_state, state))
        consoleInputsChanged(&TunerView::playbackStateChanged);
}

void TunerView::setRouletteScanning(bool scanning)
{
    if (!assign(m_rouletteScanning, scanning))
        return;
    Q_EMIT rouletteScanningChanged();
    inputsChanged();
}

void TunerView::setReduceMotion(bool reduce)
{
    if (!assign(m_reduceMotion, reduce))
        return;
    Q_EMIT reduceMotionChanged();
    inputsChanged();
}

void TunerView::setAnimatedFrequency(double frequency)
{
    // Marks the frequency as given, so componentComplete() does not replace it with the dial's. A
    // glide under way is cancelled even when the value equals the resting one.
    m_restingFrequencySet = true;
    m_glide.running = false;
    if (frequency == m_restingFrequency)
        return;
    m_restingFrequency = frequency;
    Q_EMIT animatedFrequencyChanged();
    inputsChanged();
}

void TunerView::componentComplete()
{
    QQuickItem::componentComplete();
    // Without an explicit frequency the needle starts on the dial, with no glide from the default
    // value.
    if (!m_restingFrequencySet && m_restingFrequency != m_dialFrequency) {
        m_restingFrequency = m_dialFrequency;
        Q_EMIT animatedFrequencyChanged();
    }
    updateAccessibility();
    inputsChanged();
}

void TunerView::inputsChanged()
{
    // polish() only schedules work, so several inputs changed in a row share one showFrame()
    // before the next rendered frame.
    polish();
    updateClock();
}

void TunerView::consoleInputsChanged(void (TunerView::*changed)())
{
    if (changed)
        Q_EMIT(this->*changed)();
    // Built afresh from all inputs. A value whose flag is off is left out, so an episode, artist
    // or title still held in its field does not reach the console.
    ConsoleInputs inputs;
    inputs.state = m_state;
    if (m_hasStation)
        inputs.station = m_station;
    if (m_hasEpisode)
        inputs.episode = m_episode;
    if (m_hasLiveArtist)
        inputs.liveArtist = m_liveArtist;
    if (m_hasLiveSongTitle)
        inputs.liveSongTitle = m_liveSongTitle;
    m_console = consoleContent(inputs);
    inputsChanged();
}

void TunerView::dialMaybeChanged()
{
    // Two stations on the same frequency end at the check below, so switching between them starts
    // no glide.
    const double dial = m_hasStation ? m_station.dialFrequency() : RadioStation::noStationFrequency;
    if (dial == m_dialFrequency)
        return;
    m_dialFrequency = dial;
    Q_EMIT dialFrequencyChanged();
    // The value given at construction is the starting point, not a change.
    if (isComponentComplete())
        glideTo(dial);
}

void TunerView::glideTo(double frequency)
{
    const double t = tunerClock::now();
    if (m_reduceMotion)
        m_glide.running = false;
    else
        m_glide = {true, glideValue(t), frequency, t};
    m_restingFrequency = frequency;
    Q_EMIT animatedFrequencyChanged();
    inputsChanged();
}

double TunerView::glideValue(double t) const
{
    if (!m_glide.running)
        return m_restingFrequency;
    const double progress = (t - m_glide.start) / tunerMotion::glideSeconds;
    if (progress >= 1)
        return m_glide.to;
    // Halfway through a glide from 90 to 100 the easing gives about 0.5 and the needle stands near
    // 95. The lower bound holds it at the start should the time lie before it.
    return m_glide.from + (m_glide.to - m_glide.from) * tunerMotion::glideEasing(std::max(0.0, progress));
}

void TunerView::startThemeChange(BrassaTheme theme)
{
    m_theme = theme;
    // The face switches at once; padding and mascots follow the spring.
    m_face = makeTunerFace(theme);
    // The number of boxes depends on the face, so the items of the previous face cannot be reused.
    rebuildLayers();
    const bool hasMascots = tunerMotion::mascots(theme, false, 0).has_value();
    // Before the item is complete there is nothing on screen to animate from: the padding and the
    // mascots take their final values at once.
    if (!isComponentComplete()) {
        m_paddingFrom = m_paddingTo = m_padding = tunerMotion::topPadding(theme);
        for (MascotSet &set : m_mascots) {
            delete set.top;
            delete set.side;
        }
        m_mascots.clear();
        if (hasMascots)
            m_mascots.push_back({theme, 1, 1, 1});
        m_spring.running = false;
        inputsChanged();
        return;
    }
    // Padding and mascots start from their present values, so a theme change during a running
    // spring continues from where they are.
    m_paddingFrom = m_padding;
    m_paddingTo = tunerMotion::topPadding(theme);
    bool present = false;
    for (MascotSet &set : m_mascots) {
        set.from = set.shown;
        // Going from lofi to punk sends lofi's set to 0 and adds a punk set that grows from 0 to
        // 1. Returning to lofi before the spring ends turns its existing set round, and no second
        // one is added.
        set.to = set.theme == theme ? 1 : 0;
        present = present || set.theme == theme;
    }
    if (hasMascots && !present)
        m_mascots.push_back({theme, 0, 1, 0});
    m_spring = {true, tunerClock::now()};
    inputsChanged();
}

void TunerView::rebuildLayers()
{
    for (TunerLayerItem *layer : m_layers)
        delete layer;
    m_layers.clear();
    // Siblings with equal z are drawn in the order of their creation, so the order of tunerLayers
    // is also the stacking order, with later slots on top.
    for (const TunerLayer slot : tunerLayers) {
        const qsizetype boxes = m_face->layer(slot).boxes.size();
        for (int box = 0; box < boxes; ++box) {
            auto *layer = new TunerLayerItem(slot, box, this);
            layer->setObjectName(QStringLiteral("tunerLayer"));
            m_layers.push_back(layer);
        }
    }
}

void TunerView::updatePolish()
{
    showFrame();
}

void TunerView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move changes nothing here, because the layout is in the view's own coordinates.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // A host whose size follows the band (the main window's region) resizes the view while a frame is laid out:
    // that frame is laid out again for the new size, at the same instant.
    if (m_showingFrame)
        m_resizedWhileShowing = true;
    else
        polish();
}

void TunerView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    switch (change) {
    case ItemSceneChange:
        // The window is null when the item leaves its scene.
        m_exposure->watch(value.window);
        break;
    case ItemDevicePixelRatioHasChanged:
        // Snapped positions, layer textures and mascot pictures all depend on the ratio.
        polish();
        break;
    case ItemVisibleHasChanged:
        inputsChanged();
        break;
    default:
        break;
    }
}

void TunerView::updateClock()
{
    // A hidden or unexposed view does not tick, whatever its state. Since the animations are
    // computed from the time, they resume at the right point when it is shown again.
    const bool shown = m_exposure->exposed() && isVisible();
    const bool needed = tunerMotion::needsAnimation(m_reduceMotion, m_state, m_rouletteScanning, m_theme)
        || m_glide.running || m_spring.running;
    const bool run = shown && needed;
    // Leaves a running clock alone: restarting it with each input would delay its next tick and
    // begin the tick count again.
    if (run == m_clock.isActive())
        return;
    if (run) {
        m_ticks = 0;
        m_clock.start(tunerMotion::tickMilliseconds(0));
    } else {
        m_clock.stop();
    }
    Q_EMIT clockRunningChanged();
}

void TunerView::showFrame()
{
    const double t = tunerClock::now();
    const double glide = glideValue(t);
    // Clearing the flag does not move the needle: glideTo() has already made the target the
    // resting frequency.
    if (m_glide.running && t - m_glide.start >= tunerMotion::glideSeconds)
        m_glide.running = false;

    // Stays 1 when no spring runs, which leaves everything on its target. The spring may exceed 1:
    // at 1.02 a padding growing from 0 to 56 is briefly 57.12.
    double spring = 1;
    if (m_spring.running) {
        const double progress = (t - m_spring.start) / tunerMotion::springSeconds;
        spring = tunerMotion::themeSpring(std::clamp(progress, 0.0, 1.0));
        if (progress >= 1)
            m_spring.running = false;
    }
    m_padding = m_paddingFrom + (m_paddingTo - m_paddingFrom) * spring;
    for (MascotSet &set : m_mascots)
        set.shown = set.from + (set.to - set.from) * spring;
    // Departing mascots are kept until the spring has ended so that they can finish sliding out.
    // Their items are deleted before the entries are erased.
    if (!m_spring.running) {
        const auto gone = std::remove_if(m_mascots.begin(), m_mascots.end(), [](const MascotSet &set) {
            if (set.to > 0)
                return false;
            delete set.top;
            delete set.side;
            return true;
        });
        m_mascots.erase(gone, m_mascots.end());
    }

    const double ratio = m_exposure->window() ? m_exposure->window()->effectiveDevicePixelRatio() : 1.0;
    // While this is set, geometryChange() records a resize instead of scheduling a polish; the
    // loop below then deals with it. Its limit of three passes keeps a host that resizes every
    // time from holding the frame forever.
    m_showingFrame = true;
    layOut(ratio);
    // The size follows the padding at most: one more pass settles it.
    for (int pass = 0; m_resizedWhileShowing && pass < 3; ++pass) {
        m_resizedWhileShowing = false;
        layOut(ratio);
    }
    m_resizedWhileShowing = false;
    m_showingFrame = false;

    const double previousFrequency = m_frame.freq;
    m_frame.state = m_state;
    m_frame.pulse = tunerMotion::pulse(m_state, t);
    // The sweep hides a glide but does not stop it, so when scanning ends the needle is wherever
    // the glide has got to.
    m_frame.freq = m_rouletteScanning ? tunerMotion::sweepFrequency(t) : glide;
    m_frame.moving = m_state.kind == RadioPlaybackState::Kind::playing && !m_reduceMotion;
    m_frame.now = t;
    m_frame.console = m_console;

    // Needs the canvas that layOut() has just settled; an earlier placement would put the layers
    // where the previous frame had them.
    const TunerLayerItem::Placement placement {m_canvas.topLeft(), m_canvas.width() / faceAnatomy::designWidth, ratio};
    // An empty canvas would give a scale of 0, so the layers keep what they last showed.
    if (!m_canvas.isEmpty()) {
        for (TunerLayerItem *layer : m_layers)
            layer->show(m_face, m_frame, placement);
    }
    placeMascots(m_frame.moving, t, ratio);
    if (m_frame.freq != previousFrequency)
        Q_EMIT frameShown();
    // The glide and spring flags may have been cleared above, and this is what stops the clock
    // then.
    updateClock();
}

void TunerView::layOut(double devicePixelRatio)
{
    const double aspect = faceAnatomy::designWidth / faceAnatomy::designHeight;
    const QRectF available(0, m_padding, width(), std::max(0.0, height() - m_padding));
    // Takes the largest canvas of the face's aspect that fits below the padding. If the aspect
    // were 2, a view of 400 by 356 with padding 56 would leave 400 by 300, so the canvas would be
    // 400 by 200 with its top at 106.
    const double canvasWidth = std::min(available.width(), available.height() * aspect);
    const double canvasHeight = canvasWidth / aspect;
    // Centred, on whole device pixels: a canvas that only moves (the band growing with the theme) then moves its
    // layers without repainting them.
    const auto snapped = [devicePixelRatio](double at) { return std::round(at * devicePixelRatio) / devicePixelRatio; };
    const QRectF canvas(snapped(available.x() + (available.width() - canvasWidth) / 2),
        snapped(available.y() + (available.height() - canvasHeight) / 2), canvasWidth, canvasHeight);
    const double s = canvasWidth / faceAnatomy::designWidth;
    const TunerFace::Shape shape = m_face->caseShape();
    const QRectF caseRect(canvas.topLeft() + shape.rect.topLeft() * s, shape.rect.size() * s);
    // The padding counts on its own: the host's height follows it, also while the snapped canvas stays put.
    if (canvas == m_canvas && caseRect == m_caseRect && shape.radius * s == m_caseRadius
        && m_padding == m_laidOutPadding)
        return;
    m_laidOutPadding = m_padding;
    m_canvas = canvas;
    m_caseRect = caseRect;
    m_caseRadius = shape.radius * s;
    // Comes after all fields are stored, because a listener may read them or resize the view at
    // once, which leads back into geometryChange().
    Q_EMIT layoutChanged();
}

void TunerView::placeMascots(bool moving, double t, double devicePixelRatio)
{
    for (MascotSet &set : m_mascots) {
        const std::optional<tunerMotion::ThemeMascots> poses = tunerMotion::mascots(set.theme, moving, t);
        if (!poses)
            continue;
        // Made on first use. The z of 1 keeps mascots above the layers, which rebuildLayers()
        // creates anew and would otherwise stack over older items.
        if (!set.top) {
            set.top = new TunerMascotItem(this);
            set.top->setObjectName(QStringLiteral("topMascot"));
            set.top->setZ(1);
            set.side = new TunerMascotItem(this);
            set.side->setObjectName(QStringLiteral("sideMascot"));
            set.side->setZ(1);
        }
        // Has to precede pictureSize(), which depends on the picture and the ratio. Calling it in
        // each frame is cheap, as it returns at once when nothing has changed.
        set.top->setPicture(poses->top.picture, poses->top.height, poses->shadowOpacity, devicePixelRatio);
        set.side->setPicture(poses->side.picture, poses->side.height, poses->shadowOpacity, devicePixelRatio);
        // During the overshoot this is slightly negative and carries the mascot past its place;
        // the opacity is clamped because it must stay within 0 to 1.
        const double away = 1 - set.shown;
        const double opacity = std::clamp(set.shown, 0.0, 1.0);

        // The top one rises from below by its own height; the side one slides in from the right by its width.
        const QSizeF topSize = set.top->pictureSize();
        // With an 84-point picture a quarter shown, away is 0.75 and the mascot stands 63 points
        // below its place.
        const QPointF topAt = m_canvas.topLeft() + poses->top.offset + QPointF(0, away * topSize.height());
        set.top->place({topAt, topSize}, poses->top.offset, poses->top.rotation, opacity);

        const QSizeF sideSize = set.side->pictureSize();
        // The offset applies to the picture's right edge, so subtracting the width gives the left.
        // Fully shown with an offset of 12, it reaches 12 points beyond the canvas.
        const QPointF sideAt(m_canvas.right() + poses->side.offset.x() + away * sideSize.width() - sideSize.width(),
            m_canvas.center().y() + poses->side.offset.y() - sideSize.height() / 2);
        set.side->place({sideAt, sideSize}, poses->side.offset, poses->side.rotation, opacity);
    }
}

void TunerView::updateAccessibility()
{
    // The object is looked up again until one is found, then reused.
    if (!m_accessible)
        m_accessible = accessibleAttached(this);
    if (!m_accessible)
        return;
    m_accessible->setProperty("role", QVariant::fromValue(QAccessible::Graphic));
    m_accessible->setProperty("name", QStringLiteral("Quillbrassa tuner"));
    m_accessible->setProperty("description", m_hasStation ? m_station.name : QStringLiteral("Klar"));
}
