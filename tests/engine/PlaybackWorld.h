#pragma once

#include "support/CapturingAudioOutput.h"
#include "support/FakeMediaControls.h"
#include "support/FakeNetworkWatch.h"
#include "support/FakeSystemStreamPlayer.h"
#include "support/ScriptedCatalogue.h"

#include "engine/RadioStore.h"

#include <QPointer>

#include <chrono>

// What a store plays into in the engine tests: fake system players, a fake network watch, fake media controls, a
// capturing sound output for the decoder, reconnect delays of a few milliseconds and a scripted catalogue.
struct PlaybackWorld
{
    RadioStore::Environment environment()
    {
        RadioStore::Environment e;
        e.catalogueURL = catalogue.baseURL();
        e.player.decoderOutput = testsupport::CapturingAudioOutput::factory(capture);
        e.player.systemPlayer = testsupport::FakeSystemStreamPlayer::factory(&made);
        e.player.networkWatch = testsupport::FakeNetworkWatch::factory(&watch);
        e.player.reconnectDelay = [](qint64) { return std::chrono::milliseconds(5); };
        e.mediaControls = testsupport::FakeMediaControls::factory(&controls);
        return e;
    }

    testsupport::FakeSystemStreamPlayer *latest() const { return made.isEmpty() ? nullptr : made.last().data(); }

    testsupport::ScriptedCatalogue catalogue;
    std::shared_ptr<testsupport::CaptureRecord> capture = std::make_shared<testsupport::CaptureRecord>();
    QList<QPointer<testsupport::FakeSystemStreamPlayer>> made;
    QPointer<testsupport::FakeNetworkWatch> watch;
    QPointer<testsupport::FakeMediaControls> controls;
};
