#include "app/StartWarmUp.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

StartWarmUp::StartWarmUp() : m_fonts([] { FcInit(); }) {}

StartWarmUp::~StartWarmUp()
{
    waitForFonts();
    waitForSessionBus();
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
