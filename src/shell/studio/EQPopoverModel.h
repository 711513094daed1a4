#pragma once

#include "audio/AudioStudioController.h"
#include "base/AppLanguage.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The seven band columns of the EQ popover: each band's gain, its value text and colour, and its frequency label.
// A change of the gains reaches only the rows whose gain changed.
class EQBandListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { GainRole = Qt::UserRole + 1, ValueTextRole, ValueAccentedRole, FrequencyLabelRole };
    static constexpr int bandCount = 7;

    explicit EQBandListModel(QObject *parent = nullptr);
    void setStudio(AudioStudioController *studio);

    // "%+.0f" of the gain as the C library writes it: 4.5 reads +4, 1.5 reads +2, −0.5 reads −0.
    static QString valueText(float gain);
    // The value text is drawn in the accent colour unless the gain is 0 (then subduedInk).
    static bool valueAccented(float gain);
    // "60", "150", "400", "1k", "2.4k", "6k", "15k".
    static QString frequencyLabel(int band);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void updateGains();

    QPointer<AudioStudioController> m_studio;
    QList<float> m_gains = QList<float>(bandCount, 0.0f);
};

// The preset buttons of the EQ popover, flat to punkMarshall (custom is reached by moving a band): each one's
// case, label and whether it is the active preset.
class EQPresetListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { PresetRole = Qt::UserRole + 1, LabelRole, SelectedRole };

    explicit EQPresetListModel(QObject *parent = nullptr);
    void setStudio(AudioStudioController *studio);
    void setLanguage(AppLanguage language);

    static const QList<EQPreset> &selectablePresets();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void updateSelection();

    QPointer<AudioStudioController> m_studio;
    AppLanguage m_language = appLanguage::fallback;
    EQPreset m_active = EQPreset::flat;
};

// What the EQ popover shows of the studio controller and what its controls set there.
class EQPopoverModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AudioStudioController *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(EQBandListModel *bands READ bands CONSTANT)
    Q_PROPERTY(EQPresetListModel *presets READ presets CONSTANT)
    Q_PROPERTY(QString driveText READ driveText NOTIFY driveTextChanged)

public:
    explicit EQPopoverModel(QObject *parent = nullptr);

    AudioStudioController *studio() const { return m_studio; }
    void setStudio(AudioStudioController *studio);
    bool english() const { return m_language == AppLanguage::en; }
    void setEnglish(bool english);
    EQBandListModel *bands() { return &m_bands; }
    EQPresetListModel *presets() { return &m_presets; }
    QString driveText() const;

    // The gain a press at `y` sets on a band slider `height` high: the top is +12 dB, the middle 0, the bottom
    // −12, in whole decibels with halves rounded away from zero; a press outside counts at the nearer end. Never
    // −0, so a press just below the middle reads +0.
    static float gainAt(double y, double height);
    // The drive in whole percent, truncated toward zero: 17.9 reads 17%.
    static QString driveText(float drive);

    // A press or drag on band `band`'s slider at `y`.
    Q_INVOKABLE void pressBand(int band, double y, double height);
    Q_INVOKABLE void setDrive(double drive);
    // `preset` in case order.
    Q_INVOKABLE void applyPreset(int preset);

Q_SIGNALS:
    void studioChanged();
    void englishChanged();
    void driveTextChanged();

private:
    QPointer<AudioStudioController> m_studio;
    AppLanguage m_language = appLanguage::fallback;
    EQBandListModel m_bands;
    EQPresetListModel m_presets;
};
