#include "shell/controls/SymbolTable.h"

#include <array>
#include <utility>

namespace {

struct SymbolRow
{
    const char *name;
    char32_t codepoint;
};

// Where Material Icons has no glyph of the same meaning, the nearest one stands in (noted beside it).
constexpr std::array symbols {
    // header bar, theme chips, about sheet, banner
    SymbolRow {"radio", 0xe03e},
    SymbolRow {"dice.fill", 0xeb40}, // casino
    SymbolRow {"hifispeaker.fill", 0xe32d}, // speaker
    SymbolRow {"moon.zzz.fill", 0xef44}, // bedtime
    SymbolRow {"alarm.fill", 0xe855},
    SymbolRow {"sun.haze.fill", 0xe1c6}, // wb_twilight
    SymbolRow {"sparkles", 0xe65f}, // auto_awesome
    SymbolRow {"heart.fill", 0xe87d},
    SymbolRow {"record.circle.fill", 0xe019}, // album
    SymbolRow {"bolt.fill", 0xea0b},
    SymbolRow {"music.note.house.fill", 0xea44}, // cottage
    SymbolRow {"info.circle", 0xe88f},
    SymbolRow {"xmark.circle.fill", 0xe5c9}, // cancel
    // the shared controls' own marks
    SymbolRow {"checkmark", 0xe5ca},
    SymbolRow {"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    // transport bar and studio controls
    SymbolRow {"backward.end.fill", 0xe045},
    SymbolRow {"forward.end.fill", 0xe044},
    SymbolRow {"gobackward.15", 0xe042}, // replay; the view writes "15" inside
    SymbolRow {"goforward.30", 0xe057},
    SymbolRow {"play.fill", 0xe037},
    SymbolRow {"pause.fill", 0xe034},
    SymbolRow {"mic.fill", 0xe029},
    SymbolRow {"heart", 0xe87e},
    SymbolRow {"speaker.wave.2.fill", 0xe050},
    SymbolRow {"speaker.wave.3.fill", 0xe050},
    SymbolRow {"speaker.slash.fill", 0xe04f},
    SymbolRow {"folder.fill", 0xe2c7},
    SymbolRow {"slider.vertical.3", 0xe429}, // tune, turned 90° by the view
    SymbolRow {"waveform", 0xe1b8},
    SymbolRow {"cloud.rain.fill", 0xf1ad}, // umbrella
    SymbolRow {"record.circle", 0xe019}, // album
    SymbolRow {"flame.fill", 0xef55},
    SymbolRow {"cup.and.saucer.fill", 0xe541},
    SymbolRow {"building.2.fill", 0xe7f1},
    // station browser and the content tabs
    SymbolRow {"wand.and.stars", 0xe663},
    SymbolRow {"heart.text.square", 0xeaa2},
    SymbolRow {"trash", 0xe92e},
    SymbolRow {"plus", 0xe145},
    SymbolRow {"star.fill", 0xe838},
    SymbolRow {"star", 0xe83a},
    SymbolRow {"checkmark.circle.fill", 0xe86c},
    SymbolRow {"plus.circle", 0xe148},
    SymbolRow {"magnifyingglass", 0xe8b6},
    SymbolRow {"chevron.left", 0xe5cb},
    SymbolRow {"chevron.right", 0xe5cc},
};

} // namespace

namespace symbolTable {

std::optional<char32_t> codepoint(const QString &name)
{
    for (const SymbolRow &row : symbols) {
        if (name == QLatin1String(row.name))
            return row.codepoint;
    }
    return std::nullopt;
}

QStringList names()
{
    QStringList list;
    for (const SymbolRow &row : symbols)
        list.append(QString::fromLatin1(row.name));
    return list;
}

} // namespace symbolTable

QString Symbols::glyph(const QString &name)
{
    const std::optional<char32_t> code = symbolTable::codepoint(name);
    return code ? QString::fromUcs4(&*code, 1) : QString();
}
