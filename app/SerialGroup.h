#pragma once

#include "link/TransferProtocol.h"

#include <QObject>
#include <QString>

class SerialPort;
class MessageBoxes;
class PortMenu;
class QComboBox;
class QPushButton;
class QWidget;
class TransferSession;

// The window's "Interface Setting" group: the port and line-settings lists, "Open COM" / "Close COM",
// and the two transfer buttons that only an open port enables. Hovering shows which device a ComN
// stands for.
class SerialGroup : public QObject
{
    Q_OBJECT

public:
    // The group's controls are the window's own, found by their IDs.
    SerialGroup(QWidget& window, SerialPort& comm, TransferSession& session, MessageBoxes& messages);

    // Com1..Com8 and the two line settings, the first of each selected.
    void fillLists();
    void OnOpenCom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The exchanges the closing cut short end before anything else is shown.
    void showClosedState(TransferProtocol::Closure closure);
    void onPortLost(const QString& reason);
    void setTransfersEnabled(bool enabled);
    void refreshPortTooltips();
    // The test pattern through the open port, in the Command Setting page's mode and character type.
    void showTestText();

    QWidget& m_window;
    SerialPort& m_comm;
    TransferSession& m_session;
    MessageBoxes& m_messages;
    QComboBox* m_cboPort = nullptr;
    QComboBox* m_cboBaud = nullptr;
    QPushButton* m_btnOpenCom = nullptr;
    PortMenu* m_portMenu = nullptr;
};
