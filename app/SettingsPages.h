#pragma once

#include "settings/SettingsImage.h"

class CCommandPage;
class CUserCharPage;
class CWelcomePage;

// The three setting pages seen as one configuration: the working values they hold, shown from an
// image's values, and put back to the factory defaults; and the image that files and transfers
// carry, all zero until something fills it.
class SettingsPages
{
public:
    SettingsPages(CCommandPage& command, CWelcomePage& welcome, CUserCharPage& userChar);

    const SettingsImage& image() const { return m_image; }
    // The working values into bytes 0..122 of the image; the reserved tail stays as it is.
    const SettingsImage& buildImage();
    // An image that has passed its checks becomes the image, and every field goes to its page.
    void adopt(const SettingsImage& image);

    // Reads the lists and the character fields first: what the operator sees is what counts.
    WorkingValues read();
    // Every value into its page, all four lists included.
    void show(const WorkingValues& values);

    // The Command Setting lists to their defaults, as at start-up.
    static void showDefaultSelections(CCommandPage& page);
    // "Set All Default": the lists, both welcome texts and the character table.
    void resetAll();

private:
    CCommandPage& m_pageCommand;
    CWelcomePage& m_pageWelcome;
    CUserCharPage& m_pageUserChar;
    SettingsImage m_image{};
};
