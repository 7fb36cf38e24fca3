/*
 * Builds the User Defined Character page and keeps its dot buttons, its number and code fields and
 * its preview row in step with the global table g_UserChars and the current index g_nCurChar. Dot
 * clicks write straight into the current record. The code field is parsed and stored only when it
 * loses focus, which the event filter reports. Field texts pass through m_strCharNumber and
 * m_strCharCode: ReadCharFields copies fields to members and ShowCharFields copies them back. Each
 * change ends in showPreview, which redraws every character and emits UserCharsChanged.
 */
#include "pages/CUserCharPage.h"

#include "controls/CDisplayPreview.h"
#include "controls/CDotButton.h"
#include "controls/DisplayCells.h"
#include "controls/DisplayPanelPainter.h"
#include "controls/MessageBoxes.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "res/Templates.h"
#include "settings/HexParsers.h"
#include "settings/UserCharTable.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr int kCodeLength = 2;
constexpr std::int8_t kLowestCode = 0x20;
constexpr std::int8_t kHighestCode = 0x7F;
// The label says 0x7F and 0x7F is accepted; the refusal has always read 7E.
constexpr const char* kRangeMessage = "Range:0x20-0x7E";
// The preview row stands under the dots, centred on them (dialog units).
constexpr int kDotsCentre = (139 + 199 + 10) / 2;
constexpr int kPreviewTop = 146;
constexpr int kPreviewBottomMargin = 6;

DotPlace placeOfDot(std::size_t index)
{
    // Indices run down each column before moving right, and places are 1-based. Index 0 is row 1,
    // column 1, and index kDotRows is row 1, column 2.
    return {static_cast<int>(index) % kDotRows + 1, static_cast<int>(index) / kDotRows + 1};
}

// The code a field text stands for, read as C's "%x" reads at most two characters and taken as a
// signed byte; nothing when no number begins there.
std::optional<std::int8_t> codeOf(const QString& text)
{
    // Only the first two characters are read. After the cast, values 0x80 to 0xFF turn negative,
    // so they fall below kLowestCode and are refused.
    const QByteArray digits = text.left(kCodeLength).toLatin1();
    const std::optional<std::uint32_t> number = ScanHex(std::string_view(digits.constData(), digits.size()));
    if (!number)
        return std::nullopt;
    return static_cast<std::int8_t>(*number & 0xFF);
}

QString codeText(std::uint8_t code)
{
    // A zero code shows as an empty field. Other codes are upper-case hex without padding, so 0x41
    // shows as "41" and 0x0A as "A".
    return code == 0 ? QString() : QString::number(code, 16).toUpper();
}

} // namespace

CUserCharPage::CUserCharPage(MessageBoxes& messages, QWidget* parent) : QWidget(parent), m_messages(messages)
{
    TemplateBuilder::build(this, UserCharPageTemplate(),
                           [](const ControlTemplate&, QWidget* host) { return new CDotButton(host); });
    m_editNumber = Control<QLineEdit>(this, UserCharId::Number);
    m_editCode = Control<QLineEdit>(this, UserCharId::Code);
    m_btnPrev = Control<QPushButton>(this, UserCharId::Prev);
    m_btnNext = Control<QPushButton>(this, UserCharId::Next);
    m_btnClear = Control<QPushButton>(this, UserCharId::Clear);
    // One row of kUserCharCount cells.
    m_preview = new CDisplayPreview(1, kUserCharCount, this);
    m_preview->setAccessibleName(QStringLiteral("User-defined characters preview"));
    const DialogUnits units(font());
    // Centres the preview horizontally on kDotsCentre, with dialog units converted through the
    // page's font.
    m_preview->move(units.x(kDotsCentre) - m_preview->width() / 2, units.y(kPreviewTop));
    // The page reserves room down to the bottom of the preview, using the same calculation that
    // callers can make before the page exists.
    setMinimumHeight(minimumHeightIn(font()));
    for (std::size_t i = 0; i < m_dots.size(); ++i) {
        const DotPlace place = placeOfDot(i);
        auto* dot = Control<CDotButton>(this, UserCharId::dotButtonId(place.row, place.column));
        m_dots[i] = dot;
        // Each connection captures its own button and place, so the handler needs no lookup.
        connect(dot, &QAbstractButton::clicked, this, [this, dot, place] { OnDotClicked(dot, place); });
    }
    connect(m_btnPrev, &QAbstractButton::clicked, this, &CUserCharPage::OnPrevChar);
    connect(m_btnNext, &QAbstractButton::clicked, this, &CUserCharPage::OnNextChar);
    connect(m_btnClear, &QAbstractButton::clicked, this, &CUserCharPage::ClearDots);
    // The code field's focus-out is caught in eventFilter, which then runs OnCodeKillFocus.
    m_editCode->installEventFilter(this);
    ShowCharFields();

    // Resets the table and the current index, shows the current number, then clears the dots.
    // ClearDots also draws the first preview and emits UserCharsChanged.
    UserChars::reset(g_UserChars, g_nCurChar);
    // Two characters, the same number codeOf reads.
    m_editCode->setMaxLength(kCodeLength);
    m_strCharNumber = QString::number(g_nCurChar);
    ShowCharFields();
    ClearDots();
}

int CUserCharPage::minimumHeightIn(const QFont& font)
{
    const DialogUnits units(font);
    return units.y(kPreviewTop) + DisplayPanelPainter(1, kUserCharCount).size().height() +
           units.y(kPreviewBottomMargin);
}

void CUserCharPage::ReadCharFields()
{
    m_strCharNumber = m_editNumber->text();
    m_strCharCode = m_editCode->text();
}

void CUserCharPage::ShowCharFields()
{
    m_editNumber->setText(m_strCharNumber);
    m_editCode->setText(m_strCharCode);
}

void CUserCharPage::RefreshDots()
{
    // The fields are read and shown back around the dot update, so a code still being typed stays
    // in its field as typed.
    ReadCharFields();
    const UserCharRecord& record = UserChars::currentRecord();
    for (std::size_t i = 0; i < m_dots.size(); ++i)
        m_dots[i]->SetLit(UserChars::isDotLit(record, placeOfDot(i)));
    ShowCharFields();
    showPreview();
}

void CUserCharPage::ResetUserChars()
{
    UserChars::reset(g_UserChars, g_nCurChar);
    m_strCharNumber = QString::number(g_nCurChar);
    m_strCharCode.clear();
    m_btnPrev->setEnabled(false);
    m_btnNext->setEnabled(true);
    ClearDots();
    ShowCharFields();
}

void CUserCharPage::ClearDots()
{
    for (CDotButton* dot : m_dots)
        dot->ResetDot();
    // Only the current record's pattern is cleared. Its code and the other characters stay.
    UserChars::clearPattern(UserChars::currentRecord());
    showPreview();
}

void CUserCharPage::OnPrevChar()
{
    // At character 1 the click only disables "<<". In both cases RefreshDots then redraws the dots
    // for whichever character is current.
    if (g_nCurChar > 1) {
        ReadCharFields();
        --g_nCurChar;
        showCurrentChar();
        m_btnNext->setEnabled(true);
    } else if (g_nCurChar == 1) {
        m_btnPrev->setEnabled(false);
    }
    RefreshDots();
}

void CUserCharPage::OnNextChar()
{
    // At the last character the click only disables ">>". Otherwise the index moves and "<<"
    // becomes usable again.
    if (g_nCurChar < kUserCharCount) {
        ReadCharFields();
        ++g_nCurChar;
        showCurrentChar();
        m_btnPrev->setEnabled(true);
    } else if (g_nCurChar == kUserCharCount) {
        m_btnNext->setEnabled(false);
    }
    RefreshDots();
}

void CUserCharPage::showCurrentChar()
{
    m_strCharNumber = QString::number(g_nCurChar);
    // The new current character's stored code replaces whatever text the code field held.
    m_strCharCode = codeText(UserChars::currentRecord().code);
    ShowCharFields();
}

void CUserCharPage::OnCodeKillFocus()
{
    ReadCharFields();
    // An empty field keeps the stored code as it is.
    if (!m_strCharCode.isEmpty()) {
        // A text with no number in it is refused like a number out of range: the stored code may
        // only ever change to a code the display takes.
        const std::optional<std::int8_t> code = codeOf(m_strCharCode);
        // Codes 0x20 through 0x7F are stored. For example, "41" stores 0x41, while "1F" reads
        // 0x1F, falls below the range and brings up the warning.
        if (code && *code >= kLowestCode && *code <= kHighestCode)
            UserChars::currentRecord().code = static_cast<std::uint8_t>(*code);
        else
            m_messages.show(window(), QString::fromLatin1(kRangeMessage), MessageIcon::Warning);
    }
    // The members are shown back unchanged, so a refused text stays in the field as it was typed.
    ShowCharFields();
    showPreview();
}

void CUserCharPage::OnDotClicked(CDotButton* dot, DotPlace place)
{
    // The value ToggleLit returns is written into the current record at this button's place.
    UserChars::setDot(UserChars::currentRecord(), place, dot->ToggleLit());
    showPreview();
}

void CUserCharPage::showPreview()
{
    std::array<DisplayCell, kUserCharCount> cells;
    for (int number = 1; number <= kUserCharCount; ++number)
        cells[static_cast<std::size_t>(number - 1)] = DisplayCells::ofUserChar(g_UserChars, number);
    m_preview->setCells(cells);
    // The mark is the zero-based index of the current character.
    m_preview->setMarked(g_nCurChar - 1);
    Q_EMIT UserCharsChanged();
}

bool CUserCharPage::eventFilter(QObject* watched, QEvent* event)
{
    // A context menu takes the focus only for a moment and gives it back to the field.
    if (watched == m_editCode && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        OnCodeKillFocus();
    // The event is never consumed, so the field still loses focus as usual.
    return QWidget::eventFilter(watched, event);
}
