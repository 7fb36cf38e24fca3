#pragma once

#include "settings/ImageLayout.h"

#include <QString>
#include <QWidget>

#include <array>

class CDisplayPreview;
class CDotButton;
class MessageBoxes;
class QLineEdit;
class QPushButton;
struct DotPlace;

// The "User Defined Character" page: the 5 x 7 dots, the code and the number of the current
// character. It edits the global character table in place; only the code waits until its field
// loses the keyboard focus.
class CUserCharPage : public QWidget
{
    Q_OBJECT

public:
    explicit CUserCharPage(MessageBoxes& messages, QWidget* parent = nullptr);

    // The height the page needs in font, known before it is built.
    static int minimumHeightIn(const QFont& font);

    // Fields to members.
    void ReadCharFields();
    // Members to fields.
    void ShowCharFields();
    // The current character's pattern onto the dots; the fields pass through the members unchanged.
    void RefreshDots();
    // Empty table, character 1, "<<" disabled and ">>" enabled.
    void ResetUserChars();
    // All dots unlit and raised, and the current pattern cleared; the code stays.
    void ClearDots();

    QString m_strCharNumber;
    QString m_strCharCode;

    CDisplayPreview& preview() { return *m_preview; }

Q_SIGNALS:
    // A dot, a code or the whole table may have changed.
    void UserCharsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPrevChar();
    void OnNextChar();
    void OnCodeKillFocus();
    void OnDotClicked(CDotButton* dot, DotPlace place);
    void showCurrentChar();
    // The nine characters side by side, the current one marked.
    void showPreview();

    MessageBoxes& m_messages;
    QLineEdit* m_editNumber = nullptr;
    QLineEdit* m_editCode = nullptr;
    QPushButton* m_btnPrev = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnClear = nullptr;
    // Column by column, each column from the top.
    std::array<CDotButton*, kDotRows * kDotColumns> m_dots{};
    CDisplayPreview* m_preview = nullptr;
};
