#pragma once

// Screenshot writer: reads the colour buffer of the current context and writes it
// as a numbered image file (<dir>/<name>_0000.bmp, _0001, ...) through Qt.

#include <string>
#include <vector>

/// It cannot be copied (two writers would write the same numbered files); it can be moved.
class GlShoot
{
public:
    /// Sizes must not be negative.
    GlShoot(int size_x, int size_y, const std::string& dir, const std::string& name);

    GlShoot(const GlShoot&) = delete;
    GlShoot& operator=(const GlShoot&) = delete;
    GlShoot(GlShoot&&) noexcept = default;
    GlShoot& operator=(GlShoot&&) noexcept = default;

    /// New size of the area read from the lower-left corner; the buffer is reallocated.
    /// Negative sizes are refused before anything is allocated.
    void set_img_size(int size_x, int size_y);

    /// Reads the area into the buffer and counts one frame more.
    void gl_shoot();

    /// gl_shoot(), then writes the frame as "<prefix>NNNN.bmp"; a failed write prints a
    /// warning on the standard output and leaves a gap in the numbering.
    void shoot();

    /// Name of the frame just read: prefix, the frame number padded to four digits (all
    /// digits above 9999), ".", ext.
    std::string get_file_name(const std::string& ext) const;

    int get_frame_nb() const { return _frame_nb; }

private:
    int _size_x, _size_y;
    std::vector<unsigned char> _buffer; ///< RGB rows, bottom row first
    std::string _prefix;                ///< dir + "/" + name + "_"
    int _frame_nb;                      ///< frames read so far
};
