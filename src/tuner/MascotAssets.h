#pragma once

#include <QImage>
#include <QString>
#include <optional>

// The bundle's pictures for the tuner's mascots and the pop-ups, read from disk once per process and shared by
// every view that shows them.
namespace MascotAssets {

// Reads the bundle's picture `name`.png; nothing when the bundle has none or it is not a readable picture.
std::optional<QImage> loadPNG(const QString &name);

// loadPNG, once per name for the life of the process; a null image when there is no picture.
QImage picture(const QString &name);

// The picture scaled smoothly to `deviceSize` pixels, made once per name and size; null when there is no picture.
QImage scaled(const QString &name, QSize deviceSize);

} // namespace MascotAssets
