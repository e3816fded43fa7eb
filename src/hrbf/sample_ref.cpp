/*
 * Computes a sample's world frame afresh on each call.
 */
#include "hrbf/sample_ref.hpp"

Transfo Sample_ref::frame() const
{
    // The sample's list node must still exist.
    return _obj_hrbf->global_frame() * Obj_HRBF::sample_frame(*_id._it_sample);
}
