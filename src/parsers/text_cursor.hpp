#pragma once

#include <string>
#include <string_view>

namespace Loader {

/// Reads a whole file into `out` (replacing its content). False when the file
/// can't be opened or read. Readers parse the bytes in memory: far faster than
/// formatted stream input, and every read is checked.
bool read_whole_file(const std::string& path, std::string& out);

/// Forward-only cursor over text held in memory, with the token rules of the
/// standard library's formatted input (C locale). Every read says whether it
/// succeeded and never moves past the end, so malformed input cannot stall a
/// reader or make it read out of bounds.
class Text_cursor
{
public:
    Text_cursor(const char* begin, const char* end) : _pos(begin), _end(end) {}
    explicit Text_cursor(std::string_view text)
        : Text_cursor(text.data(), text.data() + text.size())
    {
    }

    /// White space of formatted input: blank, tab, newline, vertical tab, form feed, return.
    static bool is_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    /// White space that does not end a line.
    static bool is_blank(char c) { return c != '\n' && is_space(c); }

    bool at_end() const { return _pos >= _end; }
    const char* pos() const { return _pos; }
    const char* end() const { return _end; }
    void set_pos(const char* p) { _pos = p; }
    std::size_t remaining() const { return std::size_t(_end - _pos); }
    /// Next character; only valid when not at_end().
    char peek() const { return *_pos; }
    void advance() { ++_pos; }

    /// Skips white space, line ends included.
    void skip_spaces()
    {
        while (_pos < _end && is_space(*_pos))
            ++_pos;
    }
    /// Skips white space up to (not past) the next line end.
    void skip_blanks()
    {
        while (_pos < _end && is_blank(*_pos))
            ++_pos;
    }
    /// True when only blanks remain before the next line end or the end of the text.
    bool line_exhausted()
    {
        skip_blanks();
        return _pos >= _end || *_pos == '\n';
    }

    /// Next white-space delimited word, across lines; empty at the end of the text.
    std::string_view word();
    /// Next word on the current line; empty when the line has none (the line end is not consumed).
    std::string_view word_on_line();
    /// Rest of the current line; the line end is consumed, not included, and a
    /// carriage return just before it is dropped.
    std::string_view rest_of_line();

    /// Number on the current line (leading blanks skipped). On failure the cursor
    /// is left where the number should have started.
    bool float_on_line(float& out);
    bool int_on_line(int& out);
    /// Number after any white space, line ends included.
    bool next_float(float& out);
    bool next_int(int& out);

private:
    const char* _pos;
    const char* _end;
};

/// Parses a float at [p, end) as formatted stream input does: optional sign,
/// decimal digits with optional fraction and exponent. Text that is not a
/// number (nan, inf, a letter) and values beyond the float range fail. On success
/// `p` moves past the number.
bool parse_float(const char*& p, const char* end, float& out);
/// Parses an int (optional sign, decimal digits); overflow fails. On success `p`
/// moves past the number.
bool parse_int(const char*& p, const char* end, int& out);

} // namespace Loader
