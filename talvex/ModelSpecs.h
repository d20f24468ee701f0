#pragma once

#include "talvex/ModelSpec.h"
#include "talvex/TalvexExport.h"
#include "talvex/TalvexTypes.h"

#include <map>
#include <vector>

namespace CorvaneNerith::Talvex::ModelSpecs {

// Every known model, keyed by the list of model numbers that share its row; no number appears in two rows. The row
// keyed by {0} is "Unknown", the answer for every number the table does not list. Built when the library loads and
// read-only afterwards, so any thread may read it without a lock.
extern CN_TALVEX_EXPORT const std::map<std::vector<ModelNumber>, ModelSpec> models;

// A copy of the row listing the number, or of the "Unknown" row.
CN_TALVEX_EXPORT ModelSpec getModelSpec(ModelNumber modelNumber);

} // namespace CorvaneNerith::Talvex::ModelSpecs
