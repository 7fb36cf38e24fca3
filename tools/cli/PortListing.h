#pragma once

#include <QString>
#include <optional>
#include <vector>

// A port as ports lists it: Com1 to Com8 first, mapped as the window maps them, then every other
// serial device of the host, with what Qt knows of each.
struct ListedPort
{
    QString port; // "Com1".."Com8", or the device for the others
    QString
        device; // the device node; the path a ComN is mapped to when that does not exist; empty when unmapped
    bool exists = false;
    QString byId; // the /dev/serial/by-id/ link that leads to it, if any
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    QString serialNumber;
    QString manufacturer;
    QString product;
    bool console = false; // the kernel writes its console there
};

namespace PortListing {

std::vector<ListedPort> list();

} // namespace PortListing
