/*
 * Connects an EQ popover to one studio controller through a list of band gains, a list of presets
 * and a drive text. EQPopoverModel owns both lists and hands them the controller, and the preset
 * list the language. Each list keeps the last values it saw and compares new ones with them, so
 * only rows that differ are announced. Edits go from EQPopoverModel to the controller, and the
 * rows change when the controller's signals come back.
 */
#include "EQPopoverModel.h"

#include "base/TextUtil.h"

#include <algorithm>
#include <cmath>

EQBandListModel::EQBandListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void EQBandListModel::setStudio(AudioStudioController *studio)
{
    // Disconnecting before connecting leaves a single connection even when the same controller is
    // set again, so updateGains does not run twice for one change.
    if (m_studio)
        m_studio->disconnect(this);
    m_studio = studio;
    if (studio)
        connect(studio, &AudioStudioController::bandGainsChanged, this, &EQBandListModel::updateGains);
    // Takes over the gains at once instead of waiting for a change; with a null controller the
    // bands fall back to 0.
    updateGains();
}

QString EQBandListModel::valueText(float gain)
{
    return text::cFormat("%+.0f", double(gain));
}

bool EQBandListModel::valueAccented(float gain)
{
    // −0 compares equal to 0, so it is not accented even though its text has a minus sign. A gain
    // of −0.5 has the same text and is accented.
    return gain != 0;
}

QString EQBandListModel::frequencyLabel(int band)
{
    static const std::array<const char *, bandCount> labels {"60", "150", "400", "1k", "2.4k", "6k", "15k"};
    // A band outside 0 to 6 gives a null string instead of reading outside the array.
    return band >= 0 && band < bandCount ? QString::fromLatin1(labels[band]) : QString();
}

int EQBandListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : bandCount;
}

QVariant EQBandListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const float gain = m_gains.value(index.row());
    switch (role) {
    case GainRole:
        return double(gain);
    case ValueTextRole:
    case Qt::DisplayRole:
        return valueText(gain);
    case ValueAccentedRole:
        return valueAccented(gain);
    case FrequencyLabelRole:
        return frequencyLabel(index.row());
    }
    return {};
}

QHash<int, QByteArray> EQBandListModel::roleNames() const
{
    return {{GainRole, "gain"}, {ValueTextRole, "valueText"}, {ValueAccentedRole, "valueAccented"},
        {FrequencyLabelRole, "frequencyLabel"}};
}

void EQBandListModel::updateGains()
{
    QList<float> gains = m_studio ? m_studio->bandGains() : QList<float>();
    gains.resize(bandCount, 0.0f); // a fixed seven columns, whatever the list holds
    for (int band = 0; band < bandCount; ++band) {
        // Compared bit for bit: −0 and 0 read differently.
        if (std::signbit(gains[band]) == std::signbit(m_gains[band]) && gains[band] == m_gains[band])
            continue;
        // The stored gain is replaced before the signal, since views may call data while handling
        // it.
        m_gains[band] = gains[band];
        Q_EMIT dataChanged(index(band), index(band), {GainRole, ValueTextRole, ValueAccentedRole});
    }
}

EQPresetListModel::EQPresetListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

const QList<EQPreset> &EQPresetListModel::selectablePresets()
{
    // The order here is the row order: data, rowCount and updateSelection all go by this list.
    static const QList<EQPreset> presets {EQPreset::flat, EQPreset::bassBoost, EQPreset::lateNight, EQPreset::vintageAM,
        EQPreset::tubeWarmth, EQPreset::punkMarshall};
    return presets;
}

void EQPresetListModel::setStudio(AudioStudioController *studio)
{
    if (m_studio)
        m_studio->disconnect(this);
    m_studio = studio;
    if (studio)
        connect(studio, &AudioStudioController::activePresetChanged, this, &EQPresetListModel::updateSelection);
    updateSelection();
}

void EQPresetListModel::setLanguage(AppLanguage language)
{
    m_language = language;
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {LabelRole});
}

int EQPresetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(selectablePresets().size());
}

QVariant EQPresetListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EQPreset preset = selectablePresets().at(index.row());
    switch (role) {
    case PresetRole:
        // This is the enum value, not the row number.
        return int(preset);
    case LabelRole:
    case Qt::DisplayRole:
        return eqPreset::label(preset, m_language);
    case SelectedRole:
        return preset == m_active;
    }
    return {};
}

QHash<int, QByteArray> EQPresetListModel::roleNames() const
{
    return {{PresetRole, "preset"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

void EQPresetListModel::updateSelection()
{
    // Without a controller flat counts as active, so its row shows as selected.
    const EQPreset active = m_studio ? m_studio->activePreset() : EQPreset::flat;
    if (active == m_active)
        return;
    const EQPreset before = m_active;
    m_active = active;
    // While custom is active no row is selected.
    for (const EQPreset changed : {before, active}) {
        // Both the row that loses the selection and the one that gains it are announced. Going
        // from flat to custom, flat is row 0 and custom gives −1, so one signal is sent.
        const int row = int(selectablePresets().indexOf(changed));
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

EQPopoverModel::EQPopoverModel(QObject *parent)
    : QObject(parent)
{
}

void EQPopoverModel::setStudio(AudioStudioController *studio)
{
    if (m_studio == studio)
        return;
    // This removes only the connections received by this object. The two lists are receivers of
    // their own and change over in their setStudio below.
    if (m_studio)
        m_studio->disconnect(this);
    m_studio = studio;
    if (studio)
        connect(studio, &AudioStudioController::driveMixChanged, this, &EQPopoverModel::driveTextChanged);
    // The lists change over before studioChanged, so its handlers find bands and presets already
    // on the new controller.
    m_bands.setStudio(studio);
    m_presets.setStudio(studio);
    Q_EMIT studioChanged();
    Q_EMIT driveTextChanged();
}

void EQPopoverModel::setEnglish(bool english)
{
    const AppLanguage language = english ? AppLanguage::en : AppLanguage::no;
    if (m_language == language)
        return;
    m_language = language;
    // The band labels and the drive text contain no words to translate, so only the presets need
    // the language.
    m_presets.setLanguage(language);
    Q_EMIT englishChanged();
}

QString EQPopoverModel::driveText() const
{
    return driveText(m_studio ? m_studio->driveMix() : 0.0f);
}

float EQPopoverModel::gainAt(double y, double height)
{
    // `height` must be above 0, as it is the divisor. With a height of 120, y = 30 gives 0.75 * 24
    // - 12 = +6, and y = 61 gives about −0.2, which rounds to 0.
    const double inside = std::clamp(y, 0.0, height);
    // std::round takes halves away from zero (JavaScript's Math.round would make −1.5 into −1); adding +0 turns
    // a rounded −0 into +0.
    return float(std::round((1 - inside / height) * 24 - 12)) + 0.0f;
}

QString EQPopoverModel::driveText(float drive)
{
    // The drive is already in percent and is not multiplied by 100.
    return text::wholePercent(double(drive));
}

void EQPopoverModel::pressBand(int band, double y, double height)
{
    if (!m_studio)
        return;
    // The test below uses gain + 1 as the default for a band outside the list. It differs from
    // gain, so such a press is not mistaken for an unchanged one and still reaches setBand.
    const float gain = gainAt(y, height);
    // A drag reports every pointer move; within one decibel step a custom curve stays as it is, and setting it
    // again would rebuild the sound path and write the setting for nothing.
    if (m_studio->activePreset() == EQPreset::custom && m_studio->bandGains().value(band, gain + 1) == gain)
        return;
    m_studio->setBand(band, gain);
}

void EQPopoverModel::setDrive(double drive)
{
    if (m_studio)
        m_studio->setDriveMix(float(drive));
}

void EQPopoverModel::applyPreset(int preset)
{
    // The number counts through allCases<EQPreset>(), not through the rows of EQPresetListModel;
    // numbers outside it are ignored.
    if (m_studio && preset >= 0 && preset < int(allCases<EQPreset>().size()))
        m_studio->applyPreset(allCases<EQPreset>().at(preset));
}
