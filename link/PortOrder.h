#pragma once

#include <string>
#include <vector>

// Orders the host's serial device names the way ports are numbered Com1, Com2, ...: built-in
// ports (ttyS*) first, then USB adapters (ttyUSB*), then modems (ttyACM*), each by number; other
// kinds follow by name. Left out are the kernel's active consoles (the names listed in
// /sys/class/tty/console/active, such as "tty0 ttyS0"), whose port carries the system's own
// messages and login, and terminals that are not serial ports: virtual consoles (tty1, ...),
// console, tty and ptmx (DeviceRule::judgeName).
std::vector<std::string> OrderSerialPorts(std::vector<std::string> names,
                                          const std::vector<std::string>& consoles);
