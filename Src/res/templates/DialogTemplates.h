// Every dialog template of the program, for the tools and tests that go through all of them.
#pragma once

#include <span>

#include "res/form/DialogTemplate.h"

std::span<const TDialogTemplate* const> DialogTemplates();
