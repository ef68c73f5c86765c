// The stored layout of a task element: every section, value and list in document order.
#pragma once

#include "core/FieldTree.h"

namespace tw {

// The nine sections of a task element, over a TTask.
const FieldNodes& TaskFieldTable();

}  // namespace tw
