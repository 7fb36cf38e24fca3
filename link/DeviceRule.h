#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Which devices a probe or the window may open without the user naming them outright: never the
// kernel's console (the bytes would reach whoever is logged in there), never the terminal the
// program was started from (it would write into the operator's own session and switch it to raw
// 9600), and never a device that is not a serial port (a disk, a watchdog, a virtual terminal, where
// even opening can do harm). The facts are gathered at the edge (DeviceSafety); the decision is made
// here, from them alone.
namespace DeviceRule {

struct Facts
{
    bool exists = false;
    bool characterDevice = false;
    std::string name;             // the device's path below /dev, symbolic links resolved: "ttyS0", "pts/3"
    bool ttyWithHardware = false; // the kernel's tty layer drives it, with a device behind it (sysfs)
    bool console = false;         // listed in /sys/class/tty/console/active
    bool callersTerminal = false; // the same device as the controlling terminal or any of descriptors 0 to 2
};

enum class Verdict
{
    Allowed,
    Missing,
    Console,
    CallersTerminal,
    NotASerialPort,
};

namespace Detail {

inline bool isDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace Detail

// What the name alone tells: /dev/console is the console, /dev/tty is whatever terminal the caller
// has, /dev/ptmx and the virtual consoles (tty0, tty1, ...) are terminals that are not serial ports.
// listedAsConsole: the kernel lists the name among its active consoles.
inline Verdict judgeName(std::string_view name, bool listedAsConsole)
{
    if (listedAsConsole || name == "console")
        return Verdict::Console;
    if (name == "tty")
        return Verdict::CallersTerminal;
    if (name == "ptmx" || (name.substr(0, 3) == "tty" && Detail::isDigits(name.substr(3))))
        return Verdict::NotASerialPort;
    return Verdict::Allowed;
}

// Pseudo-terminals have no entry in sysfs and are serial ports to every program that opens them.
inline bool isPseudoTerminal(std::string_view name)
{
    return name.substr(0, 4) == "pts/" && Detail::isDigits(name.substr(4));
}

inline Verdict judge(const Facts& facts)
{
    if (!facts.exists)
        return Verdict::Missing;
    if (const Verdict byName = judgeName(facts.name, facts.console); byName != Verdict::Allowed)
        return byName;
    if (facts.callersTerminal)
        return Verdict::CallersTerminal;
    if (!facts.characterDevice || (!isPseudoTerminal(facts.name) && !facts.ttyWithHardware))
        return Verdict::NotASerialPort;
    return Verdict::Allowed;
}

// The reason in the words the command line and the window both use; empty for Allowed.
inline std::string_view reason(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Allowed:
        return {};
    case Verdict::Missing:
        return "the device does not exist";
    case Verdict::Console:
        return "it is the kernel's console";
    case Verdict::CallersTerminal:
        return "it is the terminal this program was started from";
    case Verdict::NotASerialPort:
        return "it is not a serial port";
    }
    return {};
}

} // namespace DeviceRule
