#pragma once

#include "browsers/StoreSignals.h"
#include "store/RadioStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Concierge tab shows around its result rows: the prompt being typed (the tab's own, so it starts empty
// with every visit), the ask button's state, the examples and the status line, over the store. The understood
// request's chips are StoreCompanion.conciergePills; the rows are a StationListModel with the Concierge source.
class ConciergeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool english READ english WRITE setEnglish NOTIFY englishChanged)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY promptChanged)
    // The clear button shows while the field holds any text, blanks included.
    Q_PROPERTY(bool clearShown READ clearShown NOTIFY promptChanged)
    Q_PROPERTY(bool askEnabled READ askEnabled NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY englishChanged)
    Q_PROPERTY(QString askLabel READ askLabel NOTIFY englishChanged)
    Q_PROPERTY(QString parsedLabel READ parsedLabel NOTIFY englishChanged)
    // The example chips in order, each {prompt, label}; Norwegian in both languages.
    Q_PROPERTY(QVariantList examples READ examples CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

public:
    // The line under the chips: the progress indicator and its text, the store's notice, the instruction, or none.
    enum class Status { NoStatus, Progress, Notice, Instruction };
    Q_ENUM(Status)

    explicit ConciergeViewModel(QObject *parent = nullptr);

    RadioStore *store() const { return m_store; }
    void setStore(RadioStore *store);
    bool english() const { return m_english; }
    void setEnglish(bool english);
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    bool clearShown() const { return !m_prompt.isEmpty(); }
    bool askEnabled() const { return m_state.askEnabled; }
    Status status() const { return m_state.status; }
    QString statusText() const { return m_state.statusText; }

    QString placeholder() const { return placeholder(m_english); }
    QString askLabel() const { return askLabel(m_english); }
    QString parsedLabel() const { return parsedLabel(m_english); }
    static QVariantList examples();

    // The texts and rules, from plain values.
    static QString placeholder(bool english);
    static QString askLabel(bool english);
    static QString parsedLabel(bool english);
    static const QStringList &examplePrompts();
    static QString exampleLabel(const QString &prompt);
    // The results count unfiltered: results the Hi-Fi filter hides leave the line empty.
    static Status status(bool searching, bool hasNotice, bool resultsEmpty);
    static QString statusText(Status status, const QString &notice, bool english);
    static bool askEnabled(bool searching, const QString &prompt);

    // The ask button and Return: the prompt as typed (the store ignores a blank one).
    Q_INVOKABLE void ask();
    // An example chip: the prompt becomes the example, which is asked at once.
    Q_INVOKABLE void askExample(int index);
    // The clear button; what the store shows stays.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void storeChanged();
    void englishChanged();
    void promptChanged();
    void changed();

private:
    struct State
    {
        bool askEnabled = false;
        Status status = Status::NoStatus;
        QString statusText;

        bool operator==(const State &) const = default;
    };

    void update();

    QPointer<RadioStore> m_store;
    StoreSignals m_following;
    bool m_english = false;
    QString m_prompt;
    State m_state;
};
