#pragma once

#include "support/TestHttpServer.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QUrl>

#include <mutex>

namespace testsupport {

// A music catalogue on loopback for album art: every song search finds a cover of its own at
// "/art/<term as hex>/100x100bb.png", and the 600 by 600 address answers with a picture whose colour is derived from
// the term (pictureColor). Terms can be made to find nothing or to answer late. "/logo/<name>.png" answers with a
// logo. Requests are recorded by the server.
class ScriptedCatalogue
{
public:
    // `photos`: covers are noisy JPEG pictures, about 80 KB at 600 by 600, as a real cover would be; `shows` then
    // cannot tell them apart.
    explicit ScriptedCatalogue(int pictureSide = 32, bool photos = false);

    QUrl baseURL() const { return m_server.url(QStringLiteral("/")); }
    QUrl logoURL(const QString &name) const;
    TestHttpServer &server() { return m_server; }

    void findNothingFor(const QString &term);
    void answerLateFor(const QString &term, int delayMs);

    // The colour of the cover found for a term, and of a logo.
    static QColor pictureColor(const QString &key);
    // True when the picture is the one served for the term or logo name.
    static bool shows(const QImage &image, const QString &key);
    // Search requests made so far.
    int searches() const { return m_server.requestCount(QStringLiteral("/search")); }

private:
    TestHttpServer::Response answer(const TestHttpServer::Request &request);

    int m_pictureSide;
    bool m_photos;
    mutable std::mutex m_mutex;
    QSet<QString> m_nothing;
    QHash<QString, int> m_late;
    TestHttpServer m_server;
};

} // namespace testsupport
