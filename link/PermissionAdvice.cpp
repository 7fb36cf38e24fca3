/*
 * Picks one of two sentences for a user who was refused a serial device.
 */
#include "link/PermissionAdvice.h"

namespace {

constexpr unsigned kGroupReadWrite = 0060;

} // namespace

std::string PermissionAdvice(unsigned mode, const std::string& group)
{
    // Mode 0660 passes and 0640 fails. "0" is refused along with "root", because a group without a
    // name is given by its number.
    const bool groupMayReadAndWrite = (mode & kGroupReadWrite) == kGroupReadWrite;
    if (groupMayReadAndWrite && !group.empty() && group != "root" && group != "0")
        return "The device belongs to the group \"" + group + "\"; add your user to it (sudo usermod -aG " +
               group + " $USER), then log out and in again.";
    return "No group of the device may both read and write it; an administrator must grant your user access "
           "to it.";
}
