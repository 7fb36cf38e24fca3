/*
 * Holds the bytes of both welcome messages and draws them as glyphs on two display panels, the
 * second stacked under the first. ShowByte records a byte and redraws only that cell while the
 * widget is visible; when hidden it only marks the preview stale, and the next showEvent redraws
 * every cell at once. SetCharType and RefreshGlyphs follow the same rule for a new character set
 * or changed user-defined glyphs.
 */
#include "pages/CWelcomePreview.h"

#include "controls/CDisplayPreview.h"
#include "controls/DisplayCells.h"
#include "controls/DisplayPanelPainter.h"
#include "settings/CommandLists.h"
#include "settings/ImageLayout.h"
#include "settings/UserCharTable.h"

namespace {

constexpr int kPanelGap = 6;

} // namespace

CWelcomePreview::CWelcomePreview(QWidget* parent)
    : QWidget(parent), m_nCharType(CommandLists::kDefaultCharType)
{
    m_panels[0] = new CDisplayPreview(1, kDisplayColumns, this);
    m_panels[1] = new CDisplayPreview(2, kDisplayColumns, this);
    m_panels[0]->setAccessibleName(QStringLiteral("Welcome message 1 preview"));
    m_panels[1]->setAccessibleName(QStringLiteral("Welcome message 2 preview"));
    // fixedHeight adds the same three terms (panel 1, kPanelGap, panel 2), so this stacking and
    // that sum must change together.
    m_panels[1]->move(0, m_panels[0]->height() + kPanelGap);
    for (std::size_t message = 0; message < m_panels.size(); ++message)
        m_bytes[message].assign(static_cast<std::size_t>(m_panels[message]->cellCount()), 0);
    setFixedSize(m_panels[1]->width(), fixedHeight());
}

// Builds painters with the panels' arguments, so a page can reserve the room before any panel
// exists.
int CWelcomePreview::fixedHeight()
{
    return DisplayPanelPainter(1, kDisplayColumns).size().height() + kPanelGap +
           DisplayPanelPainter(2, kDisplayColumns).size().height();
}

void CWelcomePreview::ShowByte(std::size_t message, std::size_t position, std::uint8_t byte)
{
    // An out-of-range message or position is dropped, leaving both the bytes and m_bStale
    // unchanged.
    if (message >= m_bytes.size() || position >= m_bytes[message].size())
        return;
    m_bytes[message][position] = byte;
    // While hidden only the flag is set, so any number of updates costs one full redraw at the
    // next show.
    if (isVisible())
        showCell(message, position);
    else
        m_bStale = true;
}

void CWelcomePreview::SetCharType(std::int32_t charType)
{
    m_nCharType = charType;
    RefreshGlyphs();
}

void CWelcomePreview::RefreshGlyphs()
{
    if (isVisible())
        showAll();
    else
        m_bStale = true;
}

void CWelcomePreview::showEvent(QShowEvent* event)
{
    // m_bStale starts true, so the first show always draws every cell.
    if (m_bStale)
        showAll();
    QWidget::showEvent(event);
}

void CWelcomePreview::showCell(std::size_t message, std::size_t position)
{
    m_panels[message]->setCell(static_cast<int>(position),
                               DisplayCells::ofByte(m_bytes[message][position], m_nCharType, g_UserChars));
}

void CWelcomePreview::showAll()
{
    for (std::size_t message = 0; message < m_bytes.size(); ++message) {
        std::vector<DisplayCell> cells;
        cells.reserve(m_bytes[message].size());
        for (const std::uint8_t byte : m_bytes[message])
            cells.push_back(DisplayCells::ofByte(byte, m_nCharType, g_UserChars));
        m_panels[message]->setCells(cells);
    }
    m_bStale = false;
}
