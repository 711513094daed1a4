#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Points HOME and the XDG folders at a fresh temporary tree for the life of the object, and restores them after.
class TempXdg
{
public:
    TempXdg();
    ~TempXdg();
    TempXdg(const TempXdg &) = delete;
    TempXdg &operator=(const TempXdg &) = delete;

    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString dataHome() const { return m_root.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_root.path() + QStringLiteral("/config"); }
    QString cacheHome() const { return m_root.path() + QStringLiteral("/cache"); }
    QString musicDir() const { return home() + QStringLiteral("/Music"); }
    // The folder where the app keeps its state files.
    QString appDataDir() const { return dataHome() + QStringLiteral("/Quillbrassa"); }

private:
    QTemporaryDir m_root;
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace testsupport
