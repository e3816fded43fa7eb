#include "rendering/scene_renderer_picker.hpp"

#include "rendering/marching_cubes/marching_cubes_cpu.hpp"
#include "scene_tree/obj_draw_guards.hpp"
#include "scene_tree/scene_tree.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"
#include "utils/gl_utils/glprojection_save.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cassert>
#include <list>

/// The tree whose objects are being deleted, only while Scene_picker::remove runs (the removal
/// callback has no context argument).
static Scene_tree* g_remove_func_attr_tree = nullptr;

namespace {

/// A render mode that no EObj value names: such objects are neither drawn for picking nor
/// selected by select-all.
const int k_unpicked_render_mode = 2;

bool is_obj(const Data* d)
{
    return d != nullptr && d->type_data() == EData::OBJECT;
}

void select_func(Data* d, bool state)
{
    // Each operation checks its own elements, so that a failure names the operation misused.
    assert(is_obj(d));
    static_cast<Obj*>(d)->_is_selected = state;
}

void transfo_fun(Obj* obj, const Transfo& tr)
{
    obj->transform(tr);
}

/// f(object, tr) on each object of the set that has no ancestor in the set.
void transfo_functor(const Data_set& set, const Transfo& tr, const Scene_tree* tree,
                     void (*f)(Obj*, const Transfo&))
{
    std::list<Obj*> candidates;
    for (Data* d : set) {
        assert(is_obj(d));
        candidates.push_back(static_cast<Obj*>(d));
    }
    std::list<Obj*> kept;
    tree->top_level_objs(candidates, kept, nullptr);
    for (Obj* o : kept)
        f(o, tr);
}

void remove_func(Data* d)
{
    if (!is_obj(d)) return;
    g_remove_func_attr_tree->delete_obj(static_cast<Obj*>(d));
}

} // namespace

Scene_renderer::Scene_picker::Scene_picker(Scene_renderer* renderer, Scene_tree* tree)
    : Picker(), Scene_tree_listener(), _renderer(renderer)
{
    listen(tree);
}

Scene_renderer::Scene_picker::~Scene_picker() {}

void Scene_renderer::Scene_picker::obj_removed(Obj* obj)
{
    if (obj == _active) set_active(nullptr);
    _selected.erase(obj);
}

// -----------------------------------------------------------------------------

bool Scene_renderer::Scene_picker::select(Data_set& res, const Vec2i_cu& pos, const Params& params)
{
    Scene_tree* scene = tree();
    if (scene == nullptr) return false;
    assert(_renderer != nullptr);
    assert(params.pick_fbo != nullptr);
    _renderer->update_scene(scene);
    const Transfo eye = params.camera.get_eye_transfo();
    const Transfo proj = params.camera.get_proj_transfo();
    GlPick_FBO* fbo = params.pick_fbo;

    std::vector<Obj*> table(scene->_objs.size(), nullptr);
    Use_shader_guard no_shader(false);

    // The projection is loaded here, until the pick has been read back.
    const GLProjectionSave projection(proj.transpose().m);

    Transfo mvp = (proj * eye).transpose();
    fbo->begin(pos.x, pos.y, mvp.m);
    {
        GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
        GLEnabledSave texture(GL_TEXTURE_2D, true, GL_FALSE);
        GLEnabledSave color_material(GL_COLOR_MATERIAL, true, GL_FALSE);
        // The nearest object must win whatever the state the caller left.
        GLEnabledSave depth_test(GL_DEPTH_TEST, true, GL_TRUE);
        for (size_t i = 0; i < scene->_objs.size(); ++i) {
            Obj* obj = scene->_objs[i];
            table[i] = obj;
            if ((obj->_flags & EObj::PICKABLE) == 0) continue;
            Obj_flags_guard flags(obj, EObj::VISIBLE | EObj::PICKABLE);
            fbo->set_name(unsigned(i));
            glAssert(glPushMatrix());
            if (obj->type_object() == EObj::HRBF && obj->_render_mode == EObj::IMPLICIT) {
                // Its surface, coarsely polygonised, then its own drawing, under the same id.
                _renderer->load_object_matrix(obj, eye);
                Marching_cubes::render_scalar_field_cpu(implicit_surface(obj),
                                                        Vec3i_cu(16, 16, 16));
                _renderer->draw_object(obj, eye);
            } else if (obj->_render_mode != k_unpicked_render_mode) {
                _renderer->draw_object(obj, eye);
            }
            glAssert(glPopMatrix());
        }
    }
    const GlPick_FBO::Ids ids = fbo->end();

    res.clear();
    if (ids._name_id < 0) return false;
    assert(ids._name_id < int(table.size()));
    res.insert(table[ids._name_id]);
    return true;
}

void Scene_renderer::Scene_picker::set_selected(const Data_set& set, bool state)
{
    set_selected_fun(set, state, select_func);
}

void Scene_renderer::Scene_picker::set_selected_all(bool state)
{
    Scene_tree* scene = tree();
    if (!state) {
        if (_selected.empty()) return;
        _selected.clear();
    }
    if (scene == nullptr) return;
    for (Obj* o : scene->_objs) {
        if (o->_render_mode == k_unpicked_render_mode || (o->_flags & EObj::PICKABLE) == 0)
            continue;
        o->_is_selected = state;
        if (state) _selected.insert(o);
    }
}

void Scene_renderer::Scene_picker::transform(const Data_set& set, const Transfo& tr)
{
    assert(tree() != nullptr);
    transfo_functor(set, tr, tree(), transfo_fun);
}

void Scene_renderer::Scene_picker::save_transform(const Data_set& set, Saved_frames& out)
{
    out.clear();
    out.reserve(set.size());
    for (Data* d : set) {
        assert(is_obj(d));
        out.emplace_back(d, static_cast<Obj*>(d)->_local_frame);
    }
}

void Scene_renderer::Scene_picker::load_transform(const Saved_frames& v)
{
    for (const auto& p : v) {
        assert(is_obj(p.first));
        static_cast<Obj*>(p.first)->_local_frame = p.second;
    }
}

void Scene_renderer::Scene_picker::set_parent(const Data_set& set, Data* parent)
{
    Scene_tree* scene = tree();
    assert(scene != nullptr);
    assert(parent == nullptr || is_obj(parent));
    Obj* new_parent = static_cast<Obj*>(parent);
    std::list<Obj*> candidates;
    for (Data* d : set) {
        assert(is_obj(d));
        Obj* o = static_cast<Obj*>(d);
        // The parent itself and its ancestors would make a cycle.
        if (o == new_parent || scene->has(new_parent, o)) continue;
        candidates.push_back(o);
    }
    std::list<Obj*> kept;
    scene->top_level_objs(candidates, kept, nullptr);
    for (Obj* o : kept)
        scene->move_subtree(o, new_parent);
}

void Scene_renderer::Scene_picker::remove(const Data_set& set)
{
    Scene_tree* scene = tree();
    if (scene == nullptr) return;
    g_remove_func_attr_tree = scene;
    // Every listener of the tree, this picker included, drops each object before it is deleted.
    remove_fun(set, remove_func);
    g_remove_func_attr_tree = nullptr;
}
