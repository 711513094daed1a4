#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// A concierge request taken apart: where, which genres and decade, and the listener's wishes. Built whole by the
// parser and never changed afterwards.
struct ConciergeIntent
{
    Q_GADGET
    Q_PROPERTY(QString originalPrompt MEMBER originalPrompt)
    Q_PROPERTY(QString countryCode READ countryCodeText)
    Q_PROPERTY(QString countryLabel READ countryLabelText)
    Q_PROPERTY(QStringList genres MEMBER genres)
    Q_PROPERTY(QString decade READ decadeText)
    Q_PROPERTY(bool avoidTalk MEMBER avoidTalk)
    Q_PROPERTY(bool preferHiFi MEMBER preferHiFi)
    Q_PROPERTY(QStringList moodTags MEMBER moodTags)
    Q_PROPERTY(QString freeQuery MEMBER freeQuery)
    Q_PROPERTY(QStringList summaryPills READ summaryPills)

public:
    QString originalPrompt;
    std::optional<QString> countryCode; // present exactly when countryLabel is
    std::optional<QString> countryLabel;
    QStringList genres;
    std::optional<QString> decade;
    bool avoidTalk = false;
    bool preferHiFi = false;
    QStringList moodTags;
    QString freeQuery; // empty once a genre, country or decade was recognised

    bool operator==(const ConciergeIntent &) const = default;

    QString countryCodeText() const { return countryCode.value_or(QString()); }
    QString countryLabelText() const { return countryLabel.value_or(QString()); }
    QString decadeText() const { return decade.value_or(QString()); }

    // The chips that show what was understood: country, genres in title case, decade, the talk and hi-fi wishes;
    // the free query alone when nothing else was recognised. Mood tags never show.
    QStringList summaryPills() const;
};

Q_DECLARE_METATYPE(ConciergeIntent)
