#pragma once

#include "utils/transfo.hpp"

namespace EData {
/// Kind of a selectable element; test it before casting a Data.
enum Data_t {
    OBJECT = 0,     ///< an Obj
    HRBF_SAMPLE = 3 ///< a Sample_ref
};
} // namespace EData

/// Anything a picker can select and transform: a scene object or one HRBF sample.
class Data
{
public:
    virtual ~Data() {}

    /// World frame of the element.
    virtual Transfo frame() const = 0;

    virtual EData::Data_t type_data() const = 0;

    /// Every element kind returns null; nothing copies elements through it.
    virtual Data* clone() const = 0;
};
