/*
 * Turns the playback inputs into the console's four lines, then paints them beside the knob.
 * consoleContent() does all the choosing of words and inks and yields a plain value that can be
 * compared, so painting needs only that value, the face's colours and the knob's position.
 * lowerConsole::paint() splits the drawing into body steps and one knob step, so turning the knob
 * leaves the texts alone. Throughout the text choice, an episode takes precedence over a station.
 */
#include "tuner/TunerConsole.h"

#include "tuner/FaceAnatomy.h"

#include <QPainterPath>

using namespace faceAnatomy;
using Kind = RadioPlaybackState::Kind;

namespace {

// The console draws each text on one line: every line break reads as one blank.
QString oneLine(QString text)
{
    // The pair goes first, so that "a\r\nb" becomes "a b"; replaced singly, its two characters
    // would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        text.replace(breakChar, QLatin1Char(' '));
    return text;
}

QString statusText(const RadioPlaybackState &state, bool podcast)
{
    switch (state.kind) {
    case Kind::reconnecting:
        return QStringLiteral("GJENOPPKOBLER (%1)").arg(state.attempt);
    case Kind::failed:
        return QStringLiteral("FEIL VED TILKOBLING");
    case Kind::idle:
        return QStringLiteral("KLAR");
    case Kind::connecting:
        return QStringLiteral("KOBLER TIL");
    case Kind::playing:
        return podcast ? QStringLiteral("PODCAST") : QStringLiteral("DIREKTESENDING");
    case Kind::paused:
        return podcast ? QStringLiteral("PODCAST \u00B7 PAUSE") : QStringLiteral("PAUSE");
    }
    // Reached only by a value outside the listed kinds. With no default case, compilers can warn
    // when a new kind is not handled.
    return {};
}

// The episode's title, the live "artist — title", or the live title alone (which may be absent).
std::optional<QString> detailText(const ConsoleInputs &inputs)
{
    if (inputs.episode)
        return inputs.episode->title;
    // Both parts must be present and non-empty for the joined form; an artist without a title is
    // dropped.
    if (inputs.liveArtist && !inputs.liveArtist->isEmpty() && inputs.liveSongTitle && !inputs.liveSongTitle->isEmpty())
        return *inputs.liveArtist + QStringLiteral(" \u2014 ") + *inputs.liveSongTitle;
    return inputs.liveSongTitle;
}

QString detailLine(const ConsoleInputs &inputs, const std::optional<QString> &detail)
{
    // While reconnecting, failed or connecting, the message wins over any detail. The other kinds
    // fall through to the detail, then to the prompt without a station, and last to the station's
    // subtitle.
    switch (inputs.state.kind) {
    case Kind::reconnecting:
        return QStringLiteral("Mistet nettforbindelsen \u2014 gjenoppkobler \u2026");
    case Kind::failed:
        return inputs.state.message;
    case Kind::connecting:
        return inputs.episode ? QStringLiteral("Laster podcast-episode \u2026")
                              : QStringLiteral("Kobler til radiostr\u00F8m \u2026");
    case Kind::idle:
    case Kind::playing:
    case Kind::paused:
        break;
    }
    if (detail)
        return *detail;
    if (!inputs.station)
        return QStringLiteral("Velg blant norske kanaler eller s\u00F8k");
    return inputs.station->displaySubtitle();
}

QString titleLine(const ConsoleInputs &inputs)
{
    if (inputs.episode)
        return inputs.episode->showTitle;
    if (inputs.station)
        return inputs.station->name;
    return QStringLiteral("Velg en kanal");
}

QString sourceLine(const ConsoleInputs &inputs)
{
    if (inputs.episode)
        return QStringLiteral("PODCAST  /  GSTREAMER");
    if (!inputs.station)
        return QStringLiteral("FFMPEG  /  LINUX");
    return inputs.station->signalDescription();
}

// Returns a reference into `style`, so it is valid only as long as that style lives.
const QColor &ink(const ConsoleStyle &style, ConsoleInk which)
{
    return which == ConsoleInk::accent ? style.detailAccent : style.muted;
}

const TextStyle statusStyle {FaceFamily::mono, 8, QFont::DemiBold, 1.6};
const TextStyle titleStyle {FaceFamily::text, 20, QFont::DemiBold, 0};
const TextStyle detailStyle {FaceFamily::mono, 11.5, QFont::Medium, 0};
const TextStyle sourceStyle {FaceFamily::mono, 8, QFont::DemiBold, 1.3};
const TextStyle captionStyle {FaceFamily::mono, 7.2, QFont::DemiBold, 1.5};

constexpr QPointF knobCentre {576, 232};

void paintTexts(QPainter &painter, const ConsoleContent &content, const ConsoleStyle &style)
{
    fillRoundedRect(painter, {38, 184, 480, 102}, 10, rgbF(0, 0, 0, 0.28));
    strokeRoundedRect(painter, {38, 184, 480, 102}, 10, plainPen(rgbF(1, 1, 1, 0.08), 0.8));

    drawText(painter, content.status, statusStyle, {54, 202}, TextAnchor::leading, ink(style, content.statusInk));

    // Long titles are cut at the clip, 16 units inside the panel on both sides (54 and 502 against
    // 38 and 518). Each clip needs its own restore(): the detail's, ending at y 262, would
    // otherwise hide the source line at 273.
    painter.save();
    painter.setClipRect(QRectF(54, 211, 448, 28));
    drawText(painter, content.title, titleStyle, {54, 225}, TextAnchor::leading, style.stationName);
    painter.restore();

    painter.save();
    painter.setClipRect(QRectF(54, 243, 448, 19));
    drawText(painter, content.detail, detailStyle, {54, 252}, TextAnchor::leading, ink(style, content.detailInk));
    painter.restore();

    drawText(painter, content.source, sourceStyle, {54, 273}, TextAnchor::leading, withOpacity(style.muted, 0.8));
}

void paintKnobBase(QPainter &painter, const ConsoleStyle &style, bool record)
{
    // The shadow is centred at y 236, 4 units below the knob's centre, so it shows mostly under
    // the lower edge.
    fillEllipse(
        painter, {536, 196, 80, 80}, radialGradient({576, 236}, 22, 42, {rgbF(0, 0, 0, 0.55), Qt::transparent}));
    if (!record) {
        fillEllipse(painter, {541, 197, 70, 70},
            linearGradient({541, 197}, {611, 267}, {style.knobTop, style.knobMid, style.knobBottom}));
        painter.setPen(plainPen(rgbF(1, 1, 1, 0.22), 0.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(546, 202, 60, 60));
        return;
    }
    fillEllipse(painter, {539, 195, 74, 74},
        linearGradient({539, 195}, {613, 269}, {rgb255(39, 37, 48), rgb255(15, 14, 20), rgb255(30, 28, 38)}));
    painter.setPen(plainPen(rgbF(1, 1, 1, 0.08), 0.7));
    painter.setBrush(Qt::NoBrush);
    // The smallest groove, 42 across, stays clear of the 28 wide label that paintKnobTop turns in
    // the middle.
    for (const double diameter : {66.0, 58.0, 50.0, 42.0})
        painter.drawEllipse(circle({576, 232}, diameter));
}

void paintKnobTop(QPainter &painter, const ConsoleStyle &style, double clampedFreq, std::optional<double> vinylAngle)
{
    // With the origin on the knob's centre, rotate() turns everything about it; at 0 degrees the
    // notch points straight up. The step's restore() undoes both transforms.
    painter.translate(knobCentre);
    // Having an angle is what makes it a record: an angle of 0 still draws one.
    if (!vinylAngle) {
        painter.rotate(knobAngle(clampedFreq));
        fillRoundedRect(painter, {-1.8, -25, 3.6, 10}, 1.4, style.knobNotch);
        return;
    }
    painter.rotate(*vinylAngle);
    fillEllipse(painter, circle({0, 0}, 28), style.detailAccent);
    fillRoundedRect(painter, {-1.5, -12, 3, 6}, 1, rgb255(255, 243, 236, 0.9));
    fillEllipse(painter, circle({0, 0}, 6), rgb255(19, 17, 32));
}

} // namespace

ConsoleContent consoleContent(const ConsoleInputs &inputs)
{
    const std::optional<QString> detail = detailText(inputs);
    ConsoleContent content;
    content.status = oneLine(statusText(inputs.state, inputs.episode.has_value()));
    content.statusInk = inputs.state.kind == Kind::playing ? ConsoleInk::accent : ConsoleInk::muted;
    content.title = oneLine(titleLine(inputs));
    content.detail = oneLine(detailLine(inputs, detail));
    // The ink depends on whether a detail exists, not on which line was chosen, so a connecting
    // message for an episode is also printed in the accent ink.
    content.detailInk = detail ? ConsoleInk::accent : ConsoleInk::muted;
    content.source = oneLine(sourceLine(inputs));
    return content;
}

namespace lowerConsole {

QRectF knobBox()
{
    // Holds the turning part at every angle: the notch's far corners lie about 25.1 from the
    // centre and the label's radius is 14, both within 28. Anything drawn further out in
    // paintKnobTop needs a larger box.
    return {knobCentre.x() - 28, knobCentre.y() - 28, 56, 56};
}

void paint(const FaceSteps &steps, QPainter &painter, const ConsoleContent &content, const ConsoleStyle &style,
    double clampedFreq, std::optional<double> vinylAngle, KnobBody body)
{
    const auto knobBase = [&] { paintKnobBase(painter, style, vinylAngle.has_value()); };
    const auto caption = [&] {
        drawText(painter, vinylAngle ? QStringLiteral("33 RPM") : QStringLiteral("TUNING"), captionStyle, {576, 282},
            TextAnchor::centre, style.muted);
    };
    // Base and caption both depend on whether there is a record, so they are still or not
    // together. The cache compares only owner, transform and size; a still knob that became a
    // record would keep its old picture.
    const bool still = body == KnobBody::still;
    steps(TunerLayer::body, [&] { paintTexts(painter, content, style); });
    // As a still step this can be drawn before the texts. That is harmless, as the text panel ends
    // at x 518 and the knob's shadow starts at 536.
    steps.stillIf(still, TunerLayer::body, knobBase);
    steps(TunerLayer::knob, [&] { paintKnobTop(painter, style, clampedFreq, vinylAngle); });
    steps.stillIf(still, TunerLayer::body, caption);
}

} // namespace lowerConsole
