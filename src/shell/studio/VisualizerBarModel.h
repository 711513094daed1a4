#pragma once

#include "audio/AudioStudioController.h"
#include "base/AppLanguage.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The visualizer bar's mode buttons, one row per mode in case order, and the notice over its drawing area. It
// passes on a change only when what it shows changes, so analysis results cause the bar no work here.
class VisualizerBarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AudioStudioController *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    // Empty while there is no notice.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    enum Role { ModeRole = Qt::UserRole + 1, LabelRole, SelectedRole };

    explicit VisualizerBarModel(QObject *parent = nullptr);

    AudioStudioController *studio() const { return m_studio; }
    void setStudio(AudioStudioController *studio);
    bool english() const { return m_language == AppLanguage::en; }
    void setEnglish(bool english);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    QString notice() const { return m_notice; }

    // Playing with no analysis arriving (the system stream player, or the decoder before its first result).
    static QString notice(bool isPlaying, bool realFFTActive, AppLanguage language);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `mode` in case order: spectrum, VU meters, oscilloscope.
    Q_INVOKABLE void select(int mode);

Q_SIGNALS:
    void studioChanged();
    void englishChanged();
    void isPlayingChanged();
    void noticeChanged();

private:
    void updateSelection();
    void updateNotice();

    QPointer<AudioStudioController> m_studio;
    AppLanguage m_language = appLanguage::fallback;
    bool m_isPlaying = false;
    VisualizerMode m_selected = VisualizerMode::spectrum;
    QString m_notice;
};
