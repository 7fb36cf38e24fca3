#include "tools/cli/commands/Commands.h"

#include "link/LineBytes.h"
#include "settings/CommandLists.h"
#include "tools/cli/Console.h"
#include "tools/cli/DisplayExchanges.h"
#include "tools/cli/PortNames.h"
#include "tools/cli/WelcomeText.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

using namespace DisplayExchanges;

namespace {

constexpr qsizetype kRowLength = static_cast<qsizetype>(LineBytes::kRowLength);

// As a person counts them: \xHH is one character, and so is a character beyond the 16-bit range.
qsizetype characterCount(const QString& line)
{
    static const QRegularExpression escape(QStringLiteral("\\\\x[0-9A-Fa-f]{2}"));
    QString counted = line;
    counted.replace(escape, QStringLiteral("_"));
    return static_cast<qsizetype>(counted.toStdU32String().size());
}

QString nameOf(std::span<const std::string_view> list, std::int32_t index)
{
    return QString::fromUtf8(CommandLists::entry(list, index).value_or(std::string_view{}));
}

// The bytes that clear the display and show the two rows, or what keeps them from being shown.
std::variant<std::vector<std::uint8_t>, QString> bytesToShow(const QStringList& lines, std::int32_t mode,
                                                             std::int32_t charType)
{
    if (lines.isEmpty())
        return LineBytes::showTestPattern(mode, charType);
    const QStringList& rows = lines;
    std::array<LineBytes::Row, 2> encoded{};
    for (qsizetype i = 0; i < 2; ++i) {
        const QString text = i < rows.size() ? rows[i] : QString();
        auto bytes = WelcomeText::toBytes(charType, text, LineBytes::kRowLength);
        if (const QString* problem = std::get_if<QString>(&bytes))
            return QStringLiteral("LINE%1 \"%2\": %3").arg(i + 1).arg(text, *problem);
        const auto& row = std::get<std::vector<std::uint8_t>>(bytes);
        // A control byte would be taken for a command, not shown.
        if (const auto control =
                std::find_if(row.begin(), row.end(), [](std::uint8_t b) { return b < 0x20; });
            control != row.end())
            return QStringLiteral("LINE%1 \"%2\": \\x%3 is a control code, not a character")
                .arg(i + 1)
                .arg(text, QString::number(*control, 16).rightJustified(2, QLatin1Char('0')).toUpper());
        std::copy(row.begin(), row.end(), encoded[static_cast<std::size_t>(i)].begin());
    }
    return LineBytes::showTwoRows(mode, encoded[0], encoded[1]);
}

QString shownText(std::int32_t mode, std::int32_t charType)
{
    return QStringLiteral("shown in %1, %2")
        .arg(nameOf(CommandLists::kCommandModes, mode), nameOf(CommandLists::kCharacterTypes, charType));
}

} // namespace

ExitCode runSay(const CliOptions& options)
{
    if (const std::optional<QString> twice = PortNames::duplicate(options.ports)) {
        Console::error(QStringLiteral("the display on %1 is named more than once").arg(*twice));
        return ExitCode::UsageError;
    }
    for (qsizetype i = 0; i < options.lines.size(); ++i)
        if (characterCount(options.lines[i]) > kRowLength) {
            Console::error(QStringLiteral("LINE%1 \"%2\" is longer than %3 characters")
                               .arg(i + 1)
                               .arg(options.lines[i])
                               .arg(kRowLength));
            return ExitCode::UsageError;
        }
    // Known before any display is asked: checked once for all, before anything is written.
    if (options.characterType) {
        const auto checked = bytesToShow(
            options.lines, options.mode.value_or(CommandLists::kDefaultCommandMode), *options.characterType);
        if (const QString* problem = std::get_if<QString>(&checked)) {
            Console::error(*problem);
            return ExitCode::UsageError;
        }
    }

    StopSignals stopSignals;
    installStopSignals(stopSignals);
    const std::vector<std::unique_ptr<PortExchange>> exchanges = exchangesFor(options);

    // A display whose mode or character type is left to it is read first, then shown to.
    const bool readFirst = !options.mode || !options.characterType;
    const int otherBaud = options.baud == 9600 ? 19200 : 9600;
    // A line the display's own character set cannot show, known once its settings are read.
    std::vector<std::optional<QString>> unshowable(exchanges.size());
    // Whether a display's exchange is its last one: the line is printed once it has ended.
    std::vector<bool> onLastStep(exchanges.size(), false);
    const auto show = [&](std::size_t index, std::int32_t mode, std::int32_t charType) {
        const auto bytes = bytesToShow(options.lines, mode, charType);
        if (const QString* problem = std::get_if<QString>(&bytes)) {
            unshowable[index] = *problem;
            return;
        }
        exchanges[index]->startWrite(std::get<std::vector<std::uint8_t>>(bytes), shownText(mode, charType));
    };

    // Lines go out in the order the ports were given, each as soon as those before it are known.
    std::size_t printed = 0;
    ExitCode worst = ExitCode::Success;
    const auto printReady = [&] {
        while (printed < exchanges.size() && exchanges[printed]->finished() && onLastStep[printed]) {
            const PortExchange::Result& result = exchanges[printed]->result();
            const QString& device = options.ports[static_cast<qsizetype>(printed)];
            const QString text = unshowable[printed].value_or(result.text);
            Console::out(QStringLiteral("%1: %2").arg(device, PortNames::withoutDevice(text, device)));
            worst = std::max(worst, unshowable[printed] ? ExitCode::UsageError : result.code);
            ++printed;
        }
    };
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        PortExchange* exchange = exchanges[i].get();
        QObject::connect(exchange, &PortExchange::done, exchange, [&, i, exchange] {
            if (!onLastStep[i]) {
                onLastStep[i] = true;
                const PortExchange::Result& result = exchange->result();
                if (result.code != ExitCode::Success || !result.image)
                    return printReady();
                const WorkingValues held = decodeImage(*result.image);
                show(i, options.mode.value_or(held.commandMode),
                     options.characterType.value_or(held.charType));
                if (!unshowable[i])
                    return;
            }
            printReady();
        });
    }
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        if (!exchanges[i]->open()) {
            onLastStep[i] = true;
            continue;
        }
        if (readFirst) {
            exchanges[i]->startRead(otherBaud);
        } else {
            onLastStep[i] = true;
            show(i, *options.mode, *options.characterType);
        }
    }
    waitUntilFinished(exchanges);
    printReady();
    return worst;
}
