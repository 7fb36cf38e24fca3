#pragma once

#include "app/SerialGroup.h"
#include "app/SettingsPages.h"
#include "app/TerminalPanel.h"
#include "link/SerialPort.h"
#include "link/TransferSession.h"

#include <QDialog>
#include <optional>

class CCommandPage;
class CUserCharPage;
class CWelcomePage;
class FileDialogs;
class MessageBoxes;
class QTabWidget;

// The main window: it builds itself from its template, owns the port, the transfer session, the
// serial group, the terminal panel and the three setting pages, and answers its own buttons:
// files, defaults and the two transfers.
class CSetupDlg : public QDialog, private TransferSession::Owner
{
    Q_OBJECT

public:
    // When the two pages behind the first tab are built. The program builds them right after the
    // window's first paint, which they do not take part in; anything that needs them before
    // (their accessors, files, transfers, defaults, choosing their tab) builds them at once.
    enum class HiddenPages
    {
        AtOnce,
        AfterFirstPaint,
    };

    CSetupDlg(MessageBoxes& messages, FileDialogs& fileDialogs, QWidget* parent = nullptr,
              HiddenPages hiddenPages = HiddenPages::AtOnce);
    ~CSetupDlg() override;

    CCommandPage& commandPage() { return *m_pageCommand; }
    CWelcomePage& welcomePage();
    CUserCharPage& userCharPage();
    TerminalPanel& terminal() { return m_terminal; }
    const TransferProtocol& protocol() const { return m_session.protocol(); }

    // The image that Save writes and a download sends, as the last build, load or upload left it.
    const SettingsImage& settingsImage();
    // Working values to the image, bytes 0..122; the reserved tail stays as it is.
    void BuildImage();
    // The one way an image reaches the pages, whether loaded or uploaded: checked as a whole; on a
    // fault its message is shown and nothing changes, the image included; otherwise it becomes
    // the image and every field goes to its page. Returns whether it was taken.
    bool ApplyImage(const SettingsImage& candidate);

    void OnAbout();
    void OnLoad();
    void OnSave();
    void OnSetAllDefault();
    void OnGetSetting();
    void OnDownloadSetting();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void buildHiddenPages();
    // Puts page in the place of the stand-in on tab index.
    void replaceStandIn(int index, QWidget* page);
    SettingsPages& settings();
    void connectButtons();
    // Pages with a preview stand taller than the tab control was drawn for.
    void growTabsToFitPages();

    // What the transfer session hands back to the window.
    bool receiveHex() override;
    void echo(const std::string& latin1) override;
    void uploadAccepted(const SettingsImage& image) override;
    const SettingsImage& imageToSend() override;
    void report(const Transfer::Outcome& outcome) override;

    MessageBoxes& m_messages;
    FileDialogs& m_fileDialogs;

    CUserCharPage* m_pageUserChar = nullptr;
    CWelcomePage* m_pageWelcome = nullptr;
    CCommandPage* m_pageCommand = nullptr;
    QTabWidget* m_tabPages = nullptr;
    SerialPort m_comm;
    TransferSession m_session;
    SerialGroup m_serial;
    TerminalPanel m_terminal;
    std::optional<SettingsPages> m_settings;
};
