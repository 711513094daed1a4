/*
 * Presents the studio controller's state as a flat list of mode rows plus one notice string.
 * Controller signals and the setters lead to updateSelection or updateNotice, which recompute from
 * the current state and signal only when the result differs. A choice goes the other way: select
 * asks the controller to change mode, and the selected row moves when the controller's own signal
 * comes back.
 */
#include "VisualizerBarModel.h"

VisualizerBarModel::VisualizerBarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void VisualizerBarModel::setStudio(AudioStudioController *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio)
        m_studio->disconnect(this);
    m_studio = studio;
    if (studio) {
        connect(studio, &AudioStudioController::visualizerModeChanged, this, &VisualizerBarModel::updateSelection);
        connect(studio, &AudioStudioController::isRealFFTActiveChanged, this, &VisualizerBarModel::updateNotice);
    }
    Q_EMIT studioChanged();
    // Connecting delivers no current values, so both are pulled once here; without a controller
    // they fall back to the spectrum row and to no analysis.
    updateSelection();
    updateNotice();
}

void VisualizerBarModel::setEnglish(bool english)
{
    const AppLanguage language = english ? AppLanguage::en : AppLanguage::no;
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT englishChanged();
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {LabelRole});
    updateNotice();
}

void VisualizerBarModel::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
    updateNotice();
}

QString VisualizerBarModel::notice(bool isPlaying, bool realFFTActive, AppLanguage language)
{
    if (!isPlaying || realFFTActive)
        return {};
    return appLanguage::pick(language, QStringLiteral("Direktestrøm (EQ / FFT utilgjengelig på dette formatet)"),
        QStringLiteral("Direct stream (EQ / FFT unavailable on this format)"));
}

int VisualizerBarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(allCases<VisualizerMode>().size());
}

QVariant VisualizerBarModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, out-of-range and child indexes, since at() below needs a row within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const VisualizerMode mode = allCases<VisualizerMode>().at(index.row());
    switch (role) {
    case ModeRole:
        return int(mode);
    case LabelRole:
    case Qt::DisplayRole:
        return visualizerMode::label(mode, m_language);
    case SelectedRole:
        return mode == m_selected;
    }
    return {};
}

QHash<int, QByteArray> VisualizerBarModel::roleNames() const
{
    return {{ModeRole, "mode"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

void VisualizerBarModel::select(int mode)
{
    if (m_studio && mode >= 0 && mode < rowCount())
        m_studio->setVisualizerMode(allCases<VisualizerMode>().at(mode));
}

void VisualizerBarModel::updateSelection()
{
    const VisualizerMode selected = m_studio ? m_studio->visualizerMode() : VisualizerMode::spectrum;
    if (selected == m_selected)
        return;
    // The new mode is stored before the signals, because views read data() again while handling
    // them. From spectrum to oscilloscope, rows 0 and 2 are refreshed and row 1 is left alone.
    const int before = int(allCases<VisualizerMode>().indexOf(m_selected));
    const int after = int(allCases<VisualizerMode>().indexOf(selected));
    m_selected = selected;
    Q_EMIT dataChanged(index(before), index(before), {SelectedRole});
    Q_EMIT dataChanged(index(after), index(after), {SelectedRole});
}

void VisualizerBarModel::updateNotice()
{
    // The class name is needed because the local variable hides the function of the same name.
    const QString notice = VisualizerBarModel::notice(m_isPlaying, m_studio && m_studio->isRealFFTActive(), m_language);
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}
