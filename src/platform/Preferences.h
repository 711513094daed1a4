#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// The user's preferences: one INI file, $XDG_CONFIG_HOME/Quillbrassa/Quillbrassa.conf, with the keys exactly as
// the program names them. Every reader and writer goes through here, so the file is chosen in one place.
namespace preferences {

std::unique_ptr<QSettings> open();

QVariant value(const QString &key);

// Stores the value and writes the file before returning; a failed write is not reported.
void setValue(const QString &key, const QVariant &value);

} // namespace preferences
