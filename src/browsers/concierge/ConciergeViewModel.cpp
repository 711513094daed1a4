/*
 * Derives what the concierge view shows from the store, the typed prompt and the language. The
 * setters and the followed store signals lead to `update`, which builds a whole new state from the
 * static rule functions and emits `changed` only when it differs from the last. The prompt lives
 * here and reaches the store only through `ask`; what the store makes of it comes back through the
 * followed signals.
 */
#include "browsers/concierge/ConciergeViewModel.h"

#include <QVariantMap>

ConciergeViewModel::ConciergeViewModel(QObject *parent)
    : QObject(parent)
{
    update();
}

void ConciergeViewModel::setStore(RadioStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_following.follow(store, this,
        {&RadioStore::conciergeSearchingChanged, &RadioStore::conciergeNoticeChanged,
            &RadioStore::conciergeResultsChanged},
        &ConciergeViewModel::update);
    Q_EMIT storeChanged();
    update();
}

void ConciergeViewModel::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    Q_EMIT englishChanged();
    // The labels are read afresh on `englishChanged`, but the status text is stored in the state
    // and has to be rebuilt.
    update();
}

void ConciergeViewModel::setPrompt(const QString &prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    Q_EMIT promptChanged();
    update();
}

void ConciergeViewModel::update()
{
    State state;
    // Also reached when the store is destroyed: the QPointer is already null by then, so the state
    // falls back to a disabled button and no status.
    if (m_store) {
        const bool searching = m_store->conciergeSearching();
        state.askEnabled = askEnabled(searching, m_prompt);
        state.status = status(searching, m_store->conciergeNotice().has_value(), m_store->conciergeResults().isEmpty());
        state.statusText = statusText(state.status, m_store->conciergeNotice().value_or(QString()), m_english);
    }
    // Typing a further letter usually changes nothing here; going from a blank prompt to “j”
    // enables the button and emits once.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

QString ConciergeViewModel::placeholder(bool english)
{
    return english ? QStringLiteral("Ask Concierge: “Find a Japanese jazz station without much talk” …")
                   : QStringLiteral("Spør Concierge: «Finn en japansk jazzkanal uten for mye prat» …");
}

QString ConciergeViewModel::askLabel(bool english)
{
    return english ? QStringLiteral("Find") : QStringLiteral("Finn");
}

QString ConciergeViewModel::parsedLabel(bool english)
{
    return english ? QStringLiteral("PARSED:") : QStringLiteral("FORSTÅTT:");
}

const QStringList &ConciergeViewModel::examplePrompts()
{
    // `askExample` takes a position in this list, so its order must match what `examples` hands
    // out.
    static const QStringList prompts {
        QStringLiteral("Finn en japansk jazzkanal uten for mye prat"),
        QStringLiteral("Finn en radiostasjon som spiller progressiv rock fra 70-tallet"),
        QStringLiteral("Rolig ambient eller lo-fi for fokus uten prat"),
        QStringLiteral("Fransk elektronika eller jazz med høy lydkvalitet"),
        QStringLiteral("Norsk indie eller rock"),
    };
    return prompts;
}

QString ConciergeViewModel::exampleLabel(const QString &prompt)
{
    return QStringLiteral("«") + prompt + QStringLiteral("»");
}

QVariantList ConciergeViewModel::examples()
{
    QVariantList list;
    for (const QString &prompt : examplePrompts())
        list.append(QVariantMap {{QStringLiteral("prompt"), prompt}, {QStringLiteral("label"), exampleLabel(prompt)}});
    return list;
}

ConciergeViewModel::Status ConciergeViewModel::status(bool searching, bool hasNotice, bool resultsEmpty)
{
    // The order sets the priority: a running search hides a notice still present, and a notice
    // shows whether or not there are results.
    if (searching)
        return Status::Progress;
    if (hasNotice)
        return Status::Notice;
    return resultsEmpty ? Status::Instruction : Status::NoStatus;
}

QString ConciergeViewModel::statusText(Status status, const QString &notice, bool english)
{
    switch (status) {
    case Status::NoStatus:
        break;
    case Status::Progress:
        return english ? QStringLiteral("AI Radio Concierge is finding the best matches …")
                       : QStringLiteral("AI Radio Concierge finner beste treff …");
    case Status::Notice:
        return notice;
    case Status::Instruction:
        return english ? QStringLiteral("Describe what you want to listen to in plain English or Norwegian — "
                                        "country, genre, decade, audio quality, or “no talk”.")
                       : QStringLiteral("Beskriv hva du har lyst til å høre med vanlig norsk eller engelsk — land, "
                                        "sjanger, tiår, lydkvalitet eller «uten for mye prat».");
    }
    return {};
}

bool ConciergeViewModel::askEnabled(bool searching, const QString &prompt)
{
    // A prompt of blanks alone keeps the button off.
    return !searching && !prompt.trimmed().isEmpty();
}

void ConciergeViewModel::ask()
{
    if (m_store)
        m_store->askConcierge(m_prompt);
}

void ConciergeViewModel::askExample(int index)
{
    // The index comes from the view; with five prompts, -1 and 5 are ignored.
    if (index < 0 || index >= examplePrompts().size())
        return;
    // The prompt has to be set first, because `ask` sends `m_prompt`.
    setPrompt(examplePrompts().at(index));
    ask();
}

void ConciergeViewModel::clear()
{
    setPrompt(QString());
}
