/*
 * Answers a client's album art lookups with pictures computed from the request itself, so no image
 * files are needed. A search yields an address that carries the term in hex; a later request for
 * the large cover decodes it and paints the term's colour, which shows can recompute and compare.
 * The server calls answer on its own thread while tests script terms from theirs, so the two
 * scripting containers are shared under m_mutex.
 */
#include "support/ScriptedCatalogue.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>

namespace testsupport {

namespace {

// The texture touches rows 0, 3, 6 and so on, starting at x = 0 in row 0 and x = 1 in row 3. Pixel
// (1, 1) therefore keeps the plain colour, and shows depends on that.
QByteArray png(const QColor &color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    // A little texture so the encoded size grows with the side as a real cover's would.
    for (int y = 0; y < side; y += 3)
        for (int x = (y / 3) % 2; x < side; x += 2)
            image.setPixelColor(x, y, color.darker(100 + (x * 7 + y * 13) % 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jpeg(const QColor &color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Seeding from the colour makes the noise repeatable: the same term and side give the same
    // pixels.
    QRandomGenerator random(quint32(color.rgb()));
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Noise runs from -24 to 23; with the slow gradient added, a channel can leave 0 to
            // 255, hence the qBound calls below.
            const int noise = int(random.bounded(48)) - 24;
            line[x] = qRgb(qBound(0, color.red() + noise + x / 10, 255), qBound(0, color.green() + noise + y / 10, 255),
                qBound(0, color.blue() + noise, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 70);
    return bytes;
}

} // namespace

ScriptedCatalogue::ScriptedCatalogue(int pictureSide, bool photos)
    : m_pictureSide(pictureSide)
    , m_photos(photos)
{
    // From here on requests reach answer on the server's thread. m_server is declared last, so it
    // is destroyed first and its thread has ended before the mutex and containers go.
    m_server.setHandler([this](const TestHttpServer::Request &request) { return answer(request); });
}

QUrl ScriptedCatalogue::logoURL(const QString &name) const
{
    return m_server.url(QStringLiteral("/logo/") + name + QStringLiteral(".png"));
}

void ScriptedCatalogue::findNothingFor(const QString &term)
{
    const std::lock_guard lock(m_mutex);
    m_nothing.insert(term);
}

void ScriptedCatalogue::answerLateFor(const QString &term, int delayMs)
{
    const std::lock_guard lock(m_mutex);
    // A second call for the same term replaces its delay.
    m_late.insert(term, delayMs);
}

QColor ScriptedCatalogue::pictureColor(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    // The first three hash bytes become red, green and blue. The cast to quint8 matters because
    // char may be signed, and a negative channel would make the colour invalid.
    return QColor(quint8(hash[0]), quint8(hash[1]), quint8(hash[2]));
}

bool ScriptedCatalogue::shows(const QImage &image, const QString &key)
{
    // Reads the one pixel that png leaves untextured; the width check also rejects a one pixel
    // wide placeholder.
    return !image.isNull() && image.width() > 1 && image.pixelColor(1, 1) == pictureColor(key);
}

TestHttpServer::Response ScriptedCatalogue::answer(const TestHttpServer::Request &request)
{
    if (request.path == QLatin1String("/search")) {
        const QString term = request.queryValue(QStringLiteral("term"));
        int delay = 0;
        bool nothing = false;
        {
            // Copies both settings out, so the lock is not held while the reply is built.
            const std::lock_guard lock(m_mutex);
            delay = m_late.value(term, 0);
            nothing = m_nothing.contains(term);
        }
        QJsonArray results;
        if (!nothing) {
            // Hex keeps spaces and slashes in a term from changing the path: "A b" becomes 412062.
            const QUrl cover = m_server.url(QStringLiteral("/art/") + QString::fromLatin1(term.toUtf8().toHex())
                + QStringLiteral("/100x100bb.png"));
            results.append(QJsonObject {{QStringLiteral("artworkUrl100"), cover.toString()}});
        }
        TestHttpServer::Response response = TestHttpServer::Response::ok(
            QJsonDocument(QJsonObject {{QStringLiteral("results"), results}}).toJson(), "application/json");
        response.headDelayMs = delay;
        return response;
    }
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The small 100x100bb.png address from the search result is not served and ends in the 404
    // below; a client has to ask for the large size.
    if (parts.size() == 3 && parts[0] == QLatin1String("art") && parts[2] == QLatin1String("600x600bb.png")) {
        const QString term = QString::fromUtf8(QByteArray::fromHex(parts[1].toLatin1()));
        if (m_photos)
            return TestHttpServer::Response::ok(jpeg(pictureColor(term), m_pictureSide), "image/jpeg");
        return TestHttpServer::Response::ok(png(pictureColor(term), m_pictureSide), "image/png");
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("logo") && parts[1].endsWith(QLatin1String(".png"))) {
        // Drops the four characters of ".png", so jazz.png is painted in the colour of "jazz".
        const QString name = parts[1].chopped(4);
        return TestHttpServer::Response::ok(png(pictureColor(name), 16), "image/png");
    }
    return TestHttpServer::Response::status(404, "not found");
}

} // namespace testsupport
