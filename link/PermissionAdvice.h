#pragma once

#include <string>

// What a user refused access to a serial device can do about it, from the device's mode bits and
// the name of its group: join the group, where the group may both read and write it (and is not
// root, which would hand out far more than a port); otherwise ask an administrator. One sentence,
// said after "permission denied.".
std::string PermissionAdvice(unsigned mode, const std::string& group);
