/*
 * Builds the welcome-text page: a row of single-byte cells split between two messages. Each
 * message is stored byte for byte in a global string buffer and shown in ASCII or hex mode, chosen
 * by that message's radio buttons. An event filter on every cell takes over typing, pasting,
 * Backspace, focus loss and the context menu. A cell filled to capacity is stored and focus moves
 * on, and a paste spreads across the cells of one message. StoreCell turns cell text into a buffer
 * byte, and text that names no byte is put back to the stored byte. Each change of a cell's text
 * previews the byte that cell would store.
 */
#include "pages/CWelcomePage.h"

#include "pages/CellLengthLimit.h"

#include "pages/CWelcomePreview.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "res/Templates.h"
#include "settings/HexParsers.h"
#include "settings/WelcomeBuffers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// The preview stands under the two message groups, centred on them (dialog units).
constexpr int kGroupsLeft = 15;
// The right edge of the message groups, 343 dialog units beyond the left one.
constexpr int kGroupsRight = 15 + 343;
constexpr int kPreviewTop = 75 + 68 + 4;
constexpr int kPreviewBottomMargin = 6;

std::uint8_t byteAt(const std::string& buffer, std::size_t position)
{
    // Positions past the end of the buffer read as 0, the same as an unset byte, so a short buffer
    // shows blank or zero cells.
    return position < buffer.size() ? static_cast<std::uint8_t>(buffer[position]) : 0;
}

QString hexDigits(std::uint8_t byte)
{
    // No padding, so 0x0A gives "A". hexCell pads the same byte to "0A".
    return QString::number(byte, 16).toUpper();
}

QString hexCell(std::uint8_t byte)
{
    // Zero shows as a blank. Other bytes are padded to two upper-case digits, so 0x0A becomes
    // "0A".
    return byte == 0 ? QString() : QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// A byte in ASCII mode is the Latin-1 character of that code, except that the control codes, which
// would show nothing, use their visible Control Pictures stand-ins.
constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;

QString asciiCell(std::uint8_t byte)
{
    if (byte == 0)
        return {};
    // Codes 0x01 to 0x1F map to the picture at the same offset, so 0x01 shows as U+2401.
    if (byte < 0x20)
        return QString(QChar(static_cast<char16_t>(kControlPictures + byte)));
    if (byte == 0x7F)
        return QString(QChar(kDeletePicture));
    return QString(QChar(static_cast<char16_t>(byte)));
}

std::optional<std::uint8_t> asciiByte(const QString& text)
{
    // An empty cell stands for the unset byte 0.
    if (text.isEmpty())
        return 0;
    const char16_t c = text.front().unicode();
    // The reverse of asciiCell, so a picture put there by the page reads back as the byte it
    // shows.
    if (c >= kControlPictures && c < kControlPictures + 0x20)
        return static_cast<std::uint8_t>(c - kControlPictures);
    if (c == kDeletePicture)
        return 0x7F;
    // Any other Latin-1 character is its own code. A character beyond 0xFF names no byte, which
    // makes StoreCell restore the cell.
    if (c <= 0xFF)
        return static_cast<std::uint8_t>(c);
    return std::nullopt;
}

std::optional<std::uint8_t> hexByte(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // At most two digits, the width a hex cell holds.
    const QByteArray digits = text.left(2).toLatin1();
    const std::optional<std::uint32_t> number = ScanHex(std::string_view(digits.constData(), digits.size()));
    if (!number)
        return std::nullopt;
    return static_cast<std::uint8_t>(*number & 0xFF);
}

// A key that enters text, not one that edits, moves or runs a shortcut.
bool typesText(const QKeyEvent& key)
{
    // Keys with Control, Alt or Meta held are left to the line edit, so shortcuts keep working.
    if (key.text().isEmpty() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString text = key.text();
    // Surrogates are allowed so that a character outside the 16-bit range, which arrives as a
    // pair, counts as text.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

// Each character on its own, a character beyond the 16-bit range included.
QStringList charactersOf(const QString& text)
{
    QStringList characters;
    // Converting to UCS-4 first makes a surrogate pair one entry, and so one cell.
    for (const char32_t character : text.toStdU32String())
        characters << QString::fromUcs4(&character, 1);
    return characters;
}

// A pasted line ends where the copied text did, not with the line break copied along with it.
QString withoutFinalLineBreak(QString text)
{
    // Any run of trailing breaks goes, so a copied "\r\n" leaves nothing behind.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Hexadecimal bytes, in pairs of digits separated by blanks or not ("48 45 4C", "48454C"); a group
// of odd length ends in a single digit. Nothing when the text holds anything else.
std::optional<QStringList> hexPairsOf(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList pairs;
    // Groups are cut into pairs from their start, so "48454C 4" gives "48", "45", "4C" and "4".
    for (const QString& group : text.split(blanks, Qt::SkipEmptyParts)) {
        for (const QChar c : group)
            if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
                return std::nullopt;
        for (qsizetype i = 0; i < group.size(); i += 2)
            pairs << group.mid(i, 2);
    }
    return pairs;
}

} // namespace

CWelcomePage::CWelcomePage(QWidget* parent) : QWidget(parent)
{
    TemplateBuilder::build(this, WelcomePageTemplate());

    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        // The cell ids run consecutively from FirstCell, in the same order as m_cells.
        m_cells[i] = Control<QLineEdit>(this, WelcomeId::FirstCell + static_cast<int>(i));
        m_cells[i]->installEventFilter(this);
    }
    // Message 0 owns cells 0 to kWelcome1Length - 1, and message 1 starts right after them.
    m_messages[0] = {&g_strWelcome1, Control<QRadioButton>(this, WelcomeId::Ascii1),
                     Control<QRadioButton>(this, WelcomeId::Hex1), 0, kWelcome1Length};
    m_messages[1] = {&g_strWelcome2, Control<QRadioButton>(this, WelcomeId::Ascii2),
                     Control<QRadioButton>(this, WelcomeId::Hex2), kWelcome1Length, kWelcome2Length};

    for (Message& message : m_messages) {
        // The lambdas keep a reference to an element of the member array, which lives as long as
        // the page.
        connect(message.ascii, &QAbstractButton::clicked, this, [this, &message] { OnSelectAscii(message); });
        connect(message.hex, &QAbstractButton::clicked, this, [this, &message] { OnSelectHex(message); });
    }
    connect(Control<QPushButton>(this, WelcomeId::Clear1), &QAbstractButton::clicked, this,
            [this] { OnClear(m_messages[0]); });
    connect(Control<QPushButton>(this, WelcomeId::Clear2), &QAbstractButton::clicked, this,
            [this] { OnClear(m_messages[1]); });

    m_preview = new CWelcomePreview(this);
    const DialogUnits units(font());
    m_preview->move((units.x(kGroupsLeft) + units.x(kGroupsRight) - m_preview->width()) / 2,
                    units.y(kPreviewTop));
    setMinimumHeight(minimumHeightIn(font()));
    // Every change of a cell's text, typed or put there by the page, and every change of mode.
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        connect(m_cells[i], &QLineEdit::textChanged, this, [this, i] { previewCell(i); });
    for (const Message& message : m_messages)
        connect(message.ascii, &QAbstractButton::toggled, this,
                [this, &message] { previewMessage(message); });

    // This runs after the preview connections exist, so the default texts reach the preview.
    ResetWelcomeTexts();
}

int CWelcomePage::minimumHeightIn(const QFont& font)
{
    const DialogUnits units(font);
    return units.y(kPreviewTop) + CWelcomePreview::fixedHeight() + units.y(kPreviewBottomMargin);
}

void CWelcomePage::SetCharType(std::int32_t charType)
{
    m_preview->SetCharType(charType);
}

void CWelcomePage::RefreshPreview()
{
    m_preview->RefreshGlyphs();
}

void CWelcomePage::ResetWelcomeTexts()
{
    g_strWelcome1 = Welcome::kDefaultText1;
    g_strWelcome2 = Welcome::kDefaultText2;
    for (Message& message : m_messages) {
        // setChecked does not emit clicked, so no length limit is set here, and capacity then
        // falls back to two characters.
        message.hex->setChecked(true);
        for (std::size_t k = 0; k < message.length; ++k)
            putText(message.firstCell + k, hexDigits(byteAt(*message.buffer, k)));
    }
}

void CWelcomePage::ShowWelcomeTexts()
{
    for (Message& message : m_messages) {
        const bool ascii = message.ascii->isChecked();
        for (std::size_t k = 0; k < message.length; ++k) {
            const std::uint8_t byte = byteAt(*message.buffer, k);
            putText(message.firstCell + k, ascii ? asciiCell(byte) : hexCell(byte));
        }
    }
}

void CWelcomePage::OnSelectAscii(Message& message)
{
    for (std::size_t k = 0; k < message.length; ++k)
        putText(message.firstCell + k, asciiCell(byteAt(*message.buffer, k)));
    // An ASCII cell holds one character. The limits are set after the texts are put in.
    setLengthLimit(message, 1);
}

void CWelcomePage::OnSelectHex(Message& message)
{
    for (std::size_t k = 0; k < message.length; ++k) {
        const std::uint8_t byte = byteAt(*message.buffer, k);
        // Unlike ResetWelcomeTexts, a zero byte shows as a blank here.
        putText(message.firstCell + k, byte == 0 ? QString() : hexDigits(byte));
    }
    setLengthLimit(message, 2);
}

void CWelcomePage::OnClear(Message& message)
{
    for (std::size_t k = 0; k < message.length; ++k) {
        // Positions past the end of the buffer are only blanked on screen.
        if (k < message.buffer->size())
            (*message.buffer)[k] = '\0';
        putText(message.firstCell + k, QString());
    }
}

void CWelcomePage::StoreCell(std::size_t cellIndex)
{
    Message& message = messageOfCell(cellIndex);
    const std::size_t position = cellIndex - message.firstCell;
    // A cell beyond the end of its message's buffer never stores anything.
    if (position >= message.buffer->size())
        return;

    QLineEdit* cell = m_cells[cellIndex];
    const bool ascii = message.ascii->isChecked();
    const std::optional<std::uint8_t> byte = ascii ? asciiByte(cell->text()) : hexByte(cell->text());
    if (byte) {
        (*message.buffer)[position] = static_cast<char>(*byte);
        return;
    }
    // Text that names no byte keeps the byte it replaced, and the cell shows that byte again so that
    // it never claims a value the buffer does not hold.
    const std::uint8_t kept = byteAt(*message.buffer, position);
    putText(cellIndex, ascii ? asciiCell(kept) : hexCell(kept));
}

void CWelcomePage::typeText(std::size_t cellIndex, const QString& text)
{
    const Message& message = messageOfCell(cellIndex);
    // Typing never moves past this cell, so it cannot spill from message 1 into message 2.
    const std::size_t lastCell = message.firstCell + message.length - 1;
    for (const QString& character : charactersOf(text)) {
        QLineEdit* cell = m_cells[cellIndex];
        // A full cell is typed over; otherwise the character goes where the caret is, over what
        // is selected.
        QString edited = cell->text();
        qsizetype caret = cell->cursorPosition();
        if (cell->hasSelectedText()) {
            caret = cell->selectionStart();
            edited.remove(caret, cell->selectedText().size());
        } else if (edited.size() >= capacity(cellIndex)) {
            edited.clear();
            caret = 0;
        }
        edited.insert(caret, character);
        putText(cellIndex, edited);
        cell->setCursorPosition(static_cast<int>(caret + character.size()));
        // A cell that is not yet full just keeps the character. A full one is stored and focus
        // moves on. Typing "414" in hex fills and stores "41", selects the next cell, and the "4"
        // replaces that cell's text.
        if (edited.size() < capacity(cellIndex))
            continue;
        StoreCell(cellIndex);
        // In the last cell the byte is still stored, but focus stays, so further characters type
        // over that cell.
        if (cellIndex < lastCell)
            moveTo(++cellIndex);
    }
}

void CWelcomePage::pasteText(std::size_t cellIndex, const QString& text)
{
    const Message& message = messageOfCell(cellIndex);
    const QString pasted = withoutFinalLineBreak(text);
    std::optional<QStringList> cells;
    // In ASCII mode each character goes to one cell; in hex mode each pair of digits does.
    if (message.ascii->isChecked())
        cells = charactersOf(pasted);
    else
        cells = hexPairsOf(pasted);
    if (!cells) {
        // Text that does not read as hex pairs makes a beep and changes nothing.
        QApplication::beep();
        return;
    }
    const std::size_t end = message.firstCell + message.length;
    std::size_t index = cellIndex;
    for (const QString& cellText : *cells) {
        // Cells left over at the end of the message are dropped.
        if (index == end)
            break;
        putText(index, cellText);
        StoreCell(index);
        ++index;
    }
    // Focus goes to the cell after the last one filled. If the paste reached the message's end,
    // focus stays on its last cell with the caret at the end. An empty paste selects the starting
    // cell again.
    if (index < end) {
        moveTo(index);
    } else {
        m_cells[end - 1]->setFocus(Qt::OtherFocusReason);
        m_cells[end - 1]->end(false);
    }
}

void CWelcomePage::showContextMenu(std::size_t cellIndex, const QPoint& globalPosition)
{
    QLineEdit* cell = m_cells[cellIndex];
    QMenu* menu = cell->createStandardContextMenu();
    // The menu deletes itself once closed, so each right-click makes a fresh one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste fills the cells as the keyboard's does. Qt names the entry from Qt 6.6 on;
    // before, it is known by its text, translated as the line edit translates it.
    const QString pasteEntry = QLineEdit::tr("&Paste");
    const QList<QAction*> actions = menu->actions();
    const auto paste = std::find_if(actions.begin(), actions.end(), [&pasteEntry](const QAction* action) {
        return action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(pasteEntry);
    });
    if (paste != actions.end()) {
        (*paste)->setObjectName(QStringLiteral("edit-paste"));
        // The line edit's own paste is cut off, so only pasteText runs.
        disconnect(*paste, &QAction::triggered, cell, nullptr);
        connect(*paste, &QAction::triggered, this,
                [this, cellIndex] { pasteText(cellIndex, QGuiApplication::clipboard()->text()); });
    }
    menu->popup(globalPosition);
}

int CWelcomePage::capacity(std::size_t cellIndex)
{
    const Message& message = messageOfCell(cellIndex);
    if (message.ascii->isChecked())
        return 1;
    // A lengthLimit of 0 means no mode button has been clicked yet, and hex's two characters
    // apply.
    return message.lengthLimit > 0 ? message.lengthLimit : 2;
}

void CWelcomePage::moveTo(std::size_t cellIndex)
{
    // As a Tab would: the next cell's text selected, so that typing replaces it.
    m_cells[cellIndex]->setFocus(Qt::TabFocusReason);
    m_cells[cellIndex]->selectAll();
}

std::optional<std::size_t> CWelcomePage::indexOf(const QObject* cell) const
{
    const auto found = std::find(m_cells.begin(), m_cells.end(), cell);
    if (found == m_cells.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_cells.begin());
}

void CWelcomePage::setLengthLimit(Message& message, int characters)
{
    message.lengthLimit = characters;
    for (std::size_t i = message.firstCell; i < message.firstCell + message.length; ++i) {
        // Each cell's validator is made once, on the first mode click, and is only retuned after
        // that.
        if (m_limits[i]) {
            m_limits[i]->setLimit(characters);
        } else {
            // The limit is parented to its cell, so it goes when the cell does.
            m_limits[i] = new CellLengthLimit(characters, m_cells[i]->text(), m_cells[i]);
            m_cells[i]->setValidator(m_limits[i]);
        }
    }
}

void CWelcomePage::putText(std::size_t cellIndex, const QString& text)
{
    if (m_limits[cellIndex])
        m_limits[cellIndex]->accept(text);
    m_cells[cellIndex]->setText(text);
}

CWelcomePage::Message& CWelcomePage::messageOfCell(std::size_t cellIndex)
{
    // Cells below kWelcome1Length belong to message 0, and all others to message 1.
    return cellIndex < kWelcome1Length ? m_messages[0] : m_messages[1];
}

std::uint8_t CWelcomePage::pendingByte(std::size_t cellIndex)
{
    const Message& message = messageOfCell(cellIndex);
    const std::uint8_t stored = byteAt(*message.buffer, cellIndex - message.firstCell);
    const QString text = m_cells[cellIndex]->text();
    // Text that names no byte previews the stored byte, the same one StoreCell would keep.
    return (message.ascii->isChecked() ? asciiByte(text) : hexByte(text)).value_or(stored);
}

void CWelcomePage::previewCell(std::size_t cellIndex)
{
    const Message& message = messageOfCell(cellIndex);
    m_preview->ShowByte(&message == &m_messages[0] ? 0 : 1, cellIndex - message.firstCell,
                        pendingByte(cellIndex));
}

void CWelcomePage::previewMessage(const Message& message)
{
    for (std::size_t k = 0; k < message.length; ++k)
        previewCell(message.firstCell + k);
}

bool CWelcomePage::eventFilter(QObject* watched, QEvent* event)
{
    const std::optional<std::size_t> index = indexOf(watched);
    // Events for anything other than a cell pass straight through.
    if (!index)
        return QWidget::eventFilter(watched, event);
    const std::size_t cellIndex = *index;
    switch (event->type()) {
    case QEvent::FocusOut:
        // A context menu takes the focus only for a moment and gives it back to the cell.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            StoreCell(cellIndex);
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keyboard's Paste is consumed, so only pasteText fills the cells.
        if (key->matches(QKeySequence::Paste)) {
            pasteText(cellIndex, QGuiApplication::clipboard()->text());
            return true;
        }
        // Backspace in an empty cell jumps to the end of the previous cell of the same message. In
        // the message's first cell it is consumed and does nothing.
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier &&
            m_cells[cellIndex]->text().isEmpty()) {
            const Message& message = messageOfCell(cellIndex);
            if (cellIndex > message.firstCell) {
                m_cells[cellIndex - 1]->setFocus(Qt::BacktabFocusReason);
                m_cells[cellIndex - 1]->end(false);
            }
            return true;
        }
        if (typesText(*key)) {
            typeText(cellIndex, key->text());
            return true;
        }
        break;
    }
    case QEvent::InputMethod: {
        // A character composed by a keyboard layout or an input method is typed like any other.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        // Only a finished commit is typed. A composition still in progress, or one that replaces
        // earlier text, is left to the line edit.
        if (!input->commitString().isEmpty() && input->preeditString().isEmpty() &&
            input->replacementLength() == 0) {
            typeText(cellIndex, input->commitString());
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        // The page's own menu replaces the standard one, and the event is consumed.
        showContextMenu(cellIndex, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
