// The MTL material library reader of Obj_file.

#include "parsers/obj_file.hpp"

#include "parsers/file_contents.hpp"
#include "parsers/input_file.hpp"
#include "parsers/text_cursor.hpp"
#include "parsers/warning_echo.hpp"

#include <cctype>
#include <iostream>
#include <iterator>
#include <utility>
#include <vector>

namespace Loader {

namespace {

// Stops at the first value that can't be read, with the earlier ones already stored: "0.5 0.2"
// with a count of 3 fills out[0] and out[1], then fails. Callers therefore pass a scratch array
// and copy it only on success.
bool floats_on_line(Text_cursor& in, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!in.float_on_line(out[i])) return false;
    return true;
}

} // namespace

// The Input_file belongs to this call and outlives the overload it is lent to.
bool Obj_file::load_mtl(const char* path)
{
    Input_file file(path);
    return load_mtl(file, path);
}

bool Obj_file::load_mtl(Input_file& file, const char* path)
{
    File_contents contents;
    if (!contents.load(file)) return false;

    // Appended once the whole library is read, and only if it did not change meanwhile; the
    // warnings wait as well (keyword position, what is wrong), so that a library cut short
    // says nothing about the zeros it read.
    std::vector<In::Material> materials;
    // Both pointers are borrowed: the first points into the text held by 'contents', the second at
    // a string literal. 'contents' must therefore stay alive until the warnings are printed.
    std::vector<std::pair<const char*, const char*>> warnings;
    // No current material until the file's first "newmtl".
    int current = -1;
    Text_cursor in(contents.text());
    while (true) {
        const std::string_view word = in.word();
        if (word.empty()) break; // end of file
        std::string keyword(word);
        // Keywords compare in lower case, so "Kd" and "KD" are the same field. The cast matters
        // because tolower is undefined for negative char values.
        for (char& c : keyword)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Only the first character is tested, so a comment needs no blank after its '#'.
        if (keyword[0] == '#') {
            in.rest_of_line();
            continue;
        }
        // A field may fail after some of its values were consumed. For "Kd 0.5 x 0.2", warn comes
        // back here and drops the whole line; otherwise the leftovers would be taken for keywords.
        const char* after_keyword = in.pos();
        auto warn = [&](const char* what) {
            in.set_pos(after_keyword);
            in.rest_of_line();
            warnings.emplace_back(word.data(), what);
        };

        if (keyword == "newmtl") {
            std::string_view name = in.word_on_line();
            In::Material mat;
            mat.name = name.empty() ? std::string("default") : std::string(name);
            // A repeated name still makes a new material; the fields that follow go to the latest
            // one.
            materials.push_back(mat);
            current = int(materials.size()) - 1;
            continue;
        }

        const bool known = keyword == "illum" || keyword == "kd" || keyword == "ka" ||
                           keyword == "ks" || keyword == "tf" || keyword == "d" ||
                           keyword == "ni" || keyword == "ns" || keyword == "map_ka" ||
                           keyword == "map_kd" || keyword == "map_ks" || keyword == "bump" ||
                           keyword == "map_bump";
        if (!known) {
            warn("could not be read");
            continue;
        }
        if (current < 0) {
            warn("comes before any newmtl and is ignored");
            continue;
        }

        // The reference lasts for this turn only: a later push_back may move the materials.
        In::Material& mat = materials[std::size_t(current)];
        bool ok = true;
        if (keyword == "illum") {
            int illum;
            if ((ok = in.int_on_line(illum))) mat.illum = illum;
        } else if (keyword == "kd" || keyword == "ka" || keyword == "ks" || keyword == "tf") {
            float rgb[3];
            // The colour reaches the material only when all three values were read, so a bad line
            // leaves the previous colour whole.
            if ((ok = floats_on_line(in, rgb, 3))) {
                float* dst = keyword == "kd"   ? mat.Kd
                             : keyword == "ka" ? mat.Ka
                             : keyword == "ks" ? mat.Ks
                                               : mat.Tf;
                for (int k = 0; k < 3; ++k)
                    dst[k] = rgb[k];
            }
        } else if (keyword == "d") {
            float d;
            // There is no separate opacity: "d 0.5" sets Tf to 0.5 0.5 0.5. Of a "d" and a "Tf" in
            // one material, the later line wins.
            if ((ok = in.float_on_line(d))) mat.Tf[0] = mat.Tf[1] = mat.Tf[2] = d;
        } else if (keyword == "ni" || keyword == "ns") {
            float value;
            if ((ok = in.float_on_line(value))) (keyword == "ni" ? mat.Ni : mat.Ns) = value;
        } else {
            // A texture file name is one word: with options, the first option.
            std::string_view name = in.word_on_line();
            if ((ok = !name.empty())) {
                std::string& dst = keyword == "map_ka"   ? mat.map_Ka
                                   : keyword == "map_kd" ? mat.map_Kd
                                   : keyword == "map_ks" ? mat.map_Ks
                                                         : mat.map_Bump;
                dst = std::string(name);
            }
        }
        if (!ok) warn("could not be read");
    }
    // This has to come after the last read of the loop and before anything is printed or appended.
    if (contents.changed()) {
        std::cerr << changed_while_read_message(path);
        return false;
    }
    const char* const end = contents.text().data() + contents.text().size();
    // The keyword and its line are read again from the text, as only their position was kept.
    for (const auto& w : warnings) {
        Text_cursor at(w.first, end);
        std::string keyword(at.word());
        for (char& c : keyword)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::cerr << "WARNING: the material field '" << warning_echo(keyword, at.rest_of_line())
                  << "' " << w.second << " in file " << path << "\n";
    }
    // Appending leaves the earlier positions unchanged, so material numbers already stored in
    // groups stay right: with 2 materials present, 3 new ones take 2 to 4.
    _mesh->materials.insert(_mesh->materials.end(), std::make_move_iterator(materials.begin()),
                            std::make_move_iterator(materials.end()));
    return true;
}

} // namespace Loader
