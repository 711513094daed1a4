#pragma once

#include "audio/AmbienceMixer.h"
#include "base/AppLanguage.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The ambience popover: one row per channel in case order (its name, symbol, level, percentage and whether its
// symbol is lit), the mute button's text and the preset buttons, and the calls its controls make on the mixer.
class AmbiencePopoverModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AmbienceMixer *mixer READ mixer WRITE setMixer NOTIFY mixerChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(QString muteText READ muteText NOTIFY muteChanged)
    Q_PROPERTY(bool muteAccented READ muteAccented NOTIFY muteChanged)
    // One {title, key} per preset button, in order.
    Q_PROPERTY(QVariantList presetButtons READ presetButtons NOTIFY englishChanged)

public:
    enum Role { ChannelRole = Qt::UserRole + 1, LabelRole, SymbolRole, LevelRole, PercentTextRole, LitRole };

    explicit AmbiencePopoverModel(QObject *parent = nullptr);

    AmbienceMixer *mixer() const { return m_mixer; }
    void setMixer(AmbienceMixer *mixer);
    bool english() const { return m_language == AppLanguage::en; }
    void setEnglish(bool english);
    QString muteText() const;
    bool muteAccented() const;
    QVariantList presetButtons() const;

    // The level in whole percent, truncated toward zero: 0.55 reads 55%, 0.29 (just below 29 hundredths) 28%.
    static QString percentText(double level);
    // A channel's symbol is lit above the mixer's activity threshold (0.01 itself is dim).
    static bool lit(double level);
    static QString symbol(AmbienceChannel channel);
    // "Demp" / "Mute" while sounding, "På" / "Unmute" while muted (then in the accent colour).
    static QString muteText(bool muted, AppLanguage language);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setLevel(int row, double level);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void applyPreset(const QString &key);

Q_SIGNALS:
    void mixerChanged();
    void englishChanged();
    void muteChanged();

private:
    void levelChanged(AmbienceChannel channel);

    QPointer<AmbienceMixer> m_mixer;
    AppLanguage m_language = appLanguage::fallback;
};
