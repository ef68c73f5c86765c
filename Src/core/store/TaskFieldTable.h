// The stored layout of a task element: every section, value and list in document order.
#pragma once

#include "core/xml/FieldTree.h"

namespace tw {

// The nine sections of a task element, over a TTask.
const FieldNodes& TaskFieldTable();
// Only what a run changes (its start time and whether it failed), in the task's "RunTime"
// section: written alone, it leaves every other field of the element as the file has it.
const FieldNodes& TaskRunFactsFieldTable();

}  // namespace tw
