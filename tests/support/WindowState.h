#pragma once

#include "app/CSetupDlg.h"
#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "settings/SettingsImage.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScriptedFileDialogs.h"

#include <QByteArray>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CCommandPage;
class CDotButton;
class CUserCharPage;

// A whole settings window under test, and what it shows written out as text for comparisons.
namespace WindowState {

// One window with its recorded boxes and scripted dialogs; the window goes first, as it refers to
// the other two.
struct Session
{
    Session() = default;
    explicit Session(CSetupDlg::HiddenPages hiddenPages) : window{messages, files, nullptr, hiddenPages} {}

    RecordingMessageBoxes messages;
    ScriptedFileDialogs files;
    CSetupDlg window{messages, files};

    void click(int id) { Control<QPushButton>(&window, id)->click(); }
    void save(const QString& path)
    {
        files.answer(path);
        click(MainId::Save);
    }
    void load(const QString& path)
    {
        files.answer(path);
        click(MainId::Load);
    }
    // Clicks "Open COM"; true when the window has reached the open state without a box, otherwise
    // false with a warning that says what happened.
    bool openPort();
};

QByteArray bytesOf(const SettingsImage& image);
bool writeFile(const QString& path, const QByteArray& bytes);

QString hexOf(const std::uint8_t* bytes, std::size_t count);
QString hexOf(const std::string& bytes);
QString hexOf(const SettingsImage& image);

CDotButton* dot(const CUserCharPage& page, int row, int column);
// Column by column from the top, '#' for a lit dot.
QString dotsOf(const CUserCharPage& page);
QString dotsOf(const std::array<std::uint8_t, 5>& columns);

// The entries the four Command Setting lists show: character type, command mode, baud rate,
// passthru.
QStringList listTexts(const CCommandPage& page);

// The port controls as the window shows them with its port closed, and with it open.
bool isClosedState(const CSetupDlg& window);
bool isOpenState(const CSetupDlg& window);

// Every working value, list, cell, radio button, field and dot of the window, one line each, so
// that a failed comparison names the first one that differs. The image buffer itself is left to
// each test.
QStringList stateOf(CSetupDlg& window);

} // namespace WindowState
