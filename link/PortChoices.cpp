/*
 * Keeps one device per Com number in a function-local map that lives until the program ends;
 * choosing a number again replaces its device.
 */
#include "link/PortChoices.h"

#include <map>

namespace {

std::map<int, PortMap::Port>& choices()
{
    static std::map<int, PortMap::Port> byNumber;
    return byNumber;
}

} // namespace

void PortChoices::choose(int number, const PortMap::Port& port)
{
    choices()[number] = port;
}

void PortChoices::forget(int number)
{
    choices().erase(number);
}

std::optional<PortMap::Port> PortChoices::chosen(int number)
{
    const auto choice = choices().find(number);
    if (choice == choices().end())
        return std::nullopt;
    return choice->second;
}
