/*
 * Checks a buffer wrapper against what the GL itself reports: bindings, live names and stored
 * bytes. Sizes are given in elements, and the buffer type decides how many bytes one takes. The
 * data calls leave the target unbound, while mapping leaves the buffer bound until unbind(). A
 * buffer name has one owner, which moves hand on and destruction frees. Misuse and GL errors end
 * the program, so those cases run in death-test children.
 */
#include "meshes/mesh_gl_fixture.hpp"
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using Mesh_gl_fixture::buffer_bytes;

namespace {

GLint bound_to(GLenum binding)
{
    // A failed query leaves v untouched, and -1 cannot be mistaken for 0, which means nothing
    // bound.
    GLint v = -1;
    glGetIntegerv(binding, &v);
    return v;
}

// A buffer type, the query that tells what is bound to it, and the element size expected for it.
struct Target
{
    GLenum type;
    GLenum binding;
    int bytes_per_element;
};

const Target g_targets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, 4},
    {GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING, 4},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, 4},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, 4},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, 1},
    {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING, 1},
};

TEST(GlBuffer_obj, element_size_follows_the_buffer_type)
{
    for (const Target& t : g_targets) {
        SCOPED_TRACE(t.type);
        GlBuffer_obj b(int(t.type));
        EXPECT_EQ(b.size(), 0);
        EXPECT_NE(b.get_id(), 0u);
        EXPECT_EQ(bound_to(t.binding), 0) << "construction binds nothing";

        // Null data allocates storage without filling it. Twelve elements are 48 bytes in an array
        // buffer but 12 in a uniform buffer.
        b.set_data(12, nullptr, GL_STATIC_DRAW);
        EXPECT_EQ(b.size(), 12);
        EXPECT_EQ(bound_to(t.binding), 0) << "set_data unbinds";
        EXPECT_EQ(buffer_bytes(b), 12 * t.bytes_per_element);

        // The allocating constructor must use the same element size as set_data.
        GlBuffer_obj sized(5, int(t.type), GL_STREAM_DRAW);
        EXPECT_EQ(sized.size(), 5);
        EXPECT_EQ(bound_to(t.binding), 0);
        EXPECT_EQ(buffer_bytes(sized), 5 * t.bytes_per_element);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlBuffer_obj, set_data_then_get_data_round_trip)
{
    GlBuffer_obj b(GL_ARRAY_BUFFER);
    const std::vector<float> in = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f};
    b.set_data(int(in.size()), in.data(), GL_STATIC_DRAW);

    std::vector<float> out(in.size(), 0.f);
    b.get_data(0, int(in.size()), out.data());
    EXPECT_EQ(out, in);
    EXPECT_EQ(bound_to(GL_ARRAY_BUFFER_BINDING), 0);

    // The offset counts bytes, the count elements.
    std::vector<float> tail(2, 0.f);
    // 4 * sizeof(float) is 16 bytes, which skips 1 to 4, so the two elements read are 5 and 6.
    b.get_data(4 * sizeof(float), 2, tail.data());
    EXPECT_EQ(tail, (std::vector<float>{5.f, 6.f}));

    // New data replaces the storage.
    const std::vector<float> in2 = {9.f, 8.f};
    // Storage shrinks from 24 bytes to 8 rather than being overwritten in part.
    b.set_data(2, in2.data(), GL_STREAM_DRAW);
    EXPECT_EQ(buffer_bytes(b), 8);
    std::vector<float> out2(2, 0.f);
    b.get_data(0, 2, out2.data());
    EXPECT_EQ(out2, in2);
}

TEST(GlBuffer_obj, byte_buffer_round_trip)
{
    GlBuffer_obj b(GL_COPY_WRITE_BUFFER);
    const unsigned char in[5] = {1, 2, 3, 250, 7};
    b.set_data(5, in, GL_STATIC_DRAW);
    unsigned char out[5] = {0, 0, 0, 0, 0};
    // Reads 2, 3 and 250 from byte 1 on; out[3] keeping its 0 shows that nothing is written past
    // the count.
    b.get_data(1, 3, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 250);
    EXPECT_EQ(out[3], 0);
}

TEST(GlBuffer_obj, map_write_unmap_keeps_the_buffer_bound)
{
    GlBuffer_obj b(GL_ARRAY_BUFFER);
    b.set_data(4, nullptr, GL_STREAM_DRAW);

    float* ptr = nullptr;
    b.map_to(ptr, GL_WRITE_ONLY);
    ASSERT_NE(ptr, nullptr);
    // Unmapping acts on whatever is bound to the target, so the buffer has to stay bound while it
    // is mapped.
    EXPECT_EQ(bound_to(GL_ARRAY_BUFFER_BINDING), GLint(b.get_id()));
    for (int i = 0; i < 4; ++i)
        ptr[i] = float(10 * i);
    // The GL reports false here if the contents were lost while mapped. Reading back has to wait
    // for this call, since a mapped buffer cannot be read with glGetBufferSubData.
    EXPECT_TRUE(b.unmap());
    EXPECT_EQ(bound_to(GL_ARRAY_BUFFER_BINDING), GLint(b.get_id()));
    b.unbind();
    EXPECT_EQ(bound_to(GL_ARRAY_BUFFER_BINDING), 0);

    std::vector<float> out(4, -1.f);
    b.get_data(0, 4, out.data());
    EXPECT_EQ(out, (std::vector<float>{0.f, 10.f, 20.f, 30.f}));
}

TEST(GlBuffer_obj, bind_and_unbind)
{
    GlBuffer_obj b(GL_ELEMENT_ARRAY_BUFFER);
    b.bind();
    EXPECT_EQ(bound_to(GL_ELEMENT_ARRAY_BUFFER_BINDING), GLint(b.get_id()));
    b.unbind();
    EXPECT_EQ(bound_to(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
}

TEST(GlBuffer_obj, destruction_frees_the_name)
{
    GLuint id = 0;
    {
        GlBuffer_obj b(GL_ARRAY_BUFFER);
        // A generated name counts as a buffer for glIsBuffer only once it has been bound, which
        // set_data does.
        b.set_data(1, nullptr, GL_STATIC_DRAW);
        id = b.get_id();
        EXPECT_TRUE(glIsBuffer(id));
    }
    EXPECT_FALSE(glIsBuffer(id));
}

TEST(GlBuffer_obj, a_moved_buffer_owns_its_name_once)
{
    static_assert(is_move_only_v<GlBuffer_obj>, "one owner per buffer name");
    const std::vector<float> in = {1.f, 2.f, 3.f, 4.f};
    // Held by pointer so that the source can be destroyed while the target still lives.
    auto from = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
    from->set_data(4, in.data(), GL_STATIC_DRAW);
    const GLuint id = from->get_id();

    GlBuffer_obj to(std::move(*from));
    EXPECT_EQ(to.get_id(), id);
    EXPECT_EQ(to.size(), 4);
    EXPECT_EQ(to.get_type(), GLenum(GL_ARRAY_BUFFER));
    EXPECT_EQ(from->get_id(), 0u);
    EXPECT_EQ(from->size(), 0);
    from.reset();
    EXPECT_TRUE(glIsBuffer(id)); // the moved-from object deleted nothing
    std::vector<float> out(4, 0.f);
    to.get_data(0, 4, out.data());
    EXPECT_EQ(out, in);

    // An assignment deletes the buffer it replaces and leaves the source empty.
    GlBuffer_obj other(GL_ELEMENT_ARRAY_BUFFER);
    other.set_data(1, nullptr, GL_STATIC_DRAW);
    const GLuint replaced = other.get_id();
    // The type moves with the name: this element array buffer becomes an array buffer, so later
    // calls bind the right target.
    other = std::move(to);
    EXPECT_FALSE(glIsBuffer(replaced));
    EXPECT_EQ(other.get_id(), id);
    EXPECT_EQ(other.get_type(), GLenum(GL_ARRAY_BUFFER));
    EXPECT_EQ(to.get_id(), 0u);

    // A moved-from buffer can take a buffer again.
    to = std::move(other);
    EXPECT_EQ(to.get_id(), id);
    EXPECT_TRUE(glIsBuffer(id));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlBuffer_obj_death, mapping_an_unallocated_buffer_stops)
{
    // Storage can be absent in two ways, never set or set with zero elements. Both leave the size
    // at 0 and must stop before mapping.
    EXPECT_DEATH(
        {
            GlBuffer_obj b(GL_ARRAY_BUFFER);
            float* ptr = nullptr;
            b.map_to(ptr, GL_WRITE_ONLY);
        },
        "Assertion `_size_buffer > 0' failed");
    EXPECT_DEATH(
        {
            GlBuffer_obj b(GL_ARRAY_BUFFER);
            b.set_data(0, nullptr, GL_STATIC_DRAW);
            float* ptr = nullptr;
            b.map_to(ptr, GL_WRITE_ONLY);
        },
        "Assertion `_size_buffer > 0' failed");
}

TEST(GlBuffer_obj_death, gl_errors_report_the_buffer_call)
{
    // The quoted text is the call inside the wrapper, so renaming _type, _data_ratio or the
    // parameters there changes what this must match.
    EXPECT_DEATH(
        {
            GlBuffer_obj b(GL_ARRAY_BUFFER);
            b.set_data(4, nullptr, 0xFFFF);
        },
        "Source code : __glewBufferData\\(_type, nb_elt \\* _data_ratio, data, mode\\)\n"
        "Message : invalid enumerant\\(1280\\)");
    // GCC and Clang expand NULL to __null, which is how the constructor's missing data shows in
    // the text.
    EXPECT_DEATH({ GlBuffer_obj b(4, GL_ARRAY_BUFFER, 0xFFFF); },
                 "Source code : __glewBufferData\\(_type, nb_elt \\* _data_ratio, __null, mode\\)");
}

} // namespace
