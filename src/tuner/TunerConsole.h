#pragma once

#include "engine/RadioPlaybackState.h"
#include "engine/RadioStation.h"
#include "services/PodcastEpisode.h"
#include "tuner/TunerLayer.h"

#include <QColor>
#include <QString>
#include <optional>

// The lower console every face ends with: what plays, printed in four lines beside the tuning knob.

// Which of the face's two console inks a line takes.
enum class ConsoleInk { accent, muted };

struct ConsoleInputs
{
    RadioPlaybackState state;
    std::optional<RadioStation> station;
    std::optional<PodcastEpisode> episode;
    std::optional<QString> liveArtist;
    std::optional<QString> liveSongTitle;
};

// The console's texts, each on one line (line breaks become blanks).
struct ConsoleContent
{
    QString status;
    ConsoleInk statusInk = ConsoleInk::muted;
    QString title;
    QString detail;
    ConsoleInk detailInk = ConsoleInk::muted;
    QString source;

    bool operator==(const ConsoleContent &) const = default;
};

ConsoleContent consoleContent(const ConsoleInputs &inputs);

// A face's console colours.
struct ConsoleStyle
{
    QColor stationName;
    QColor detailAccent;
    QColor muted;
    QColor knobTop;
    QColor knobMid;
    QColor knobBottom;
    QColor knobNotch;
};

namespace lowerConsole {

// Where the console's moving part lies (the knob's notch, or what turns on the record): the knob layer's box.
QRectF knobBox();

// Whether the knob's body can turn into a record from frame to frame (then it is not a still step).
enum class KnobBody { still, mayBeRecord };

// The console's steps: panel, texts, knob (or a record turned by `vinylAngle` degrees) and caption, all in the
// body layer but the notch (the record's label) in the knob layer. `clampedFreq` turns the knob.
void paint(const FaceSteps &steps, QPainter &painter, const ConsoleContent &content, const ConsoleStyle &style,
    double clampedFreq, std::optional<double> vinylAngle, KnobBody body = KnobBody::still);

} // namespace lowerConsole
