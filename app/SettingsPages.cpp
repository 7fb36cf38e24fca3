/*
 * Moves the configuration between the three setting pages, the globals g_strWelcome1,
 * g_strWelcome2 and g_UserChars, and a SettingsImage. read() gathers WorkingValues, and
 * buildImage() encodes them into the held image. adopt() stores an image and shows its decoded
 * values. resetAll() returns every page to the factory defaults.
 */
#include "app/SettingsPages.h"

#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "settings/WelcomeBuffers.h"

#include <algorithm>

namespace {

template <std::size_t N> void copyWelcome(const std::string& buffer, std::array<std::uint8_t, N>& out)
{
    // The array is zeroed first, so a shorter welcome text leaves the rest of it zero; a longer
    // text is cut to N bytes.
    out.fill(0);
    std::copy_n(buffer.begin(), std::min(buffer.size(), N), out.begin());
}

template <std::size_t N> std::string welcomeText(const std::array<std::uint8_t, N>& bytes)
{
    // All N bytes become the string, trailing zeros included.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

SettingsPages::SettingsPages(CCommandPage& command, CWelcomePage& welcome, CUserCharPage& userChar)
    : m_pageCommand(command), m_pageWelcome(welcome), m_pageUserChar(userChar)
{
}

const SettingsImage& SettingsPages::buildImage()
{
    encodeImage(read(), m_image);
    return m_image;
}

void SettingsPages::adopt(const SettingsImage& image)
{
    // The image is stored before decoding, so image() returns this image from then on.
    m_image = image;
    show(decodeImage(m_image));
}

WorkingValues SettingsPages::read()
{
    m_pageCommand.ReadSelections();
    WorkingValues values;
    values.charType = m_pageCommand.m_nCharType;
    values.commandMode = m_pageCommand.m_nCommandMode;
    values.baudRate = m_pageCommand.m_nBaudRate;
    values.passthru = m_pageCommand.m_nPassthru;
    copyWelcome(g_strWelcome1, values.welcome1);
    copyWelcome(g_strWelcome2, values.welcome2);
    m_pageUserChar.ReadCharFields();
    values.userChars = g_UserChars;
    return values;
}

void SettingsPages::show(const WorkingValues& values)
{
    // The lists not named by the values have no say here: all four come from them.
    m_pageCommand.ReadSelections();
    m_pageCommand.m_nBaudRate = values.baudRate;
    m_pageCommand.m_nCharType = values.charType;
    m_pageCommand.m_nCommandMode = values.commandMode;
    m_pageCommand.m_nPassthru = values.passthru;
    m_pageCommand.ShowSelections();

    g_strWelcome1 = welcomeText(values.welcome1);
    g_strWelcome2 = welcomeText(values.welcome2);
    m_pageWelcome.ShowWelcomeTexts();

    g_UserChars = values.userChars;
    // The current record's code is shown as upper-case hexadecimal, e.g. 0xA5 as "A5"; code 0
    // shows an empty field.
    const std::uint8_t code = UserChars::currentRecord().code;
    m_pageUserChar.m_strCharCode = code == 0 ? QString() : QString::number(code, 16).toUpper();
    // The fields are shown first because RefreshDots() reads them back from the controls.
    m_pageUserChar.ShowCharFields();
    m_pageUserChar.RefreshDots();
    // The second ShowCharFields() puts the members back into the controls after RefreshDots() has
    // run.
    m_pageUserChar.ShowCharFields();
}

void SettingsPages::showDefaultSelections(CCommandPage& page)
{
    const WorkingValues defaults = factoryDefaults();
    page.m_nCharType = defaults.charType;
    page.m_nCommandMode = defaults.commandMode;
    page.m_nBaudRate = defaults.baudRate;
    page.m_nPassthru = defaults.passthru;
    page.ShowSelections();
}

void SettingsPages::resetAll()
{
    showDefaultSelections(m_pageCommand);
    m_pageWelcome.ResetWelcomeTexts();
    m_pageUserChar.ResetUserChars();
}
