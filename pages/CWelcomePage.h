#pragma once

#include "res/ControlIds.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CellLengthLimit;
class CWelcomePreview;
class QLineEdit;
class QRadioButton;

// The "Welcome Msg" page: one cell per byte of the two welcome buffers, shown and typed either as
// characters or as hexadecimal values. The page keeps no copy of the bytes: a cell is stored into
// its buffer when it loses the keyboard focus, and the display mode is whatever its pair of radio
// buttons says.
//
// The cells are typed as one line: a cell that is full (one character, or in Hex as many digits as
// its limit, two unless ASCII once set one) is stored and the caret moves on to the next cell of
// the message; Backspace in an empty cell goes back one; a pasted text fills the cells from the
// current one on, cut at the message's end.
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
        int lengthLimit = 0; // none until a mode is first selected
    };

    void OnSelectAscii(Message& message);
    void OnSelectHex(Message& message);
    void OnClear(Message& message);
    void StoreCell(std::size_t cellIndex);

    // What the operator typed into a cell: each character in turn, moving on as cells fill up.
    void typeText(std::size_t cellIndex, const QString& text);
    // A pasted text: as characters or as hexadecimal bytes, whichever the message shows.
    void pasteText(std::size_t cellIndex, const QString& text);
    void showContextMenu(std::size_t cellIndex, const QPoint& globalPosition);
    // How many characters the operator can type into the cell before it moves on.
    int capacity(std::size_t cellIndex);
    void moveTo(std::size_t cellIndex);
    std::optional<std::size_t> indexOf(const QObject* cell) const;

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
