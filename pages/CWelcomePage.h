#pragma once

#include "res/ControlIds.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class CellLengthLimit;
class CWelcomePreview;
class QLineEdit;
class QRadioButton;

// The "Welcome Msg" page: one cell per byte of the two welcome buffers, shown and typed either as
// characters or as hexadecimal values. The page keeps no copy of the bytes: a cell is stored into
// its buffer when it loses the keyboard focus, and the display mode is whatever its pair of radio
// buttons says.
class CWelcomePage : public QWidget
{
    Q_OBJECT

public:
    explicit CWelcomePage(QWidget* parent = nullptr);

    // The height the page needs in font, known before it is built.
    static int minimumHeightIn(const QFont& font);

    // Default texts into both buffers, both messages to Hex without touching the length limits,
    // every cell in "%X".
    void ResetWelcomeTexts();
    // Refills all cells from the buffers in each message's current mode.
    void ShowWelcomeTexts();

    // The preview under the messages shows each cell as it would be stored now, in this character
    // set and with the user-defined characters of the table.
    void SetCharType(std::int32_t charType);
    void RefreshPreview();
    CWelcomePreview& preview() { return *m_preview; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Message
    {
        std::string* buffer = nullptr;
        QRadioButton* ascii = nullptr;
        QRadioButton* hex = nullptr;
        std::size_t firstCell = 0; // index into m_cells
        std::size_t length = 0;
    };

    void OnSelectAscii(Message& message);
    void OnSelectHex(Message& message);
    void OnClear(Message& message);
    void StoreCell(std::size_t cellIndex);

    void setLengthLimit(Message& message, int characters);
    void putText(std::size_t cellIndex, const QString& text);
    Message& messageOfCell(std::size_t cellIndex);
    // The byte the cell would store if it lost the focus now; the stored one for text that names
    // none.
    std::uint8_t pendingByte(std::size_t cellIndex);
    void previewCell(std::size_t cellIndex);
    void previewMessage(const Message& message);

    std::array<QLineEdit*, WelcomeId::kCellCount> m_cells{};
    // None until the cell's message first has a mode selected.
    std::array<CellLengthLimit*, WelcomeId::kCellCount> m_limits{};
    std::array<Message, 2> m_messages;
    CWelcomePreview* m_preview = nullptr;
};
