#include "engine/AlarmConfig.h"
#include "engine/HistoryEntry.h"
#include "base/JsonSupport.h"
#include "engine/RadioStation.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads the input as a station, a history row and an alarm record, and as a document holding a list of them (the
// form of the state files). Whatever decodes must decode equal after being written out as JSON text again.

namespace {

template<typename Record> void expectRoundTrip(const Record &record, const char *what)
{
    const QByteArray text = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
    const auto again = Record::fromJson(QJsonDocument::fromJson(text).object());
    if (!again || !(*again == record)) {
        std::fprintf(stderr, "a decoded %s does not decode equal from its own JSON: %s\n", what, text.constData());
        std::abort();
    }
}

template<typename Record> void decode(const QJsonValue &root, const char *what)
{
    if (const auto record = Record::fromJson(root))
        expectRoundTrip(*record, what);
    if (const auto list = json::toList(root, &Record::fromJson)) {
        for (const Record &record : *list)
            expectRoundTrip(record, what);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    decode<RadioStation>(root, "station");
    decode<HistoryEntry>(root, "history row");
    decode<AlarmConfig>(root, "alarm");
    return 0;
}
