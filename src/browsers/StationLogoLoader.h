#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class StationLogoCache;

// The picture of one list thumbnail, from the run's StationLogoCache. A view sets the address and the side length
// in device pixels and draws `image` once `state` is Ready; in every other state it shows its stand-in symbol,
// undimmed only for NoAddress. Changing the address (a reused delegate) drops the old picture at once.
class StationLogoLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    // NoAddress: none, or one that is not http(s) with a host, which is never loaded.
    enum class State { NoAddress, Loading, Ready, Failed };
    Q_ENUM(State)

    explicit StationLogoLoader(QObject *parent = nullptr);
    ~StationLogoLoader() override;

    QUrl address() const { return m_address; }
    void setAddress(const QUrl &address);
    int pixelSize() const { return m_pixelSize; }
    void setPixelSize(int pixels);
    QImage image() const { return m_image; }
    State state() const { return m_state; }

Q_SIGNALS:
    void addressChanged();
    void pixelSizeChanged();
    void imageChanged();
    void stateChanged();

private:
    friend class StationLogoCache;

    void restart();
    void show(State state, QImage image);
    // From the cache when the wait ends.
    void deliver(const QImage &image) { show(State::Ready, image); }
    void fail() { show(State::Failed, {}); }

    QUrl m_address;
    int m_pixelSize = 0;
    QImage m_image;
    State m_state = State::NoAddress;
    QPointer<StationLogoCache> m_cache; // the one it waits on
};
