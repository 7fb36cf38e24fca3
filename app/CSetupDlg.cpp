/*
 * Sets up the main window and routes its buttons to the setting pages and the transfer session.
 * The controls are built from the main template during member initialisation, before the serial
 * group is constructed. OnInitDialog then fills the tabs: the command page is real, and the other
 * two tabs hold sized placeholder widgets. buildHiddenPages swaps in the welcome and
 * user-character pages and creates the SettingsPages. It runs once, on a later paint, on choosing
 * a tab past the first, or through settings(), which every file, default and transfer handler
 * calls. The Owner overrides at the end are what the transfer session calls back into.
 */
#include "app/CSetupDlg.h"

#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "controls/FileDialogs.h"
#include "controls/MessageBoxes.h"
#include "pages/CCommandPage.h"
#include "pages/CUserCharPage.h"
#include "pages/CWelcomePage.h"
#include "res/ControlIds.h"
#include "res/Strings.h"
#include "res/TemplateBuilder.h"
#include "res/Templates.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileWriter.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Qt filter syntax: ";;" separates the two entries that the file dialogs offer.
const QString kFileFilter = QStringLiteral("VFD Files(*.vfd);;All Files(*.*)");

// The window must exist with all its controls before the parts that look them up.
QWidget& built(QDialog& window)
{
    const DialogTemplate& dialog = MainWindowTemplate();
    TemplateBuilder::build(&window, dialog);
    window.setWindowTitle(QString::fromLatin1(dialog.caption));
    return window;
}

// Maps the transfer message's icon to a message box icon. Warning, and any value not listed, fall
// through to the warning icon.
MessageIcon iconOf(Transfer::Icon icon)
{
    switch (icon) {
    case Transfer::Icon::Information:
        return MessageIcon::Information;
    case Transfer::Icon::Stop:
        return MessageIcon::Stop;
    case Transfer::Icon::Warning:
        break;
    }
    return MessageIcon::Warning;
}

// Milliseconds on the steady clock, truncated to 32 bits, so the value wraps after 2^32 ms, about
// 49.7 days.
std::uint32_t tickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// Members are initialised in declaration order, so built(*this) inside m_serial's initialiser runs
// after m_session is made and before m_serial and m_terminal are constructed.
CSetupDlg::CSetupDlg(MessageBoxes& messages, FileDialogs& fileDialogs, QWidget* parent,
                     HiddenPages hiddenPages)
    : QDialog(parent), m_messages(messages), m_fileDialogs(fileDialogs), m_session(m_comm, *this),
      m_serial(built(*this), m_comm, m_session, messages), m_terminal(*this, m_comm, messages)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Pins the window to the size the template build gave it. growTabsToFitPages may enlarge it
    // later.
    setFixedSize(size());
    m_tabPages = Control<QTabWidget>(this, MainId::Tabs);

    OnInitDialog();
    connectButtons();
    // With AfterFirstPaint nothing is built here, and paintEvent queues the build instead.
    if (hiddenPages == HiddenPages::AtOnce)
        buildHiddenPages();
}

CSetupDlg::~CSetupDlg() = default;

void CSetupDlg::OnInitDialog()
{
    m_terminal.UpdateData(false);

    // The About entry is reached through the window's context menu and the platform's help key.
    auto* about = new QAction(QString::fromLatin1(Strings::kAboutMenuItem), this);
    about->setShortcut(QKeySequence::HelpContents);
    about->setObjectName(QStringLiteral("about"));
    connect(about, &QAction::triggered, this, &CSetupDlg::OnAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    setWindowIcon(AppIcon::icon());

    m_serial.fillLists();

    // The pages behind the first tab stand in as empty pages of their height until they are built.
    m_pageCommand = new CCommandPage(m_tabPages);
    // Each placeholder is given the minimum height its real page will need, so the tab widget's
    // size hint already covers the taller pages before they exist.
    m_tabPages->addTab(m_pageCommand, QStringLiteral("Command Setting"));
    for (const auto& [title, height] :
         {std::pair{"Welcome Msg", CWelcomePage::minimumHeightIn(m_tabPages->font())},
          std::pair{"User Defined Character", CUserCharPage::minimumHeightIn(m_tabPages->font())}}) {
        auto* standIn = new QWidget(m_tabPages);
        standIn->setMinimumHeight(height);
        m_tabPages->addTab(standIn, QString::fromLatin1(title));
    }
    m_tabPages->setCurrentIndex(0);
    // Must run after all three tabs are added, because it measures the tab widget's size hint.
    growTabsToFitPages();
    // Choosing the second or third tab builds the real pages before they are shown. Index 0 is the
    // already-built command page.
    connect(m_tabPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index > 0)
            buildHiddenPages();
    });

    // Starts the command page at the factory defaults.
    SettingsPages::showDefaultSelections(*m_pageCommand);

    Control<QWidget>(this, MainId::Port)->setFocus();
}

void CSetupDlg::buildHiddenPages()
{
    // m_pageWelcome being set marks the build as done, which makes every later call a cheap no-op.
    if (m_pageWelcome)
        return;
    m_pageWelcome = new CWelcomePage(m_tabPages);
    m_pageUserChar = new CUserCharPage(m_messages, m_tabPages);
    // Removing and inserting tabs can move the current index, so the chosen tab is remembered and
    // restored. For example, a click on tab 2 must still show tab 2 after tabs 1 and 2 are
    // replaced.
    const int current = m_tabPages->currentIndex();
    replaceStandIn(1, m_pageWelcome);
    replaceStandIn(2, m_pageUserChar);
    m_tabPages->setCurrentIndex(current);
    // Brings the welcome page in line with the character type already selected on the command
    // page. The connection below keeps it in line afterwards.
    m_pageWelcome->SetCharType(Control<QComboBox>(m_pageCommand, CommandId::CharType)->currentIndex());
    connect(m_pageCommand, &CCommandPage::CharTypeChanged, m_pageWelcome, &CWelcomePage::SetCharType);
    connect(m_pageUserChar, &CUserCharPage::UserCharsChanged, m_pageWelcome, &CWelcomePage::RefreshPreview);
    // Created last because it takes all three pages by reference. settings() dereferences it only
    // after this call.
    m_settings.emplace(*m_pageCommand, *m_pageWelcome, *m_pageUserChar);
}

// The title is read before the tab is removed. QTabWidget::removeTab does not delete the page
// widget, so the placeholder is deleted here.
void CSetupDlg::replaceStandIn(int index, QWidget* page)
{
    QWidget* standIn = m_tabPages->widget(index);
    const QString title = m_tabPages->tabText(index);
    m_tabPages->removeTab(index);
    m_tabPages->insertTab(index, page, title);
    delete standIn;
}

void CSetupDlg::paintEvent(QPaintEvent* event)
{
    // Queued, so the build runs after this paint has finished rather than during it.
    QDialog::paintEvent(event);
    // Building is a no-op once done, so a paint or two more before the call runs costs nothing.
    if (!m_pageWelcome)
        QMetaObject::invokeMethod(this, &CSetupDlg::buildHiddenPages, Qt::QueuedConnection);
}

// Each accessor builds first, so the returned reference is never to a null page.
CWelcomePage& CSetupDlg::welcomePage()
{
    buildHiddenPages();
    return *m_pageWelcome;
}

CUserCharPage& CSetupDlg::userCharPage()
{
    buildHiddenPages();
    return *m_pageUserChar;
}

SettingsPages& CSetupDlg::settings()
{
    buildHiddenPages();
    return *m_settings;
}

// Example: if the size hint asks for 300 pixels and the tab widget is 260, both the tab widget and
// the window grow by 40.
void CSetupDlg::growTabsToFitPages()
{
    // Pages with a preview stand taller than the tab control was drawn for: the tab control and the
    // window grow downwards by the difference and every control stays where it is.
    const int grow = m_tabPages->minimumSizeHint().height() - m_tabPages->height();
    // A tab widget that is already tall enough keeps its size. It is never shrunk.
    if (grow <= 0)
        return;
    m_tabPages->resize(m_tabPages->width(), m_tabPages->height() + grow);
    setFixedSize(width(), height() + grow);
}

void CSetupDlg::connectButtons()
{
    // Connects the template button with the given id to a member handler of this window.
    const auto onClick = [this](int id, void (CSetupDlg::*handler)()) {
        connect(Control<QPushButton>(this, id), &QPushButton::clicked, this, handler);
    };
    onClick(MainId::Load, &CSetupDlg::OnLoad);
    onClick(MainId::Save, &CSetupDlg::OnSave);
    onClick(MainId::SetAllDefault, &CSetupDlg::OnSetAllDefault);
    onClick(MainId::GetSetting, &CSetupDlg::OnGetSetting);
    onClick(MainId::DownloadSetting, &CSetupDlg::OnDownloadSetting);
}

void CSetupDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

// Goes through settings(), so even a read of the image builds the hidden pages first.
const SettingsImage& CSetupDlg::settingsImage()
{
    return settings().image();
}

void CSetupDlg::BuildImage()
{
    settings().buildImage();
}

bool CSetupDlg::ApplyImage(const SettingsImage& candidate)
{
    // The candidate is checked whole before anything is touched. On a fault the warning is shown,
    // false is returned, and the current image and pages stay as they were.
    if (const std::optional<ImageFault> fault = findImageFault(candidate)) {
        m_messages.show(this, QString::fromLatin1(faultMessage(*fault)), MessageIcon::Warning);
        return false;
    }
    settings().adopt(candidate);
    return true;
}

void CSetupDlg::OnSave()
{
    const std::optional<QString> path =
        m_fileDialogs.saveFile(this, QStringLiteral("Save"), kFileFilter, QStringLiteral("txt"));
    // A cancelled dialog returns nothing and the save ends without a message.
    if (!path)
        return;
    // The image is built only once the file is known to be writable: a refused save changes nothing.
    SettingsFile::Writer file(*path);
    std::optional<QString> failure = file.open();
    if (!failure) {
        // Builds the image from the pages and commits it only after open() reported no failure. A
        // failure from either step is shown below.
        failure = file.commit(settings().buildImage());
    }
    if (failure)
        m_messages.show(this, *failure, MessageIcon::Stop);
}

void CSetupDlg::OnLoad()
{
    const std::optional<QString> path = m_fileDialogs.openFile(this, QStringLiteral("Open"), kFileFilter);
    if (!path)
        return;
    // Yields either an error text or the file's bytes.
    const auto contents = SettingsFile::read(*path);
    if (const QString* failure = std::get_if<QString>(&contents)) {
        m_messages.show(this, *failure, MessageIcon::Stop);
        return;
    }
    // A short file replaces only its own bytes.
    const auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
    // Starts from the current image, so bytes past the end of a short file keep their present
    // values.
    SettingsImage candidate = settings().image();
    std::copy(bytes.begin(), bytes.end(), candidate.begin());
    // The result is not needed here: a faulty file has already produced its warning inside
    // ApplyImage.
    ApplyImage(candidate);
}

void CSetupDlg::OnSetAllDefault()
{
    settings().resetAll();
}

void CSetupDlg::OnGetSetting()
{
    try {
        // CommError from the session is shown as a stop message. Any other exception passes on.
        m_session.requestUpload();
    } catch (const CommError& error) {
        m_messages.show(this, error.description(), MessageIcon::Stop);
    }
}

void CSetupDlg::OnDownloadSetting()
{
    try {
        // The current tick is handed to the session with the download request.
        m_session.requestDownload(tickCount());
    } catch (const CommError& error) {
        m_messages.show(this, error.description(), MessageIcon::Stop);
    }
}

bool CSetupDlg::receiveHex()
{
    return m_terminal.receiveHex();
}

void CSetupDlg::echo(const std::string& latin1)
{
    m_terminal.echo(latin1);
}

// An uploaded image passes the same check as a loaded file before it reaches the pages.
void CSetupDlg::uploadAccepted(const SettingsImage& image)
{
    ApplyImage(image);
}

// Rebuilds from the pages on every send, so the display receives the values shown at that moment.
const SettingsImage& CSetupDlg::imageToSend()
{
    return settings().buildImage();
}

// The session's outcome is turned into text and icon here and shown over this window.
void CSetupDlg::report(const Transfer::Outcome& outcome)
{
    const Transfer::Message message = Transfer::messageFor(outcome);
    m_messages.show(this, QString::fromStdString(message.text), iconOf(message.icon));
}
