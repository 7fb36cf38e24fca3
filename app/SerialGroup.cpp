/*
 * Runs the window's serial-port group. The constructor finds the controls by ID and wires the
 * open/close button, the port's loss signal and the port menu. OnOpenCom() either closes the port
 * or opens it after the PortMap and PortMenu checks, and it chooses by the button's caption. Both
 * closing paths go through showClosedState(), which re-enables the lists, disables the transfer
 * buttons and tells the TransferSession. Each item's tooltip names its device and is rebuilt from
 * PortMap.
 */
#include "app/SerialGroup.h"

#include "app/PortMenu.h"
#include "controls/MessageBoxes.h"
#include "link/LineBytes.h"
#include "link/PortMap.h"
#include "link/SerialPort.h"
#include "link/TransferSession.h"
#include "pages/CCommandPage.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>

namespace {

// The button's caption holds the open/closed state: OnOpenCom() compares it with kOpenCaption, so
// these texts must match every setText call.
const QString kOpenCaption = QStringLiteral("Open COM");
const QString kCloseCaption = QStringLiteral("Close COM");

} // namespace

SerialGroup::SerialGroup(QWidget& window, SerialPort& comm, TransferSession& session, MessageBoxes& messages)
    : QObject(&window), m_window(window), m_comm(comm), m_session(session), m_messages(messages),
      m_cboPort(Control<QComboBox>(&window, MainId::Port)),
      m_cboBaud(Control<QComboBox>(&window, MainId::PortSettings)),
      m_btnOpenCom(Control<QPushButton>(&window, MainId::OpenCom)),
      m_portMenu(new PortMenu(m_cboPort, messages))
{
    connect(m_btnOpenCom, &QPushButton::clicked, this, &SerialGroup::OnOpenCom);
    connect(&m_comm, &SerialPort::portLost, this, &SerialGroup::onPortLost);
    connect(m_portMenu, &PortMenu::choiceChanged, this, &SerialGroup::refreshPortTooltips);
    connect(m_portMenu, &PortMenu::testTextRequested, this, &SerialGroup::showTestText);
    m_cboPort->installEventFilter(this);
    m_btnOpenCom->installEventFilter(this);
}

void SerialGroup::fillLists()
{
    // Item i of the list stands for Com(i+1); OnOpenCom() and refreshPortTooltips() both rely on
    // this.
    for (int port = 1; port <= 8; ++port)
        m_cboPort->addItem(QStringLiteral("Com%1").arg(port));
    m_cboPort->setCurrentIndex(0);
    m_cboBaud->addItem(QStringLiteral("9600,n,8,1"));
    m_cboBaud->addItem(QStringLiteral("19200,n,8,1"));
    m_cboBaud->setCurrentIndex(0);
    setTransfersEnabled(false);
}

void SerialGroup::OnOpenCom()
{
    // Any caption other than kOpenCaption means the port is open, so the click closes it.
    if (m_btnOpenCom->text() != kOpenCaption) {
        m_comm.close();
        showClosedState(TransferProtocol::Closure::ByOperator);
        return;
    }
    try {
        if (m_comm.isOpen()) {
            m_messages.show(&m_window, QStringLiteral("cannot open serial port"), MessageIcon::Warning);
            return;
        }
        const auto number = static_cast<short>(m_cboPort->currentIndex() + 1);
        // The operator names a ComN, not a device: the rule of what may be opened unasked holds.
        const QString device = PortMap::portFor(number).device;
        // An unmapped ComN skips the port menu's refusal check and goes straight to open().
        if (const std::optional<QString> refusal =
                device.isEmpty() ? std::nullopt : m_portMenu->refusalToOpen(device)) {
            m_messages.show(&m_window,
                            QStringLiteral("Cannot open Com%1 (%2): %3.").arg(number).arg(device, *refusal),
                            MessageIcon::Stop);
            return;
        }
        // The line-settings text, e.g. "9600,n,8,1", is passed as it is. The controls change only
        // if open() returns without throwing, so a CommError leaves them closed.
        m_comm.open(PortTarget::com(number), m_cboBaud->itemText(m_cboBaud->currentIndex()));
        m_btnOpenCom->setText(kCloseCaption);
        m_portMenu->setPortOpen(true);
        m_cboPort->setEnabled(false);
        m_cboBaud->setEnabled(false);
        setTransfersEnabled(true);
    } catch (const CommError& error) {
        m_messages.show(&m_window, error.description(), MessageIcon::Stop);
    }
}

void SerialGroup::showClosedState(TransferProtocol::Closure closure)
{
    m_btnOpenCom->setText(kOpenCaption);
    m_portMenu->setPortOpen(false);
    m_cboPort->setEnabled(true);
    m_cboBaud->setEnabled(true);
    setTransfersEnabled(false);
    m_session.portClosed(closure);
}

void SerialGroup::onPortLost(const QString& reason)
{
    // The controls are reset before the modal message, so the window already shows the port as
    // closed while the message is up.
    showClosedState(TransferProtocol::Closure::Lost);
    m_messages.show(&m_window, reason, MessageIcon::Stop);
}

void SerialGroup::showTestText()
{
    auto* page = m_window.findChild<CCommandPage*>();
    // Without the Command Setting page or an open port, the request is ignored silently.
    if (!page || !m_comm.isOpen())
        return;
    page->ReadSelections();
    try {
        m_comm.write(LineBytes::showTestPattern(page->m_nCommandMode, page->m_nCharType));
    } catch (const CommError& error) {
        m_messages.show(&m_window, error.description(), MessageIcon::Stop);
    }
}

void SerialGroup::setTransfersEnabled(bool enabled)
{
    Control<QPushButton>(&m_window, MainId::GetSetting)->setEnabled(enabled);
    Control<QPushButton>(&m_window, MainId::DownloadSetting)->setEnabled(enabled);
}

bool SerialGroup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Tooltips are rebuilt just before they can be seen or the list opens, so a device that
    // changed in the meantime is shown. The event then passes on unchanged.
    if (type == QEvent::ToolTip || type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
        refreshPortTooltips();
    return QObject::eventFilter(watched, event);
}

void SerialGroup::refreshPortTooltips()
{
    const std::vector<PortMap::Port> ports = PortMap::allPorts();
    // Stops at whichever is smaller: the list's item count or PortMap::kPortCount.
    for (int index = 0; index < m_cboPort->count() && index < PortMap::kPortCount; ++index) {
        const PortMap::Port& port = ports[static_cast<std::size_t>(index)];
        // For an unmapped port the tip is a note, for a mapped port with no description it is the
        // device path, and otherwise it reads e.g. "/dev/ttyUSB0 (description)".
        const QString tip =
            port.device.isEmpty()        ? QStringLiteral("No serial port is mapped to Com%1").arg(index + 1)
            : port.description.isEmpty() ? port.device
                                         : QStringLiteral("%1 (%2)").arg(port.device, port.description);
        m_cboPort->setItemData(index, tip, Qt::ToolTipRole);
        // The selected item's tip also goes on the combo box and the button themselves.
        if (index == m_cboPort->currentIndex()) {
            m_cboPort->setToolTip(tip);
            m_btnOpenCom->setToolTip(tip);
        }
    }
}
