#pragma once

#include "rendering/scene_draw_lists.hpp"
#include "utils/color.hpp"
#include "utils/transfo.hpp"

#include <memory>

class Camera;
class GlBuffer_obj;
class Node_implicit_surface;
class Obj;
class Render_context;
class Scene_tree;

/// Draws the scene of one viewport, once per paint: sorts the visible objects into draw lists,
/// clears the frame, sets the camera and a head light, polygonises every implicit surface with
/// marching cubes, depth-peels the transparent objects over them and writes their depth, then
/// draws the selection outlines, the wire overlays, the dotted links to parents and the remaining
/// objects.
///
/// Each viewport owns one, with its render context (the size-dependent GL resources, among them
/// the picking frame buffer) and its scene picker (the viewport controllers' default picker).
/// Every call needs the viewport's OpenGL context current; GUI thread only.
class Scene_renderer
{
public:
    class Scene_picker;
    class Peel_functor;

    /// tree may be null: frames are then cleared and nothing is drawn. Builds the shared
    /// marching-cubes resources.
    Scene_renderer(const Camera* cam, Scene_tree* tree, int width, int height);
    /// Releases the render context and the picker, then the shared marching-cubes resources.
    ~Scene_renderer();

    Scene_renderer(const Scene_renderer&) = delete;
    Scene_renderer& operator=(const Scene_renderer&) = delete;

    /// Draws one frame; true when another frame is wanted, which is never the case.
    bool draw();

    /// Rebuilds the draw lists and the world transformations from tree.
    void update_scene(const Scene_tree* tree);

    Render_context* render_ctx() const { return _render_ctx.get(); }
    Scene_picker* picker() const { return _picker.get(); }
    Scene_tree* tree() const { return _tree; }
    const Scene_draw_lists& lists() const { return _lists; }
    /// The base alpha handed to the depth peeler (0.5 at start).
    void set_peel_alpha(float alpha) { _peel_alpha = alpha; }

    /// First step of a frame: clears colour, depth and stencil to the background.
    void clear_background();
    /// Second step: the camera's projection and view, and a positional light at the eye.
    void setup_camera();

    // -------------------------------------------------------------------------
    /// @name Passes (they read the lists of the last update_scene)
    // -------------------------------------------------------------------------
    /// The object through its own draw(), at its world transformation.
    void draw_object(Obj* obj, const Transfo& eye) const;
    /// The zero level set of an implicit-surface object, and its white box unless it is selected.
    void draw_polygonize_obj(Obj* obj, const Transfo& eye) const;
    /// The selection outline of every selected object: a box for HRBF objects, a stencil
    /// silhouette for the others.
    void draw_outlined_objects(const Transfo& eye) const;
    /// Thick wires of obj that show only outside its filled shape; the caller has loaded the
    /// object's model-view matrix.
    void draw_object_outline(Obj* obj) const;
    /// obj as thick red wires (bright for the picker's active element); the caller has loaded the
    /// object's model-view matrix.
    void draw_object_wires(Obj* obj) const;
    /// The wire overlay of every object whose flag word asks for one.
    void draw_wired_objects(const Transfo& eye) const;
    /// A dotted red line from every registered object, visible or not, to its parent, unless the
    /// parent is the root.
    void draw_parent_dot_lines(const Transfo& eye) const;

    /// obj as the implicit surface it must be (render mode EObj::IMPLICIT, or an HRBF object);
    /// stops with a message naming the object otherwise.
    static Node_implicit_surface* implicit_surface(Obj* obj);

private:
    /// Copies the depth of the frame drawn so far (width x height pixels from the bottom left)
    /// into a pixel buffer of one float per pixel.
    static void read_depth_into(const GlBuffer_obj& pbo, int width, int height);
    /// Loads eye times the object's world transformation as the model-view matrix.
    void load_object_matrix(const Obj* obj, const Transfo& eye) const;
    /// The surface's box as lines of the given colour and width, unless the box cannot be drawn
    /// (empty or not finite).
    static void draw_box_of(const Node_implicit_surface* surface, const Color& color,
                            float line_width);

    std::unique_ptr<Render_context> _render_ctx;
    const Camera* _cam;
    std::unique_ptr<Scene_picker> _picker;
    Scene_tree* _tree;
    Scene_draw_lists _lists;
    /// Base alpha handed to the depth peeler.
    float _peel_alpha;
};
