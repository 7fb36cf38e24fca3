#include "app/StartWarmUp.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace {

// exit() does not unwind to the destructor: the command line's parser ends the program that way on
// an unknown option, while fontconfig may still be reading its configuration. The threads are then
// waited for at exit, so that none is cut off inside a library.
StartWarmUp* g_pStarting = nullptr;

void waitAtExit()
{
    if (g_pStarting) {
        g_pStarting->waitForFonts();
        g_pStarting->waitForSessionBus();
    }
}

} // namespace

StartWarmUp::StartWarmUp() : m_fonts([] { FcInit(); })
{
    static const bool registered = std::atexit(waitAtExit) == 0;
    if (registered)
        g_pStarting = this;
}

StartWarmUp::~StartWarmUp()
{
    waitForFonts();
    waitForSessionBus();
    if (g_pStarting == this)
        g_pStarting = nullptr;
}

void StartWarmUp::connectSessionBus()
{
    if (!m_sessionBus.joinable())
        m_sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
}

void StartWarmUp::waitForFonts()
{
    if (m_fonts.joinable())
        m_fonts.join();
}

void StartWarmUp::waitForSessionBus()
{
    if (m_sessionBus.joinable())
        m_sessionBus.join();
}
