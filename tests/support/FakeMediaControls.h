#pragma once

#include "platform/MediaControls.h"

#include <QList>
#include <QPointer>

namespace testsupport {

// Media controls that keep what the store published; a test presses the keys by emitting the signals.
class FakeMediaControls : public MediaControls
{
    Q_OBJECT

public:
    QList<NowPlayingInfo> published;
    double volume = -1;
    bool canRaise = false;

    void publish(const NowPlayingInfo &info) override { published.append(info); }
    void publishVolume(double v) override { volume = v; }
    void setCanRaise(bool can) override { canRaise = can; }

    NowPlayingInfo last() const { return published.value(published.size() - 1); }

    static Factory factory(QPointer<FakeMediaControls> *made)
    {
        return [made] {
            auto controls = std::make_unique<FakeMediaControls>();
            *made = controls.get();
            return std::unique_ptr<MediaControls>(std::move(controls));
        };
    }
};

} // namespace testsupport
