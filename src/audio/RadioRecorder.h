#pragma once

#include "base/Network.h"

#include <QCoroTask>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// What the recorder needs of a station: its name, its stream address when that is a valid one, and its codec.
struct RecordingSource
{
    QString name;
    std::optional<QUrl> url;
    QString codec;
};

// Records the raw bytes of a station's stream, unchanged, into a new file in the recordings folder, over a
// connection of its own. Texts are Norwegian only.
class RadioRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(qint64 elapsedSeconds READ elapsedSeconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(qint64 bytesRecorded READ bytesRecorded NOTIFY bytesRecordedChanged)
    Q_PROPERTY(QUrl lastSavedURL READ lastSavedURL NOTIFY lastSavedURLChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString formattedElapsed READ formattedElapsed NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(QString formattedSize READ formattedSize NOTIFY bytesRecordedChanged)

public:
    // Looks up the stream that a playlist address names (the store hands in the engine's playlist resolution).
    using PlaylistResolver = std::function<QCoro::Task<QUrl>(QUrl)>;

    // `directory` replaces the recordings folder (tests); empty means the user's one. Without a resolver a
    // playlist address is recorded as it stands.
    explicit RadioRecorder(QString directory = {}, PlaylistResolver resolvePlaylist = {}, QObject *parent = nullptr);
    ~RadioRecorder() override;

    bool isRecording() const { return m_isRecording; }
    qint64 elapsedSeconds() const { return m_elapsedSeconds; }
    qint64 bytesRecorded() const { return m_bytesRecorded; }
    QUrl lastSavedURL() const { return m_lastSavedURL; }
    // A null text means no message.
    QString statusMessage() const { return m_statusMessage; }
    QString formattedElapsed() const;
    QString formattedSize() const;

    void toggleRecording(const std::optional<RecordingSource> &source, const QString &liveTitle);
    void start(const QUrl &url, const QString &stationName, const QString &codecHint, const QString &liveTitle);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void revealRecordingsInFinder();

    QString directory() const;
    // The user's Music folder (or ~/Music) and "Quillbrassa Recordings" under it.
    static QString recordingsDirectory();
    static QString makeFilename(const QString &stationName, const QString &liveTitle, const QString &extension);
    static QString fileExtension(const QString &codecHint, const QUrl &url);

    // The three texts `statusMessage` holds when a recording could not start or broke off; otherwise it holds the
    // file name of the last recording kept, or nothing.
    static inline const QString folderFailedText = QStringLiteral("Kunne ikke opprette opptaksmappen.");
    static inline const QString fileFailedText = QStringLiteral("Kunne ikke åpne opptaksfil.");
    static inline const QString failedText = QStringLiteral("Kunne ikke ta opp radiostrømmen.");
    static bool isErrorText(const QString &statusMessage);

Q_SIGNALS:
    void isRecordingChanged();
    void elapsedSecondsChanged();
    void bytesRecordedChanged();
    void lastSavedURLChanged();
    void statusMessageChanged();

private:
    static QCoro::Task<> resolveThenRecord(QPointer<RadioRecorder> self, PlaylistResolver resolve, QUrl url,
        QString stationName, QString codecHint, QString liveTitle, quint64 generation);
    bool openAndTransfer(
        const QUrl &url, const QString &stationName, const QString &codecHint, const QString &liveTitle);
    void onHeaders();
    void onData();
    void onFinished();
    // Ends the recording with the error text; a file with an error page or nothing in it is not kept.
    void fail(bool keepFile);
    void tearDown();

    void setIsRecording(bool value);
    void setElapsedSeconds(qint64 value);
    void setBytesRecorded(qint64 value);
    void setLastSavedURL(const QUrl &value);
    void setStatusMessage(const QString &value);

    QString m_directory;
    PlaylistResolver m_resolvePlaylist;
    bool m_isRecording = false;
    qint64 m_elapsedSeconds = 0;
    qint64 m_bytesRecorded = 0;
    QUrl m_lastSavedURL;
    QString m_statusMessage;

    quint64 m_generation = 0;
    net::ReplyPtr m_reply;
    std::unique_ptr<QFile> m_file;
    QString m_currentFile;
    QTimer m_timer;
};
