// What the service program does with its data: the data folder chosen as the program's
// start-up chooses it, the options and tasks loaded once it owns them, and the commands of
// the connected program carried out with the task manager.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"
#include "execution/link/ServiceLinkMessages.h"

// Chooses, makes and seeds the data folder. False when it cannot be had (already reported).
bool ChooseServiceDataFolder();

// Loads the options and the task list into the task manager, each task with its log set.
// Returns the number of tasks loaded.
int LoadServiceTasks();

// Carries out one command of the connected program.
void ExecuteServiceCommand(const tw::ServiceCommand& command);

// Reads the "Task" document of an add or modify command. False when it is not one.
bool TaskFromPayloadXml(const std::wstring& xml, TTask& task);
