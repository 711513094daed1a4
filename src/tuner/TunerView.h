#pragma once

#include "engine/RadioPlaybackState.h"
#include "engine/RadioStation.h"
#include "services/PodcastEpisode.h"
#include "shell/controls/WindowExposure.h"
#include "shell/theme/BrassaTheme.h"
#include "tuner/TunerConsole.h"
#include "tuner/TunerFace.h"
#include "tuner/TunerFrame.h"

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QTimer>
#include <memory>
#include <vector>

class QQuickWindow;
class TunerLayerItem;
class TunerMascotItem;

// The drawn radio tuner at the top of the main window. It is given plain values (theme, what plays, the playback
// state, the roulette flag, reduce motion) and changes nothing outside itself: it draws the theme's face fitted
// into its area below the theme's top padding, glides the needle to the dial frequency, and places the theme's
// mascots over the face. Its clock runs only while something moves and the window is shown.
//
// Optional inputs come as a has-flag and a value; the value counts only while its flag is set.
class TunerView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(bool hasStation READ hasStation WRITE setHasStation NOTIFY stationChanged)
    Q_PROPERTY(RadioStation station READ station WRITE setStation NOTIFY stationChanged)
    Q_PROPERTY(bool hasPodcastEpisode READ hasPodcastEpisode WRITE setHasPodcastEpisode NOTIFY podcastEpisodeChanged)
    Q_PROPERTY(PodcastEpisode podcastEpisode READ podcastEpisode WRITE setPodcastEpisode NOTIFY podcastEpisodeChanged)
    Q_PROPERTY(bool hasLiveArtist READ hasLiveArtist WRITE setHasLiveArtist NOTIFY liveArtistChanged)
    Q_PROPERTY(QString liveArtist READ liveArtist WRITE setLiveArtist NOTIFY liveArtistChanged)
    Q_PROPERTY(bool hasLiveSongTitle READ hasLiveSongTitle WRITE setHasLiveSongTitle NOTIFY liveSongTitleChanged)
    Q_PROPERTY(QString liveSongTitle READ liveSongTitle WRITE setLiveSongTitle NOTIFY liveSongTitleChanged)
    // Named as the store names it; it stands in for Item's `state` text, which the tuner does not use.
    Q_PROPERTY(RadioPlaybackState state READ playbackState WRITE setPlaybackState NOTIFY playbackStateChanged)
    Q_PROPERTY(bool rouletteScanning READ rouletteScanning WRITE setRouletteScanning NOTIFY rouletteScanningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // The frequency the needle rests on. Setting it places the needle there at once (the initial value); later
    // dial changes glide to it.
    Q_PROPERTY(
        double animatedFrequency READ animatedFrequency WRITE setAnimatedFrequency NOTIFY animatedFrequencyChanged)
    Q_PROPERTY(double dialFrequency READ dialFrequency NOTIFY dialFrequencyChanged)
    // What the needle shows in the last frame: the glide or the roulette sweep.
    Q_PROPERTY(double needleFrequency READ needleFrequency NOTIFY frameShown)
    Q_PROPERTY(bool clockRunning READ clockRunning NOTIFY clockRunningChanged)
    // The band above the face, animated with the theme.
    Q_PROPERTY(double topPadding READ topPadding NOTIFY layoutChanged)
    Q_PROPERTY(QRectF canvasRect READ canvasRect NOTIFY layoutChanged)
    // The face's case in item coordinates, for the shadow under it.
    Q_PROPERTY(QRectF caseRect READ caseRect NOTIFY layoutChanged)
    Q_PROPERTY(double caseRadius READ caseRadius NOTIFY layoutChanged)

public:
    explicit TunerView(QQuickItem *parent = nullptr);
    ~TunerView() override;

    QString theme() const { return m_themeName; }
    void setTheme(const QString &theme);
    bool hasStation() const { return m_hasStation; }
    void setHasStation(bool has);
    RadioStation station() const { return m_station; }
    void setStation(const RadioStation &station);
    bool hasPodcastEpisode() const { return m_hasEpisode; }
    void setHasPodcastEpisode(bool has);
    PodcastEpisode podcastEpisode() const { return m_episode; }
    void setPodcastEpisode(const PodcastEpisode &episode);
    bool hasLiveArtist() const { return m_hasLiveArtist; }
    void setHasLiveArtist(bool has);
    QString liveArtist() const { return m_liveArtist; }
    void setLiveArtist(const QString &artist);
    bool hasLiveSongTitle() const { return m_hasLiveSongTitle; }
    void setHasLiveSongTitle(bool has);
    QString liveSongTitle() const { return m_liveSongTitle; }
    void setLiveSongTitle(const QString &title);
    RadioPlaybackState playbackState() const { return m_state; }
    void setPlaybackState(const RadioPlaybackState &state);
    bool rouletteScanning() const { return m_rouletteScanning; }
    void setRouletteScanning(bool scanning);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    double animatedFrequency() const { return m_restingFrequency; }
    void setAnimatedFrequency(double frequency);

    double dialFrequency() const { return m_dialFrequency; }
    double needleFrequency() const { return m_frame.freq; }
    bool clockRunning() const { return m_clock.isActive(); }
    double topPadding() const { return m_padding; }
    QRectF canvasRect() const { return m_canvas; }
    QRectF caseRect() const { return m_caseRect; }
    double caseRadius() const { return m_caseRadius; }

    // The last frame shown, as the faces read it.
    const TunerFrame &frame() const { return m_frame; }
    std::shared_ptr<const TunerFace> face() const { return m_face; }

Q_SIGNALS:
    void themeChanged();
    void stationChanged();
    void podcastEpisodeChanged();
    void liveArtistChanged();
    void liveSongTitleChanged();
    void playbackStateChanged();
    void rouletteScanningChanged();
    void reduceMotionChanged();
    void animatedFrequencyChanged();
    void dialFrequencyChanged();
    void clockRunningChanged();
    void layoutChanged();
    void frameShown();
    // A tick of the animation clock is laid out; the window draws it next.
    void clockTicked();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Glide
    {
        bool running = false;
        double from = 0;
        double to = 0;
        double start = 0;
    };
    struct Spring
    {
        bool running = false;
        double start = 0;
    };
    // One theme's two mascots, arriving (towards 1) or leaving (towards 0) with the theme spring.
    struct MascotSet
    {
        BrassaTheme theme;
        double from = 0;
        double to = 1;
        double shown = 0;
        TunerMascotItem *top = nullptr;
        TunerMascotItem *side = nullptr;
    };

    // Anything the face shows has changed: draw it in the next frame.
    void inputsChanged();
    // A console input changed (and its property's signal `changed` is due).
    void consoleInputsChanged(void (TunerView::*changed)() = nullptr);
    void stationInputChanged();
    void dialMaybeChanged();
    void glideTo(double frequency);
    double glideValue(double t) const;
    void startThemeChange(BrassaTheme theme);
    void rebuildLayers();
    void updateClock();
    // Works out the frame for the clock's time and hands it to the layers and mascots.
    void showFrame();
    void layOut(double devicePixelRatio);
    void placeMascots(bool moving, double t, double devicePixelRatio);
    void updateAccessibility();

    QString m_themeName;
    BrassaTheme m_theme = BrassaTheme::walnut;
    bool m_hasStation = false;
    RadioStation m_station;
    bool m_hasEpisode = false;
    PodcastEpisode m_episode;
    bool m_hasLiveArtist = false;
    QString m_liveArtist;
    bool m_hasLiveSongTitle = false;
    QString m_liveSongTitle;
    RadioPlaybackState m_state;
    bool m_rouletteScanning = false;
    bool m_reduceMotion = false;

    double m_dialFrequency = RadioStation::noStationFrequency;
    double m_restingFrequency = RadioStation::noStationFrequency;
    bool m_restingFrequencySet = false;
    Glide m_glide;
    Spring m_spring;
    double m_paddingFrom = 0;
    double m_paddingTo = 0;
    double m_padding = 0;
    double m_laidOutPadding = -1;

    std::shared_ptr<const TunerFace> m_face;
    std::vector<TunerLayerItem *> m_layers;
    std::vector<MascotSet> m_mascots;
    ConsoleContent m_console;
    TunerFrame m_frame;

    QRectF m_canvas;
    QRectF m_caseRect;
    double m_caseRadius = 0;

    bool m_showingFrame = false;
    bool m_resizedWhileShowing = false;

    QTimer m_clock;
    int m_ticks = 0;
    WindowExposure *m_exposure;
    QObject *m_accessible = nullptr;
};
