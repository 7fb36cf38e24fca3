#pragma once

#include <thread>

// Two waits of the window's start moved off the main thread, so that it builds the window in the
// meantime: reading the system's font configuration, which the window's first measurement of
// text would otherwise wait for, and connecting to the session bus, which the accessibility
// bridge does while the first controls get their texts (with no session bus running, libdbus
// starts a helper process to look for one and waits for it).
class StartWarmUp
{
public:
    // Starts reading the font configuration.
    StartWarmUp();
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp&) = delete;
    StartWarmUp& operator=(const StartWarmUp&) = delete;

    // Starts connecting to the session bus; only once the application object exists.
    void connectSessionBus();

    // Return once each is done; Qt then finds it ready instead of doing it again.
    void waitForFonts();
    void waitForSessionBus();

private:
    std::thread m_fonts;
    std::thread m_sessionBus;
};
