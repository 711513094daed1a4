#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// The two note signs are in no other bundled face that draws with the pen (WenQuanYi has ♪ only, the emoji face
// draws in colour).
TEST(NoteFont, TheBundledDejaVuSansBoldHasBothNoteSigns)
{
    const QRawFont font(QStringLiteral(QB_BINARY_DIR "/resources/fonts/DejaVuSans-Bold.ttf"), 24);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.weight(), QFont::Bold);
    for (char32_t note : {U'\u266A', U'\u266B'})
        EXPECT_TRUE(font.supportsCharacter(uint(note))) << std::hex << uint(note);
}

} // namespace
