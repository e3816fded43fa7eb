#pragma once

#include "hrbf/obj_hrbf.hpp"
#include "scene_tree/data.hpp"

/// The selectable handle of one sample of an HRBF object. Owned by the object.
class Sample_ref : public Data
{
public:
    Sample_ref(Obj_HRBF* owner, const Obj_HRBF::Samp_id& id) : _id(id), _obj_hrbf(owner) {}

    /// The sample's world frame: the owner's world frame times the sample's own frame (first
    /// column the normalised normal, origin the position).
    Transfo frame() const override;
    EData::Data_t type_data() const override { return EData::HRBF_SAMPLE; }
    Data* clone() const override { return nullptr; }

    const Obj_HRBF::Sample& sample() const { return *_id._it_sample; }

    Obj_HRBF::Samp_id _id;
    Obj_HRBF* _obj_hrbf;
};
