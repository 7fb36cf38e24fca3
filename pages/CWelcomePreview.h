#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class CDisplayPreview;

// The two welcome messages as the display will show them: message 1 as one row of 20 cells and
// message 2 as two. It holds the bytes it was given and turns them into glyphs only while it can
// be seen, so that a page that is never opened costs nothing.
class CWelcomePreview : public QWidget
{
    Q_OBJECT

public:
    explicit CWelcomePreview(QWidget* parent = nullptr);

    // Its fixed height, known before it is built.
    static int fixedHeight();

    // message 0 or 1
    void ShowByte(std::size_t message, std::size_t position, std::uint8_t byte);
    void SetCharType(std::int32_t charType);
    // Draws again after the user-defined characters changed.
    void RefreshGlyphs();

    CDisplayPreview& panel(std::size_t message) { return *m_panels[message]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCell(std::size_t message, std::size_t position);
    void showAll();

    std::array<CDisplayPreview*, 2> m_panels{};
    std::array<std::vector<std::uint8_t>, 2> m_bytes;
    std::int32_t m_nCharType;
    bool m_bStale = true;
};
