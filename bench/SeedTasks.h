// tw-bench seed-tasks HOME COUNT: the data folder below HOME/Documents with COUNT tasks.
#pragma once

#include <string>

int SeedTasks(const std::string& home, int count);
