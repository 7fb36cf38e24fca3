#include "tools/cli/commands/Commands.h"

#include "link/PortMap.h"
#include "settings/FileName.h"
#include "settings/SettingsFile.h"
#include "tools/cli/Console.h"
#include "tools/cli/ImageComparison.h"
#include "tools/cli/PortExchange.h"
#include "tools/cli/SettingsInput.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// One side and, for a display, the upload that reads it.
struct Side
{
    SettingsSide source;
    std::unique_ptr<PortExchange> exchange;
    QString uploadPath;
};

QString deviceOf(const QString& name)
{
    const QString device = PortMap::deviceFor(name);
    const QString canonical = FileName::canonical(device);
    return canonical.isEmpty() ? device : canonical;
}

std::optional<QString> usageProblem(const std::vector<SettingsSide>& sides)
{
    const SettingsSide& a = sides[0];
    const SettingsSide& b = sides[1];
    if (a.isPort != b.isPort)
        return std::nullopt;
    if (!a.isPort && a.name == QLatin1String("-") && b.name == QLatin1String("-"))
        return QStringLiteral("standard input can be only one of the two sides");
    if (a.isPort && deviceOf(a.name) == deviceOf(b.name))
        return QStringLiteral("the display on %1 is named twice").arg(b.name);
    return std::nullopt;
}

// Both displays are read at once; returns when both exchanges have ended.
void readDisplays(std::vector<Side>& sides, const QTemporaryDir& folder, const CliOptions& options)
{
    QEventLoop loop;
    int running = 0;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        Side& side = sides[i];
        if (!side.source.isPort)
            continue;
        side.uploadPath = folder.filePath(QStringLiteral("side%1.vfd").arg(i + 1));
        side.exchange = std::make_unique<PortExchange>(side.source.name, options.baud,
                                                       std::chrono::milliseconds(options.timeoutMs));
        QObject::connect(side.exchange.get(), &PortExchange::done, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
        ++running;
        if (side.exchange->open())
            side.exchange->startUpload(side.uploadPath);
    }
    if (std::any_of(sides.begin(), sides.end(),
                    [](const Side& side) { return side.exchange && !side.exchange->finished(); }))
        loop.exec();
}

// The image a side holds, or nothing once the reason it could not be read is printed.
std::optional<SettingsImage> imageOf(const Side& side)
{
    if (side.source.isPort) {
        const PortExchange::Result& result = side.exchange->result();
        if (result.code == ExitCode::Refused) {
            // The display's own message, as it stands.
            Console::err(QStringLiteral("%1 on %2").arg(result.text, side.source.name));
            return std::nullopt;
        }
        if (result.code != ExitCode::Success) {
            Console::error(result.text);
            return std::nullopt;
        }
        const auto contents = SettingsFile::read(side.uploadPath);
        if (const QString* failure = std::get_if<QString>(&contents)) {
            Console::error(*failure);
            return std::nullopt;
        }
        const auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
        SettingsImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        return image;
    }

    const auto input = SettingsInput::readOrReport(side.source.name);
    if (std::holds_alternative<ExitCode>(input))
        return std::nullopt;
    const auto& loaded = std::get<SettingsInput::Image>(input);
    const QString shown = SettingsInput::shownName(side.source.name);
    if (loaded.fileSize < kImageSize)
        Console::error(QStringLiteral("%1 holds %2 of %3 bytes; the rest reads as zero")
                           .arg(shown)
                           .arg(loaded.fileSize)
                           .arg(kImageSize));
    // Compared all the same: the difference may be just what makes it fail.
    if (const std::optional<QString> fault = SettingsInput::fault(loaded.image)) {
        if (const std::optional<QString> kind = SettingsInput::notSettingsFile(side.source.name, loaded))
            Console::error(*kind);
        Console::err(QStringLiteral("%1 (in %2)").arg(*fault, shown));
    }
    return loaded.image;
}

QString compact(const QJsonValue& value)
{
    // A document holds an array or an object; a single value is written as the one item of an array.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// One line per difference, or one JSON array with one object per line.
void print(const std::vector<FieldDifference>& differences, bool json)
{
    if (!json) {
        for (const FieldDifference& difference : differences)
            Console::out(QStringLiteral("%1: %2 -> %3").arg(difference.field, difference.a, difference.b));
        return;
    }
    QString text = QStringLiteral("[");
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const FieldDifference& difference = differences[i];
        text += QStringLiteral("%1\n  {\"field\": %2, \"a\": %3, \"b\": %4}")
                    .arg(i == 0 ? QString() : QStringLiteral(","), compact(difference.field),
                         compact(difference.jsonA), compact(difference.jsonB));
    }
    Console::out(text + (differences.empty() ? QStringLiteral("]") : QStringLiteral("\n]")));
}

} // namespace

ExitCode runDiff(const CliOptions& options)
{
    if (const std::optional<QString> problem = usageProblem(options.sides)) {
        Console::error(*problem);
        return ExitCode::UsageError;
    }
    std::vector<Side> sides;
    for (const SettingsSide& source : options.sides)
        sides.push_back(Side{source, nullptr, QString()});

    const bool anyPort =
        std::any_of(sides.begin(), sides.end(), [](const Side& side) { return side.source.isPort; });
    std::optional<QTemporaryDir> folder;
    if (anyPort) {
        folder.emplace();
        if (!folder->isValid()) {
            Console::error(QStringLiteral("Cannot make a temporary folder: %1").arg(folder->errorString()));
            return ExitCode::IoError;
        }
        readDisplays(sides, *folder, options);
    }

    // Every side that cannot be read says so, not only the first.
    std::vector<std::optional<SettingsImage>> images;
    images.reserve(sides.size());
    for (const Side& side : sides)
        images.push_back(imageOf(side));
    if (!images[0] || !images[1])
        return ExitCode::IoError;

    // A display need not keep the reserved tail, so it is compared only between two files.
    const std::vector<FieldDifference> differences =
        ImageComparison::differences(*images[0], *images[1], !anyPort);
    print(differences, options.json);
    // 1 for "different", as diff and cmp have it.
    return differences.empty() ? ExitCode::Success : ExitCode::Refused;
}
