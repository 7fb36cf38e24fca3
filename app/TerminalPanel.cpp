/*
 * Ties the hidden terminal panel to the serial port. echo() queues received text in a backlog, and
 * the backlog reaches the receive control only when the control is visible, shown or read; the
 * text is trimmed near kReceiveTextCap characters. OnSend() writes the send text either as
 * hexadecimal bytes or as Latin-1 with CRLF line breaks. UpdateData() copies texts and check boxes
 * between controls and members: towards the members it first flushes the backlog, and towards the
 * controls it drops it.
 */
#include "app/TerminalPanel.h"

#include "controls/MessageBoxes.h"
#include "link/SerialPort.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/HexParsers.h"

#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <utility>
#include <vector>

TerminalPanel::TerminalPanel(QWidget& window, SerialPort& comm, MessageBoxes& messages)
    : QObject(&window), m_window(window), m_comm(comm), m_messages(messages),
      m_editReceive(Control<QPlainTextEdit>(&window, MainId::ReceiveText)),
      m_editSend(Control<QPlainTextEdit>(&window, MainId::SendText)),
      m_chkReceiveHex(Control<QCheckBox>(&window, MainId::ReceiveHex)),
      m_chkSendHex(Control<QCheckBox>(&window, MainId::SendHex))
{
    // Nobody can undo in a text that is never shown; a record of every insertion would only grow.
    m_editReceive->setUndoRedoEnabled(false);
    // The filter catches the receive control's Show event, which flushes text queued while it was
    // hidden.
    m_editReceive->installEventFilter(this);

    connect(Control<QPushButton>(&window, MainId::ClearReceive), &QPushButton::clicked, this,
            &TerminalPanel::OnClearReceive);
    connect(Control<QPushButton>(&window, MainId::ClearSend), &QPushButton::clicked, this,
            &TerminalPanel::OnClearSend);
    connect(Control<QPushButton>(&window, MainId::Send), &QPushButton::clicked, this, &TerminalPanel::OnSend);
}

void TerminalPanel::UpdateData(bool controlsToMembers)
{
    if (controlsToMembers) {
        flushReceiveBacklog();
        m_strReceive = m_editReceive->toPlainText();
        m_strSend = m_editSend->toPlainText();
        m_bReceiveHex = m_chkReceiveHex->isChecked() ? 1 : 0;
        m_bSendHex = m_chkSendHex->isChecked() ? 1 : 0;
    } else {
        // The backlog is dropped because setPlainText() replaces the whole receive text with
        // m_strReceive.
        m_receiveBacklog.clear();
        m_editReceive->setPlainText(m_strReceive);
        m_editSend->setPlainText(m_strSend);
        m_chkReceiveHex->setChecked(m_bReceiveHex != 0);
        m_chkSendHex->setChecked(m_bSendHex != 0);
    }
}

bool TerminalPanel::receiveHex()
{
    m_bReceiveHex = m_chkReceiveHex->isChecked() ? 1 : 0;
    return m_bReceiveHex != 0;
}

void TerminalPanel::echo(const std::string& latin1)
{
    m_receiveBacklog += QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
    if (m_editReceive->isVisible()) {
        flushReceiveBacklog();
        return;
    }
    // While the control is hidden, a backlog over the cap keeps only its last 7/8 of the cap. With
    // a cap of 65536, a backlog of 65537 characters keeps its last 57344.
    if (m_receiveBacklog.size() > kReceiveTextCap)
        m_receiveBacklog.remove(0, m_receiveBacklog.size() - (kReceiveTextCap - kReceiveTextCap / 8));
}

QString TerminalPanel::receiveText()
{
    flushReceiveBacklog();
    return m_editReceive->toPlainText();
}

bool TerminalPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editReceive && event->type() == QEvent::Show)
        flushReceiveBacklog();
    return QObject::eventFilter(watched, event);
}

void TerminalPanel::flushReceiveBacklog()
{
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
        // The cut runs from the start, so the last 57344 positions remain; e.g. a length of 70000
        // removes the first 12656.
        cursor.setPosition(length - (kReceiveTextCap - kReceiveTextCap / 8), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void TerminalPanel::OnClearReceive()
{
    m_strReceive.clear();
    m_receiveBacklog.clear();
    m_editReceive->clear();
}

void TerminalPanel::OnClearSend()
{
    m_strSend.clear();
    m_editSend->clear();
}

void TerminalPanel::OnSend()
{
    // The closed port is refused before UpdateData(), so nothing is read from the controls in that
    // case.
    if (!m_comm.isOpen()) {
        m_messages.show(&m_window, QStringLiteral("open serial port!"), MessageIcon::Warning);
        return;
    }
    UpdateData(true);
    try {
        if (m_bSendHex != 0) {
            std::vector<std::uint8_t> bytes;
            HexTextToBytes(m_strSend.toStdString(), bytes);
            m_comm.write(bytes);
        } else {
            // Line breaks go out as the carriage return and line feed the panel's text stands for.
            QString text = m_strSend;
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            // toLatin1() turns characters that Latin-1 cannot hold into '?'.
            const QByteArray bytes = text.toLatin1();
            m_comm.write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
    } catch (const CommError& error) {
        m_messages.show(&m_window, error.description(), MessageIcon::Stop);
    }
}
