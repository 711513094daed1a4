#pragma once

#include <QString>
#include <optional>

// Splits a free-form live title ("ICY StreamTitle" or a tag) into an optional artist and a title.
struct TrackMetadataParser
{
    struct Result
    {
        std::optional<QString> artist;
        QString title;
        bool operator==(const Result &) const = default;
    };

    static Result parse(const QString &raw);
};
