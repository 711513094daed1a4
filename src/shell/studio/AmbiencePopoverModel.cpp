/*
 * Presents an ambience mixer as list rows and passes the popover's edits on to it. Rows follow the
 * order of allCases<AmbienceChannel>(), so a row number means the same channel in data, setLevel
 * and levelChanged. No level is stored here: a mixer signal becomes a dataChanged for its row, and
 * data then reads the mixer again. Without a mixer the levels read 0 and edits do nothing.
 */
#include "AmbiencePopoverModel.h"

#include "base/TextUtil.h"

AmbiencePopoverModel::AmbiencePopoverModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void AmbiencePopoverModel::setMixer(AmbienceMixer *mixer)
{
    if (m_mixer == mixer)
        return;
    // Drops the old mixer's connections, or its later changes would still be announced as changes
    // of the new one. If the old mixer has been destroyed, the QPointer is null and Qt has already
    // removed them.
    if (m_mixer)
        m_mixer->disconnect(this);
    m_mixer = mixer;
    if (mixer) {
        // Pairs each level signal with its channel, so that a change announces one row and not the
        // whole list.
        const std::pair<void (AmbienceMixer::*)(), AmbienceChannel> levels[] = {
            {&AmbienceMixer::rainChanged, AmbienceChannel::rain},
            {&AmbienceMixer::vinylChanged, AmbienceChannel::vinyl},
            {&AmbienceMixer::fireplaceChanged, AmbienceChannel::fireplace},
            {&AmbienceMixer::cafeChanged, AmbienceChannel::cafe},
            {&AmbienceMixer::londonPubChanged, AmbienceChannel::londonPub},
        };
        // The init-capture copies the channel into the lambda. The copy is needed because the
        // array is gone by the time a signal arrives.
        for (const auto &[signal, channel] : levels)
            connect(mixer, signal, this, [this, channel = channel] { levelChanged(channel); });
        connect(mixer, &AmbienceMixer::isMutedChanged, this, &AmbiencePopoverModel::muteChanged);
    }
    Q_EMIT mixerChanged();
    // The number of rows does not depend on the mixer, so the rows are refreshed in place without
    // a model reset. Labels and symbols do not depend on it either and are left out of the roles.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {LevelRole, PercentTextRole, LitRole});
    Q_EMIT muteChanged();
}

void AmbiencePopoverModel::setEnglish(bool english)
{
    const AppLanguage language = english ? AppLanguage::en : AppLanguage::no;
    if (m_language == language)
        return;
    // Stored before the signals go out, because bindings may read the new texts while a signal is
    // being handled.
    m_language = language;
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {LabelRole});
    Q_EMIT englishChanged();
    // The mute text is worded by language but notifies on muteChanged, so englishChanged alone
    // would leave it in the old language.
    Q_EMIT muteChanged();
}

QString AmbiencePopoverModel::muteText() const
{
    return muteText(m_mixer && m_mixer->isMuted(), m_language);
}

bool AmbiencePopoverModel::muteAccented() const
{
    return m_mixer && m_mixer->isMuted();
}

QVariantList AmbiencePopoverModel::presetButtons() const
{
    struct Button
    {
        const char *norwegian;
        const char *english;
        const char *key;
    };
    static constexpr Button buttons[] = {
        {"Regn & Vinyl", "Rain & Vinyl", "rain_vinyl"},
        {"Peiskos", "Cozy Fire", "cozy_fire"},
        {"London Pub", "London Pub", "london_pub"},
        {"Av", "Off", "off"},
    };
    QVariantList list;
    for (const Button &button : buttons) {
        // Only the title follows the language; the key is the same in both.
        list.append(QVariantMap {
            {QStringLiteral("title"),
                appLanguage::pick(m_language, QString::fromUtf8(button.norwegian), QString::fromUtf8(button.english))},
            {QStringLiteral("key"), QString::fromLatin1(button.key)},
        });
    }
    return list;
}

QString AmbiencePopoverModel::percentText(double level)
{
    return text::wholePercent(level * 100);
}

bool AmbiencePopoverModel::lit(double level)
{
    return level > AmbienceMixer::activeThreshold;
}

QString AmbiencePopoverModel::symbol(AmbienceChannel channel)
{
    static constexpr std::array<RawValueRow<AmbienceChannel>, 5> rows {{
        {AmbienceChannel::rain, "cloud.rain.fill"},
        {AmbienceChannel::vinyl, "record.circle"},
        {AmbienceChannel::fireplace, "flame.fill"},
        {AmbienceChannel::cafe, "cup.and.saucer.fill"},
        {AmbienceChannel::londonPub, "building.2.fill"},
    }};
    return textOf(rows, channel);
}

QString AmbiencePopoverModel::muteText(bool muted, AppLanguage language)
{
    // The text names what a press will do, not the present state.
    return muted ? appLanguage::pick(language, QStringLiteral("På"), QStringLiteral("Unmute"))
                 : appLanguage::pick(language, QStringLiteral("Demp"), QStringLiteral("Mute"));
}

int AmbiencePopoverModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(allCases<AmbienceChannel>().size());
}

QVariant AmbiencePopoverModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, rows past the end and child indexes, so at() below stays within
    // the channel list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AmbienceChannel channel = allCases<AmbienceChannel>().at(index.row());
    const double level = m_mixer ? m_mixer->level(channel) : 0.0;
    switch (role) {
    case ChannelRole:
        return int(channel);
    case LabelRole:
    case Qt::DisplayRole:
        return ambienceChannel::label(channel, m_language);
    case SymbolRole:
        return symbol(channel);
    case LevelRole:
        return level;
    case PercentTextRole:
        return percentText(level);
    case LitRole:
        return lit(level);
    }
    return {};
}

QHash<int, QByteArray> AmbiencePopoverModel::roleNames() const
{
    return {{ChannelRole, "channel"}, {LabelRole, "label"}, {SymbolRole, "symbol"}, {LevelRole, "level"},
        {PercentTextRole, "percentText"}, {LitRole, "lit"}};
}

void AmbiencePopoverModel::setLevel(int row, double level)
{
    // The row comes from the caller unchecked, and at() needs one inside the list; others, such as
    // −1, are ignored.
    if (m_mixer && row >= 0 && row < rowCount())
        m_mixer->setLevel(level, allCases<AmbienceChannel>().at(row));
}

void AmbiencePopoverModel::toggleMute()
{
    if (m_mixer)
        m_mixer->setIsMuted(!m_mixer->isMuted());
}

void AmbiencePopoverModel::applyPreset(const QString &key)
{
    if (m_mixer)
        m_mixer->applyPreset(key);
}

void AmbiencePopoverModel::levelChanged(AmbienceChannel channel)
{
    // The row is looked up, not cast from the enum value, so it matches the order data uses
    // whatever values the enumerators have.
    const int row = int(allCases<AmbienceChannel>().indexOf(channel));
    Q_EMIT dataChanged(index(row), index(row), {LevelRole, PercentTextRole, LitRole});
}
