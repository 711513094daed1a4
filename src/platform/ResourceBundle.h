#pragma once

#include <QString>
#include <QStringList>

// Pictures, loops and sounds shipped with the app, looked up by name and extension. They lie under
// <folder of the executable>/resources in a build, and under <prefix>/share/quillbrassa once installed.
namespace resourceBundle {

// The file's path, or empty when no such resource exists.
QString path(const QString &name, const QString &extension);

// The first folder of one kind of resource (for example "fonts"), or empty when no root has one.
QString folder(const QString &kind);

// Replaces the folders searched (tests); an empty list puts the default ones back.
void setSearchRoots(const QStringList &roots);

} // namespace resourceBundle
