#pragma once

#include "link/PortMap.h"

#include <optional>

// The device the operator picked for a ComN in the port list's menu. It stands for that ComN,
// ahead of LUMETRA_COMN and the host's port order, until the program ends: it is kept in memory
// only, so the next run starts with none.
namespace PortChoices {

void choose(int number, const PortMap::Port& port);
// Back to the usual mapping.
void forget(int number);
std::optional<PortMap::Port> chosen(int number);

} // namespace PortChoices
