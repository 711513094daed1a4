#pragma once

#include "support/CapturingAudioOutput.h"
#include "support/FakeMediaControls.h"
#include "support/FakeNetworkWatch.h"
#include "support/FakeSystemStreamPlayer.h"
#include "support/ScriptedCatalogue.h"
#include "support/Wait.h"

#include "store/RadioStore.h"

#include <QPointer>

#include <chrono>

namespace testsupport {

// What a store plays into in tests: fake system players, a fake network watch, fake media controls, a
// capturing sound output for the decoder, reconnect delays of a few milliseconds and a scripted catalogue.
struct PlaybackWorld
{
    RadioStore::Environment environment()
    {
        RadioStore::Environment e;
        e.catalogueURL = catalogue.baseURL();
        e.player.decoderOutput = CapturingAudioOutput::factory(capture);
        e.player.systemPlayer = FakeSystemStreamPlayer::factory(&made);
        e.player.networkWatch = FakeNetworkWatch::factory(&watch);
        e.player.reconnectDelay = [](qint64) { return std::chrono::milliseconds(5); };
        e.mediaControls = FakeMediaControls::factory(&controls);
        return e;
    }

    // Lets the artwork loads still on their way end, so that none is left suspended when the test ends.
    void settle()
    {
        spin(100);
        waitFor([&] { return catalogue.server().openConnections() == 0; });
        spin(50);
    }

    FakeSystemStreamPlayer *latest() const { return made.isEmpty() ? nullptr : made.last().data(); }

    ScriptedCatalogue catalogue;
    std::shared_ptr<CaptureRecord> capture = std::make_shared<CaptureRecord>();
    QList<QPointer<FakeSystemStreamPlayer>> made;
    QPointer<FakeNetworkWatch> watch;
    QPointer<FakeMediaControls> controls;
};

} // namespace testsupport
