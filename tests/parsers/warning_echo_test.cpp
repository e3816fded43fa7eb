#include "parsers/warning_echo.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Warning_echo, long_text_is_cut_to_its_beginning)
{
    const std::string eighty(80, 'a');
    struct Case
    {
        std::string text, quoted;
    };
    const Case cases[] = {
        {"", ""},
        {"o thing", "o thing"},
        {eighty, eighty},
        {eighty + "b", eighty + "..."},
        {std::string(100000, 'z'), std::string(80, 'z') + "..."},
        // A two-byte character across the cut is left out whole ("\xc3\xa9" is an e acute).
        {std::string(79, 'a') + "\xc3\xa9" + "b", std::string(79, 'a') + "..."},
        {std::string(78, 'a') + "\xc3\xa9" + "b", std::string(78, 'a') + "\xc3\xa9..."},
        // Bytes that are no UTF-8 lose at most three more.
        {std::string(100, '\x80'), std::string(77, '\x80') + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loader::warning_echo(c.text), c.quoted) << c.text.size();
}
