#pragma once

#include "support/TestHttpServer.h"

namespace shelltest {

// The streams the record button is tried on: "/live.mp3" never ends, "/gone.mp3" answers 404, and "/slow.pls"
// names "/live.mp3" after 1.5 s.
inline void routeRecordingStreams(testsupport::TestHttpServer &server)
{
    using Response = testsupport::TestHttpServer::Response;
    Response endless;
    endless.source = [](qint64) { return QByteArray(2048, 'r'); };
    endless.chunkDelayMs = 5;
    server.route(QStringLiteral("/live.mp3"), endless);
    server.route(QStringLiteral("/gone.mp3"), Response::status(404, "<html>gone</html>"));
    Response slow = Response::ok(
        "[playlist]\nFile1=" + server.url(QStringLiteral("/live.mp3")).toString().toUtf8() + "\n", "audio/x-scpls");
    slow.headDelayMs = 1500;
    server.route(QStringLiteral("/slow.pls"), slow);
}

} // namespace shelltest
