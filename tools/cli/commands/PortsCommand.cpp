/*
 * Implements ports: lists the serial ports and prints one line or one JSON object per listed port.
 * With --probe, it also asks every existing device at once whether a display answers. probe fills
 * a map keyed by device path, so several port names that map to one device share a single exchange
 * and a single finding. findingFor looks up that finding for line and json.
 */
#include "tools/cli/commands/Commands.h"

#include "link/DeviceSafety.h"
#include "settings/CommandLists.h"
#include "tools/cli/Console.h"
#include "tools/cli/ImageReport.h"
#include "tools/cli/JsonLine.h"
#include "tools/cli/PortExchange.h"
#include "tools/cli/PortListing.h"
#include "tools/cli/PortNames.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <memory>
#include <span>

namespace {

// What a probe found on one device.
struct Finding
{
    // Set only when the read succeeded.
    std::optional<SettingsImage> display;
    // The speed the exchange ended on. It stays 0 for a device that DeviceSafety refused.
    int baud = 0;
    QString error; // why it could not be asked
};

QJsonValue textOrNull(const QString& text)
{
    // An empty text becomes JSON null, so a script can test for absence rather than for an empty
    // string.
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonValue hexOrNull(const std::optional<quint16>& id)
{
    // Four lower-case hex digits: 1027 gives "0403".
    return id ? QJsonValue(QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0'))) : QJsonValue();
}

QString details(const ListedPort& port)
{
    QStringList parts;
    // Only non-empty details are joined, so a port with none gives an empty string and line adds
    // no brackets.
    for (const QString& text : {port.manufacturer, port.product})
        if (!text.isEmpty())
            parts << text;
    // USB ids are shown only when both the vendor and the product id are known.
    if (port.vendorId && port.productId)
        parts << QStringLiteral("USB %1:%2")
                     .arg(*port.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(*port.productId, 4, 16, QLatin1Char('0'));
    if (!port.serialNumber.isEmpty())
        parts << QStringLiteral("serial %1").arg(port.serialNumber);
    if (!port.byId.isEmpty())
        parts << port.byId;
    if (port.console)
        parts << QStringLiteral("the kernel's console");
    return parts.join(QStringLiteral(", "));
}

QString displayText(const SettingsImage& image, int baud)
{
    const auto name = [](std::span<const std::string_view> list, std::uint8_t index) {
        // An index outside the list shows as "?".
        return QString::fromStdString(std::string(CommandLists::entry(list, index).value_or("?")));
    };
    const std::span<const std::uint8_t> welcome1(image.data() + ImageOffset::Welcome1, kWelcome1Length);
    return QStringLiteral("display at %1: %2, %3, %4")
        .arg(baud)
        .arg(name(CommandLists::kCharacterTypes, image[ImageOffset::CharType]),
             name(CommandLists::kCommandModes, image[ImageOffset::CommandMode]),
             QString::fromStdString(ImageReport::quoted(welcome1)));
}

QString line(const ListedPort& port, const Finding* finding)
{
    QString text = port.port;
    // An unmapped port stops here, without details.
    if (port.device.isEmpty())
        return text + QStringLiteral(": no device is mapped to it");
    if (port.port != port.device)
        text += QStringLiteral(": ") + port.device;
    const QString about = details(port);
    if (!about.isEmpty())
        text += QStringLiteral(" (%1)").arg(about);
    if (!port.exists)
        return text + QStringLiteral(": the device does not exist");
    // Without --probe, or for a device with no finding, the line ends after the details.
    if (!finding)
        return text;
    // The error goes through withoutDevice together with the device, which this line has already
    // named.
    if (!finding->error.isEmpty())
        return text + QStringLiteral(": ") + PortNames::withoutDevice(finding->error, port.device);
    return text + QStringLiteral(": ") +
           (finding->display ? displayText(*finding->display, finding->baud) : QStringLiteral("no display"));
}

QString json(const ListedPort& port, const Finding* finding, bool probed)
{
    std::vector<JsonLine::Member> members{
        {QStringLiteral("port"), port.port},
        {QStringLiteral("device"), textOrNull(port.device)},
        {QStringLiteral("by_id"), textOrNull(port.byId)},
        {QStringLiteral("vid"), hexOrNull(port.vendorId)},
        {QStringLiteral("pid"), hexOrNull(port.productId)},
        {QStringLiteral("serial"), textOrNull(port.serialNumber)},
        {QStringLiteral("manufacturer"), textOrNull(port.manufacturer)},
        {QStringLiteral("product"), textOrNull(port.product)},
        {QStringLiteral("exists"), port.exists},
    };
    // The display and error keys appear only after a probe, so a plain listing has neither.
    if (probed) {
        QJsonValue display;
        if (finding && finding->display) {
            // The image report is parsed back into an object so that the baud can be added to it.
            QJsonObject settings =
                QJsonDocument::fromJson(QByteArray::fromStdString(ImageReport::json(*finding->display)))
                    .object();
            settings.insert(QStringLiteral("baud"), finding->baud);
            display = settings;
        }
        members.emplace_back(QStringLiteral("display"), display);
        // Every existing device gets a finding in probe, so a port without one is either unmapped
        // or missing, and the reason is rebuilt from the port.
        const QString error = finding                 ? finding->error
                              : port.device.isEmpty() ? QStringLiteral("no device is mapped to it")
                                                      : QStringLiteral("the device does not exist");
        members.emplace_back(QStringLiteral("error"), textOrNull(error));
    }
    return JsonLine::object(members);
}

// Asks every device at once; the whole probe takes about one time-out.
std::map<QString, Finding> probe(const std::vector<ListedPort>& ports, const CliOptions& options)
{
    std::map<QString, Finding> findings;
    std::map<QString, std::unique_ptr<PortExchange>> exchanges;
    // Without --baud each speed has half the time, so that both fit into one time-out.
    const bool bothSpeeds = !options.baudGiven;
    // With both speeds, the read starts at 9600 and startRead is given 19200. With --baud, it is
    // given 0.
    const int first = bothSpeeds ? 9600 : options.baud;
    const std::chrono::milliseconds perSpeed(
        std::max(bothSpeeds ? options.timeoutMs / 2 : options.timeoutMs, 1));
    const DeviceSafety::Surroundings surroundings = DeviceSafety::current();
    for (const ListedPort& port : ports) {
        // A device already reached through another port name is asked only once.
        if (!port.exists || findings.contains(port.device) || exchanges.contains(port.device))
            continue;
        // A device that DeviceSafety refuses is recorded with the reason and is never opened.
        if (const std::optional<QString> refusal = DeviceSafety::refusal(port.device, surroundings)) {
            findings[port.device].error = QStringLiteral("not probed: ") + *refusal;
            continue;
        }
        exchanges[port.device] = std::make_unique<PortExchange>(port.device, first, perSpeed);
    }

    QEventLoop loop;
    // This checks whether every exchange has finished, rather than counting done signals, so it
    // holds however many signals arrive.
    const auto allDone = [&exchanges] {
        return std::all_of(exchanges.begin(), exchanges.end(),
                           [](const auto& entry) { return entry.second->finished(); });
    };
    for (const auto& [device, exchange] : exchanges) {
        QObject::connect(
            exchange.get(), &PortExchange::done, &loop,
            [&] {
                if (allDone())
                    loop.quit();
            },
            Qt::QueuedConnection);
        if (exchange->open())
            exchange->startRead(bothSpeeds ? 19200 : 0);
    }
    // With no exchanges, or all of them already finished, the loop is not entered.
    if (!allDone())
        loop.exec();

    for (const auto& [device, exchange] : exchanges) {
        const PortExchange::Result& result = exchange->result();
        Finding& finding = findings[device];
        // An IoError keeps its reason. Any other failure leaves both display and error empty,
        // which line shows as "no display".
        if (result.code == ExitCode::IoError)
            finding.error = result.text;
        else if (result.code == ExitCode::Success)
            finding.display = result.image;
        // The baud is taken from the exchange after it ends, since with both speeds it may differ
        // from the starting speed.
        finding.baud = exchange->baud();
    }
    return findings;
}

} // namespace

ExitCode runPorts(const CliOptions& options)
{
    const std::vector<ListedPort> ports = PortListing::list();
    std::map<QString, Finding> findings;
    if (options.probe)
        findings = probe(ports, options);

    const auto findingFor = [&](const ListedPort& port) -> const Finding* {
        // A missing device never has a finding; line and json then report it from the port alone.
        if (!options.probe || !port.exists)
            return nullptr;
        const auto found = findings.find(port.device);
        return found == findings.end() ? nullptr : &found->second;
    };
    if (!options.json) {
        for (const ListedPort& port : ports)
            Console::out(line(port, findingFor(port)));
        return ExitCode::Success;
    }
    QStringList objects;
    for (const ListedPort& port : ports)
        objects << QStringLiteral("  ") + json(port, findingFor(port), options.probe);
    // The array is built whole, with commas only between objects. An empty list gives "[", an
    // empty line and "]".
    Console::outText(QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n"));
    return ExitCode::Success;
}
