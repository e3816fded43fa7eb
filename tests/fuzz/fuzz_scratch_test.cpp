// The fuzz targets' quiet output: every stream a reader prints through goes nowhere, while the
// error descriptor, where the fuzzer and the sanitizers report, keeps working.
#include "../../fuzz/fuzz_scratch.hpp"

#include "parsers/obj_file.hpp"
#include "parsers/ppm_loader.hpp"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

[[noreturn]] void print_everywhere_after_silencing()
{
    Fuzz_scratch::silence_output();
    // The PPM reader warns through fprintf(stderr, ...), the OBJ reader through std::cerr.
    const std::string ppm = Fuzz_scratch::write("bad.ppm", "P6\n0 0\n255\n", 11);
    int w = 0, h = 0;
    int* pix = nullptr;
    Loader::Ppm_loader::read(ppm, w, h, pix);
    Loader::Obj_file obj(Fuzz_scratch::write("m.obj", "o thing\n", 8));
    std::printf("C output stream\n");
    std::fprintf(stderr, "C error stream\n");
    std::cout << "std::cout\n";
    std::cerr << "std::cerr\n";
    std::clog << "std::clog\n";
    qWarning("Qt message");
    std::fflush(nullptr);
    if (write(2, "fuzzer log\n", 11) != 11) std::_Exit(2);
    std::_Exit(0);
}

} // namespace

TEST(Fuzz_scratch_death, silence_output_quiets_every_stream_the_readers_use)
{
    EXPECT_EXIT(print_everywhere_after_silencing(), testing::ExitedWithCode(0), "^fuzzer log\n$");
}
