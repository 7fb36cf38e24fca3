#pragma once

#include <QObject>
#include <QString>
#include <string>

class SerialPort;
class MessageBoxes;
class QCheckBox;
class QPlainTextEdit;
class QWidget;

// The main window's terminal panel, which stays hidden: what the port receives is echoed into its
// receive text, and its send text goes out as typed or as hexadecimal byte pairs. Its texts and
// check boxes are exchanged with the members only on request, as the window's other values are.
class TerminalPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReceiveTextCap = 64 * 1024;

    // The panel's controls are the window's own, found by their IDs.
    TerminalPanel(QWidget& window, SerialPort& comm, MessageBoxes& messages);

    // Controls to members (true) or members to controls (false).
    void UpdateData(bool controlsToMembers);

    // Whether received bytes are echoed as hexadecimal, as the check box says now.
    bool receiveHex();
    void echo(const std::string& latin1);
    // The receive text, brought up to date with every byte received so far.
    QString receiveText();

    void OnClearReceive();
    void OnClearSend();
    void OnSend();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Received text reaches the receive control only when the control is shown or read: laying out
    // a text costs as much as the text is long, and a hidden one needs no layout.
    void flushReceiveBacklog();

    QWidget& m_window;
    SerialPort& m_comm;
    MessageBoxes& m_messages;
    QPlainTextEdit* m_editReceive = nullptr;
    QPlainTextEdit* m_editSend = nullptr;
    QCheckBox* m_chkReceiveHex = nullptr;
    QCheckBox* m_chkSendHex = nullptr;

    QString m_receiveBacklog;
    QString m_strReceive;
    QString m_strSend;
    int m_bReceiveHex = 0;
    int m_bSendHex = 0;
};
