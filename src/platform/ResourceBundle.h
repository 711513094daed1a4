#pragma once

#include <QString>

// The app's own pictures, loops, sounds and fonts, laid out as one folder: "resources" beside the executable in a
// build tree, "share/quillbrassa" beside the installed executable's folder.
namespace resourceBundle {

// The bundle's folder; empty when neither place exists.
QString folder();

// A file of the bundle by its path inside it, for example "fonts/Inter-Regular.otf"; empty when there is no bundle.
QString path(const QString &relative);

} // namespace resourceBundle
