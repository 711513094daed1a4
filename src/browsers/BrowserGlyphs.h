/*
 * Names each symbol as a compile-time integer. The values all lie in Unicode's private use area
 * (U+E000 to U+F8FF), so they show the intended picture only in the icon font, and each fits in
 * one UTF-16 unit.
 */
#pragma once

// The browser's symbols as Material Icons codepoints.
namespace glyph {

inline constexpr int boltFill = 0xea0b;
inline constexpr int speakerWave3Fill = 0xe050;
inline constexpr int wandAndStars = 0xe663;
inline constexpr int heartFill = 0xe87d;
inline constexpr int heartTextSquare = 0xeaa2;
inline constexpr int trash = 0xe92e;
inline constexpr int plus = 0xe145;
inline constexpr int playFill = 0xe037;
inline constexpr int radio = 0xe03e;
inline constexpr int pauseFill = 0xe034;
inline constexpr int starFill = 0xe838;
inline constexpr int star = 0xe83a;
inline constexpr int checkmarkCircleFill = 0xe86c;
inline constexpr int plusCircle = 0xe148;
inline constexpr int magnifyingGlass = 0xe8b6;
inline constexpr int xmarkCircleFill = 0xe5c9;
inline constexpr int hifiSpeakerFill = 0xe32d;

} // namespace glyph
