// The main window's handlers that move the whole configuration: image building and applying,
// settings files and the factory defaults.
#include "app/CSetupDlg.h"

#include "app/FileDialogs.h"
#include "app/MessageBoxes.h"
#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsImage.h"
#include "settings/WelcomeBuffers.h"

#include <algorithm>

namespace {

// Two filters separated by ";;": settings files and all files.
const QString kFileFilter = QStringLiteral("VFD Files(*.vfd);;All Files(*.*)");

// Zero-fills the field, then copies at most N bytes. Example with N = 20: a 25-character buffer
// keeps its first 20, and a 5-character one is followed by 15 zeros.
template <std::size_t N> void copyWelcome(const std::string& buffer, std::array<std::uint8_t, N>& out)
{
    out.fill(0);
    std::copy_n(buffer.begin(), std::min(buffer.size(), N), out.begin());
}

// Takes all N bytes, zeros included, so the resulting string is always N characters long.
template <std::size_t N> std::string welcomeText(const std::array<std::uint8_t, N>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

void CSetupDlg::BuildImage()
{
    // Pulls the current list choices into the page's fields before they are copied.
    m_pageCommand->ReadSelections();
    WorkingValues values;
    values.charType = m_pageCommand->m_nCharType;
    values.commandMode = m_pageCommand->m_nCommandMode;
    values.baudRate = m_pageCommand->m_nBaudRate;
    values.passthru = m_pageCommand->m_nPassthru;
    copyWelcome(g_strWelcome1, values.welcome1);
    copyWelcome(g_strWelcome2, values.welcome2);
    // Pulls the edited character fields into g_UserChars before it is copied.
    m_pageUserChar->ReadCharFields();
    values.userChars = g_UserChars;
    // Encodes into the shared global image, which Save, a download and ApplyImage all read.
    encodeImage(values, g_SettingsImage);
}

bool CSetupDlg::ApplyImage()
{
    // Checks the global image as it stands, through the same path as a loaded or uploaded one.
    return acceptImage(g_SettingsImage);
}

bool CSetupDlg::acceptImage(const SettingsImage& candidate)
{
    if (const std::optional<ImageFault> fault = findImageFault(candidate)) {
        m_messages.show(this, QString::fromLatin1(faultMessage(*fault)), MessageIcon::Warning);
        return false;
    }
    // The global is replaced only after the check has passed, so a faulty candidate leaves it
    // untouched.
    g_SettingsImage = candidate;
    applyCheckedImage();
    return true;
}

void CSetupDlg::applyCheckedImage()
{
    // Decodes the global image, which is why callers set it first.
    const WorkingValues values = decodeImage(g_SettingsImage);

    // The lists not named by the image have no say here: all four come from it.
    m_pageCommand->ReadSelections();
    // Only these four fields are overwritten. The ReadSelections call above gives every other
    // field its control's value, so ShowSelections does not reset them.
    m_pageCommand->m_nBaudRate = values.baudRate;
    m_pageCommand->m_nCharType = values.charType;
    m_pageCommand->m_nCommandMode = values.commandMode;
    m_pageCommand->m_nPassthru = values.passthru;
    m_pageCommand->ShowSelections();

    g_strWelcome1 = welcomeText(values.welcome1);
    g_strWelcome2 = welcomeText(values.welcome2);
    m_pageWelcome->ShowWelcomeTexts();

    g_UserChars = values.userChars;
    // The current record's code is shown as uppercase hex, for example 0xa5 as "A5". Code 0 gives
    // an empty field.
    const std::uint8_t code = UserChars::currentRecord().code;
    m_pageUserChar->m_strCharCode = code == 0 ? QString() : QString::number(code, 16).toUpper();
    // The fields are shown first because RefreshDots() reads them back from the controls.
    m_pageUserChar->ShowCharFields();
    m_pageUserChar->RefreshDots();
    // Shown a second time so the controls reflect whatever RefreshDots changed.
    m_pageUserChar->ShowCharFields();
}

void CSetupDlg::OnSave()
{
    const std::optional<QString> path =
        m_fileDialogs.saveFile(this, QStringLiteral("Save"), kFileFilter, QStringLiteral("txt"));
    if (!path)
        return;
    // The image is rebuilt from the pages first, so the file holds what is on screen.
    BuildImage();
    if (const std::optional<QString> failure = SettingsFile::write(*path, g_SettingsImage))
        m_messages.show(this, *failure, MessageIcon::Stop);
}

void CSetupDlg::OnLoad()
{
    const std::optional<QString> path = m_fileDialogs.openFile(this, QStringLiteral("Open"), kFileFilter);
    if (!path)
        return;
    const auto contents = SettingsFile::read(*path);
    if (const QString* failure = std::get_if<QString>(&contents)) {
        m_messages.show(this, *failure, MessageIcon::Stop);
        return;
    }
    // A short file replaces only its own bytes; the image takes them only if the result passes.
    const auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
    // Bytes beyond a short file's length keep the current image's values.
    SettingsImage candidate = g_SettingsImage;
    std::copy(bytes.begin(), bytes.end(), candidate.begin());
    // A candidate with a fault gets a warning inside acceptImage and changes nothing.
    acceptImage(candidate);
}

// Sets only the four command-page selections from the factory values. The other pages are left
// alone.
void CSetupDlg::showDefaultSelections()
{
    const WorkingValues defaults = factoryDefaults();
    m_pageCommand->m_nCharType = defaults.charType;
    m_pageCommand->m_nCommandMode = defaults.commandMode;
    m_pageCommand->m_nBaudRate = defaults.baudRate;
    m_pageCommand->m_nPassthru = defaults.passthru;
    m_pageCommand->ShowSelections();
}

// Resets all three pages: the command selections, the welcome texts and the user characters.
void CSetupDlg::OnSetAllDefault()
{
    showDefaultSelections();
    m_pageWelcome->ResetWelcomeTexts();
    m_pageUserChar->ResetUserChars();
}
