/*
 * Helpers that turn a CSetupDlg and its data into text a test can compare: hex dumps of byte
 * buffers, dot strings of the user-character grid, the entries of the command lists, and checks on
 * the two states of the port controls. stateOf writes out every working value of the window, one
 * line each. Session drives the window by clicking its buttons, with file dialogs answered from
 * its queue and message boxes recorded.
 */
#include "support/WindowState.h"

#include "controls/CDotButton.h"
#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "res/ControlIds.h"
#include "settings/UserCharTable.h"
#include "settings/WelcomeBuffers.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <utility>

namespace WindowState {

QByteArray bytesOf(const SettingsImage& image)
{
    // Copies every byte of the image, so the array keeps the image's full size, zero bytes
    // included.
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops the tail of a longer file that was there before. The result is true only when
    // opening succeeded and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString hexOf(const std::uint8_t* bytes, std::size_t count)
{
    // Gives lower-case pairs separated by spaces, so {0x0A, 0xFF} becomes "0a ff" and a count of
    // zero gives an empty string.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count)).toHex(' '));
}

QString hexOf(const std::string& bytes)
{
    // Takes the string's bytes up to size(), embedded zeros included, read as unsigned.
    return hexOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

QString hexOf(const SettingsImage& image)
{
    return hexOf(image.data(), image.size());
}

CDotButton* dot(const CUserCharPage& page, int row, int column)
{
    // Row and column count from 1, as in the loops of dotsOf.
    return Control<CDotButton>(&page, UserCharId::dotButtonId(row, column));
}

QString dotsOf(const CUserCharPage& page)
{
    QString dots;
    // Columns form the outer loop, so the string holds each column top to bottom before the next
    // one, kDotColumns times kDotRows characters in all.
    for (int column = 1; column <= UserCharId::kDotColumns; ++column)
        for (int row = 1; row <= UserCharId::kDotRows; ++row)
            dots += dot(page, row, column)->isLit() ? QLatin1Char('#') : QLatin1Char('.');
    return dots;
}

QString dotsOf(const std::array<std::uint8_t, 5>& columns)
{
    const UserCharRecord record{0, columns};
    QString dots;
    // Walks the same column-major order as the page overload, so a page and a byte record can be
    // compared as strings.
    for (int column = 1; column <= kDotColumns; ++column)
        for (int row = 1; row <= kDotRows; ++row)
            dots += UserChars::isDotLit(record, {row, column}) ? QLatin1Char('#') : QLatin1Char('.');
    return dots;
}

QStringList listTexts(const CCommandPage& page)
{
    QStringList texts;
    // currentText gives the entry names. stateOf compares indices instead.
    for (const int id :
         {CommandId::CharType, CommandId::CommandMode, CommandId::BaudRate, CommandId::Passthru})
        texts << Control<QComboBox>(&page, id)->currentText();
    return texts;
}

bool Session::openPort()
{
    // The check covers every box the session has recorded, so a box left over from an earlier step
    // also makes this fail.
    click(MainId::OpenCom);
    if (isOpenState(window) && messages.boxes().empty())
        return true;
    // The boxes are joined as [a] [b] so that each box's text stays readable in the warning.
    qWarning("\"Open COM\" left the port %s, with the boxes [%s]", isOpenState(window) ? "open" : "closed",
             qPrintable(messages.texts().join(QStringLiteral("] ["))));
    return false;
}

// Both states are judged by the button text and the enabled flags, so a window caught between the
// two matches neither.
bool isClosedState(const CSetupDlg& window)
{
    return Control<QPushButton>(&window, MainId::OpenCom)->text() == QLatin1String("Open COM") &&
           Control<QComboBox>(&window, MainId::Port)->isEnabled() &&
           Control<QComboBox>(&window, MainId::PortSettings)->isEnabled() &&
           !Control<QPushButton>(&window, MainId::GetSetting)->isEnabled() &&
           !Control<QPushButton>(&window, MainId::DownloadSetting)->isEnabled();
}

bool isOpenState(const CSetupDlg& window)
{
    return Control<QPushButton>(&window, MainId::OpenCom)->text() == QLatin1String("Close COM") &&
           !Control<QComboBox>(&window, MainId::Port)->isEnabled() &&
           !Control<QComboBox>(&window, MainId::PortSettings)->isEnabled() &&
           Control<QPushButton>(&window, MainId::GetSetting)->isEnabled() &&
           Control<QPushButton>(&window, MainId::DownloadSetting)->isEnabled();
}

QStringList stateOf(CSetupDlg& window)
{
    QStringList lines;
    CCommandPage& command = window.commandPage();
    // The names go into the text so that a differing line says which list it came from.
    const std::pair<CommandId::Id, const char*> lists[] = {{CommandId::CharType, "char type"},
                                                           {CommandId::CommandMode, "command mode"},
                                                           {CommandId::BaudRate, "baud rate"},
                                                           {CommandId::Passthru, "passthru"}};
    // currentIndex is -1 for a list with no current entry, and that shows here as -1.
    for (const auto& [id, name] : lists)
        lines << QStringLiteral("%1 list shows %2")
                     .arg(QLatin1String(name))
                     .arg(Control<QComboBox>(&command, id)->currentIndex());
    // The page's own members are listed beside the lists, so a list out of step with its member
    // shows up on two lines.
    lines << QStringLiteral("members %1 %2 %3 %4")
                 .arg(command.m_nCharType)
                 .arg(command.m_nCommandMode)
                 .arg(command.m_nBaudRate)
                 .arg(command.m_nPassthru);

    // The global buffers are written in hex so that zero and non-printing bytes show.
    lines << QStringLiteral("g_strWelcome1 ") + hexOf(g_strWelcome1);
    lines << QStringLiteral("g_strWelcome2 ") + hexOf(g_strWelcome2);
    const CWelcomePage& welcome = window.welcomePage();
    // Each radio line carries its control id and its checked state.
    for (const int id : {WelcomeId::Ascii1, WelcomeId::Hex1, WelcomeId::Ascii2, WelcomeId::Hex2})
        lines << QStringLiteral("radio %1 %2").arg(id).arg(Control<QRadioButton>(&welcome, id)->isChecked());
    // The cells are numbered from 1 in the text, while their control ids start at
    // WelcomeId::FirstCell.
    for (int cell = 0; cell < WelcomeId::kCellCount; ++cell)
        lines << QStringLiteral("cell %1 [%2]")
                     .arg(cell + 1)
                     .arg(Control<QLineEdit>(&welcome, WelcomeId::FirstCell + cell)->text());

    // The global character table is turned into bytes with UserChars::toBytes and written in hex.
    const auto table = UserChars::toBytes(g_UserChars);
    lines << QStringLiteral("g_UserChars ") + hexOf(table.data(), table.size());
    lines << QStringLiteral("g_nCurChar %1").arg(g_nCurChar);
    const CUserCharPage& chars = window.userCharPage();
    // Each field is shown beside its member, so a field that differs from its member shows up.
    lines << QStringLiteral("number [%1] member [%2]")
                 .arg(Control<QLineEdit>(&chars, UserCharId::Number)->text(), chars.m_strCharNumber);
    lines << QStringLiteral("code [%1] member [%2]")
                 .arg(Control<QLineEdit>(&chars, UserCharId::Code)->text(), chars.m_strCharCode);
    // The enabled states of the Prev and Next buttons.
    lines << QStringLiteral("<< %1 >> %2")
                 .arg(Control<QPushButton>(&chars, UserCharId::Prev)->isEnabled())
                 .arg(Control<QPushButton>(&chars, UserCharId::Next)->isEnabled());
    lines << QStringLiteral("dots ") + dotsOf(chars);
    return lines;
}

} // namespace WindowState
