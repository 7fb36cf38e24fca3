// The main window's side of the serial link: opening the port, the two exchanges with the
// display, and the hidden terminal panel.
#include "app/CSetupDlg.h"

#include "app/ControlIds.h"
#include "app/MessageBoxes.h"
#include "link/HexText.h"
#include "link/PortMap.h"
#include "res/TemplateBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <chrono>
#include <utility>

namespace {

// The button's caption also serves as the port state: OnOpenCom compares against kOpenCaption to
// decide whether to open or close.
const QString kOpenCaption = QStringLiteral("Open COM");
const QString kCloseCaption = QStringLiteral("Close COM");

// Information and Stop map to their own icons. Warning, and anything else, gives the warning icon.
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

// The steady clock in milliseconds, cut to 32 bits, so it wraps about every 49.7 days.
std::uint32_t tickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

void CSetupDlg::OnOpenCom()
{
    // Any caption other than the open caption means the port is open, so a click closes it and
    // resets the controls.
    if (m_btnOpenCom->text() != kOpenCaption) {
        m_comm.SetPortOpen(false);
        showClosedState();
        return;
    }
    try {
        // List index 0 stands for port number 1.
        m_comm.SetCommPort(static_cast<short>(m_cboPort->currentIndex() + 1));
        m_comm.SetInputMode(1);
        m_comm.SetInBufferSize(1024);
        m_comm.SetOutBufferSize(512);
        // The baud list's item text is passed as the port's settings string.
        m_comm.SetSettings(m_cboBaud->itemText(m_cboBaud->currentIndex()));
        // If the port already reports open, a warning is shown and the buttons are left as they
        // are.
        if (m_comm.GetPortOpen()) {
            m_messages.show(this, QStringLiteral("cannot open serial port"), MessageIcon::Warning);
        } else {
            m_comm.SetPortOpen(true);
            m_btnOpenCom->setText(kCloseCaption);
            m_cboPort->setEnabled(false);
            m_cboBaud->setEnabled(false);
            // The two transfer buttons are usable only while the port is open. showClosedState
            // disables them again.
            Control<QPushButton>(this, MainId::GetSetting)->setEnabled(true);
            Control<QPushButton>(this, MainId::DownloadSetting)->setEnabled(true);
        }
        // These three calls run whether or not the port was opened above, inside the same try.
        m_comm.SetRThreshold(1);
        m_comm.SetInputLen(0);
        m_comm.GetInput();
    } catch (const CommError& error) {
        m_messages.show(this, error.description(), MessageIcon::Stop);
    }
}

// Puts every control back to the closed look and drops any bytes the session had queued.
void CSetupDlg::showClosedState()
{
    m_btnOpenCom->setText(kOpenCaption);
    m_cboPort->setEnabled(true);
    m_cboBaud->setEnabled(true);
    Control<QPushButton>(this, MainId::GetSetting)->setEnabled(false);
    Control<QPushButton>(this, MainId::DownloadSetting)->setEnabled(false);
    m_session.forgetQueuedBytes();
}

// Used when the port goes away on its own: the closed state is shown first, then the reason.
void CSetupDlg::onPortLost(const QString& reason)
{
    showClosedState();
    m_messages.show(this, reason, MessageIcon::Stop);
}

// Tooltips are refreshed at the moment the user hovers, presses or types on the port list or its
// button, so they show the current mapping. The event is always passed on to QDialog.
bool CSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_cboPort || watched == m_btnOpenCom) &&
        (type == QEvent::ToolTip || type == QEvent::MouseButtonPress || type == QEvent::KeyPress))
        refreshPortTooltips();
    // Text that arrived while the receive box was hidden is written out when the box is shown.
    if (watched == m_editReceive && type == QEvent::Show)
        flushReceiveBacklog();
    return QDialog::eventFilter(watched, event);
}

// Example: index 0 looks up Com1. With no device mapped the tip says so; with a device but no
// description the tip is the device path alone; otherwise it is "device (description)".
void CSetupDlg::refreshPortTooltips()
{
    for (int index = 0; index < m_cboPort->count(); ++index) {
        const PortMap::Port port = PortMap::portFor(index + 1);
        const QString tip =
            port.device.isEmpty()        ? QStringLiteral("No serial port is mapped to Com%1").arg(index + 1)
            : port.description.isEmpty() ? port.device
                                         : QStringLiteral("%1 (%2)").arg(port.device, port.description);
        m_cboPort->setItemData(index, tip, Qt::ToolTipRole);
        // The selected entry's tip is also put on the list itself and on the open button.
        if (index == m_cboPort->currentIndex()) {
            m_cboPort->setToolTip(tip);
            m_btnOpenCom->setToolTip(tip);
        }
    }
}

void CSetupDlg::OnGetSetting()
{
    try {
        m_session.requestUpload();
    } catch (const CommError& error) {
        m_messages.show(this, error.description(), MessageIcon::Stop);
    }
}

void CSetupDlg::OnDownloadSetting()
{
    try {
        m_session.requestDownload(tickCount());
    } catch (const CommError& error) {
        m_messages.show(this, error.description(), MessageIcon::Stop);
    }
}

bool CSetupDlg::receiveHex()
{
    // Read from the checkbox on each call and stored, so a change takes effect on the next
    // reception.
    m_bReceiveHex = Control<QCheckBox>(this, MainId::ReceiveHex)->isChecked() ? 1 : 0;
    return m_bReceiveHex != 0;
}

void CSetupDlg::applyImage()
{
    applyCheckedImage();
}

// Rebuilds the global image from the pages before handing it out.
const SettingsImage& CSetupDlg::imageToSend()
{
    BuildImage();
    return g_SettingsImage;
}

void CSetupDlg::showMessage(const Transfer::ShowMessage& message)
{
    m_messages.show(this, QString::fromStdString(message.text), iconOf(message.icon));
}

// Received text is always appended to the backlog first. It reaches the edit box at once only
// while the box is visible.
void CSetupDlg::echo(const std::string& latin1)
{
    m_receiveBacklog += QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
    if (m_editReceive->isVisible()) {
        flushReceiveBacklog();
        return;
    }
    // A hidden backlog is kept bounded. For example, if the cap were 800, a backlog of 900
    // characters loses its oldest 200 and keeps 700, which is seven eighths of the cap.
    if (m_receiveBacklog.size() > kReceiveTextCap)
        m_receiveBacklog.remove(0, m_receiveBacklog.size() - (kReceiveTextCap - kReceiveTextCap / 8));
}

QString CSetupDlg::receiveText()
{
    flushReceiveBacklog();
    return m_editReceive->toPlainText();
}

void CSetupDlg::flushReceiveBacklog()
{
    // With nothing waiting, the document is not touched.
    if (m_receiveBacklog.isEmpty())
        return;
    QTextCursor cursor(m_editReceive->document());
    cursor.movePosition(QTextCursor::End);
    // std::exchange hands over the backlog and leaves it empty in one step.
    cursor.insertText(std::exchange(m_receiveBacklog, QString()));
    // Trimmed an eighth at a time, so that a full text costs about what an empty one does.
    const int length = m_editReceive->document()->characterCount();
    if (length > kReceiveTextCap) {
        cursor.setPosition(0);
        // Selects from the start up to the point where seven eighths of the cap remain, then
        // removes that selection, which drops the oldest text.
        cursor.setPosition(length - (kReceiveTextCap - kReceiveTextCap / 8), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// Clears all three stores of received text: the field, the hidden backlog and the box.
void CSetupDlg::OnClearReceive()
{
    m_strReceive.clear();
    m_receiveBacklog.clear();
    m_editReceive->clear();
}

void CSetupDlg::OnClearSend()
{
    m_strSend.clear();
    Control<QPlainTextEdit>(this, MainId::SendText)->clear();
}

void CSetupDlg::OnSend()
{
    // Nothing is sent without an open port. The user gets a warning instead.
    if (!m_comm.GetPortOpen()) {
        m_messages.show(this, QStringLiteral("open serial port!"), MessageIcon::Warning);
        return;
    }
    // Called before m_strSend and m_bSendHex are read below.
    UpdateData(true);
    try {
        if (m_bSendHex != 0) {
            std::vector<std::uint8_t> bytes;
            // In hex mode the text is parsed into bytes, and only those bytes are sent.
            HexTextToBytes(m_strSend.toStdString(), bytes);
            m_comm.SetOutput(bytes);
        } else {
            // Line breaks go out as the carriage return and line feed the panel's text stands for.
            QString text = m_strSend;
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            // Qt replaces characters outside Latin-1 with '?' in this conversion.
            const QByteArray bytes = text.toLatin1();
            m_comm.SetOutput(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
    } catch (const CommError& error) {
        m_messages.show(this, error.description(), MessageIcon::Stop);
    }
}
