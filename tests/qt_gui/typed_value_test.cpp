/*
 * Feeds strings of keystrokes one character at a time through Typed_value::edit, then compares the
 * text and the number that Typed_value::value reads from it. Two pieces of state pass between
 * those calls: the list of characters and the invert flag. The number also depends on whether a
 * scale is being typed, and a separate output flag tells when it is undefined. The last test
 * compares whole status lines from transform_status_text, character for character.
 */
#include "qt_gui/transform_status_text.hpp"
#include "qt_gui/typed_value.hpp"

#include <gtest/gtest.h>

#include <locale>
#include <cmath>
#include <string>

using namespace EIO_Selection;

namespace {

// Owns the state that edit changes and value reads. It persists between calls of type(), so a test
// can check the text halfway and go on typing.
struct Typed
{
    std::list<char> chars;
    bool invert = false;

    /// Types every character of keys, in order.
    Typed& type(const std::string& keys)
    {
        for (char c : keys)
            Typed_value::edit(chars, invert, c);
        return *this;
    }
    std::string text() const { return std::string(chars.begin(), chars.end()); }
    float value(bool scaling, bool& undefined) const
    {
        return Typed_value::value(chars, invert, scaling, undefined);
    }
};

} // namespace

TEST(Typed_value, keystrokes_edit_the_text_and_its_value)
{
    struct Case
    {
        const char* keys;
        bool scaling;
        const char* text;
        float value;
    };
    // A slash flips invert and never enters the text: "/4" reads as 1/4 = 0.25, and "4//" flips
    // twice and reads as 4. The default of 1 for a scale holds for empty text only, as "-." gives
    // 0 even when scaling.
    const Case cases[] = {
        {"", false, "", 0.f},
        {"", true, "", 1.f},
        {"2", false, "2", 2.f},
        {"2.", false, "2.", 2.f},
        {"2.5", false, "2.5", 2.5f},
        {"-", false, "-", 0.f}, // no number yet
        {".", false, ".", 0.f},
        {"-.", true, "-.", 0.f},
        {"-3", false, "-3", -3.f},
        {"-3-", false, "3", 3.f},
        {"3-", false, "-3", -3.f}, // the minus goes in front
        {"1.2.3", false, "1.23", 1.23f},
        {"0.5", true, "0.5", 0.5f},
        {"/4", true, "4", 0.25f},
        {"4//", false, "4", 4.f},
        {"x7 ", false, "7", 7.f}, // other characters change nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Typed t;
        t.type(c.keys);
        // Starts at the wrong answer, so the check below also proves that value() writes the flag.
        bool undefined = true;
        EXPECT_EQ(t.text(), c.text);
        EXPECT_FLOAT_EQ(t.value(c.scaling, undefined), c.value);
        EXPECT_FALSE(undefined);
    }
}

TEST(Typed_value, length_limit_stops_digits_and_point_but_not_the_sign)
{
    Typed t;
    t.type("1234567890123456789"); // 19
    t.type("0");                   // 20th is taken
    EXPECT_EQ(t.chars.size(), 20u);
    t.type("5.");
    EXPECT_EQ(t.text(), "12345678901234567890");
    // The sign is exempt from the limit of 20, so the list grows to 21 here and the next minus
    // brings it back to 20.
    t.type("-");
    EXPECT_EQ(t.text(), "-12345678901234567890");
    t.type("-");
    EXPECT_EQ(t.chars.size(), 20u);
    bool undefined;
    EXPECT_FLOAT_EQ(t.value(false, undefined), 12345678901234567890.f);
    EXPECT_TRUE(std::isfinite(t.value(false, undefined)));
}

TEST(Typed_value, reciprocal_of_zero_is_undefined)
{
    // Each entry reads as zero with invert set, wherever the slash was typed. A lone "/" counts
    // because empty text is 0 when not scaling.
    for (const char* keys : {"/", "0/", "/-0", "-./"}) {
        SCOPED_TRACE(keys);
        Typed t;
        t.type(keys);
        bool undefined = false;
        t.value(false, undefined);
        EXPECT_TRUE(undefined);
    }
    Typed scale; // an empty scale is 1, whose reciprocal is fine
    scale.type("/");
    bool undefined = true;
    EXPECT_FLOAT_EQ(scale.value(true, undefined), 1.f);
    EXPECT_FALSE(undefined);
}

TEST(Typed_value, reads_a_decimal_point_whatever_the_global_locale)
{
    // A locale whose decimal separator is a comma, as a German desktop's would be.
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet, so nothing deletes it here. The call returns the previous
    // global locale, which is kept for restoring.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    Typed t;
    t.type("2.5");
    bool undefined;
    const float v = t.value(false, undefined);
    // Restored before the check, so neither a failure message nor a later test runs under the
    // comma locale.
    std::locale::global(before);
    EXPECT_FLOAT_EQ(v, 2.5f);
}

TEST(Transform_status_text, exact_lines)
{
    struct Case
    {
        Move_t mode;
        Axis_t axis;
        float value;
        bool undefined;
        const char* text;
    };
    // Numbers show six significant digits: 1/3 becomes 0.333333 and 12345678 becomes 1.23457e+07.
    // An undefined value prints "undef" in place of its number, and NO_MOVE drops the leading mode
    // name.
    const Case cases[] = {
        {TRANSLATE, GX, 2.5f, false, "Translation | x: 2.5"},
        {TRANSLATE, LX, 2.5f, false, "Translation | local x: 2.5"},
        {TRANSLATE, VIEW_PLANE, 5.f, false, "Translation | local view x/y: 5"},
        {ROTATE, GZ, 90.f, false, "Rotation| z: 90"},
        {ROTATE, LY, -45.f, false, "Rotation| local y: -45"},
        {SCALE, VIEW_PLANE, 0.25f, false, "Scale | x/y/z: 0.25"},
        {SCALE, VIEW_PLANE, 1.f, false, "Scale | x/y/z: 1"},
        {SCALE, LZ, 1.f / 3.f, false, "Scale | local z: 0.333333"},
        {SCALE, GY, 12345678.f, false, "Scale | y: 1.23457e+07"},
        {TRANSLATE, GX, 0.f, true, "Translation | x: undef"},
        {NO_MOVE, GY, 1.f, false, "y: 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transform_status_text(c.mode, c.axis, c.value, c.undefined).toStdString(),
                  c.text);
}
