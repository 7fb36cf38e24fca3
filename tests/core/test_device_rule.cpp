// The one rule for which devices a probe or the window may open without the user naming them
// outright, as a table of facts and decisions.
#include "link/DeviceRule.h"

#include <QtTest>

using DeviceRule::Facts;
using DeviceRule::Verdict;
// Registering Facts and Verdict lets them be QTest data columns.
Q_DECLARE_METATYPE(Facts)
Q_DECLARE_METATYPE(Verdict)

namespace {

// Facts of an existing character device with hardware behind its tty; console and callersTerminal
// keep the defaults that Facts gives.
Facts serialPort(const char* name)
{
    Facts facts;
    facts.exists = true;
    facts.characterDevice = true;
    facts.name = name;
    facts.ttyWithHardware = true;
    return facts;
}

// Returns a copy with one bool member set, chosen through a pointer to member; calls can nest to
// change two members.
Facts with(Facts facts, bool Facts::*member, bool value)
{
    facts.*member = value;
    return facts;
}

} // namespace

class TestDeviceRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judge_data()
    {
        QTest::addColumn<Facts>("facts");
        QTest::addColumn<Verdict>("verdict");

        QTest::newRow("built-in serial port") << serialPort("ttyS1") << Verdict::Allowed;
        QTest::newRow("USB adapter") << serialPort("ttyUSB0") << Verdict::Allowed;
        // A pseudo-terminal has no hardware yet is still allowed, unlike ttyS5 with no hardware
        // further down.
        Facts pty = serialPort("pts/7");
        pty.ttyWithHardware = false;
        QTest::newRow("pseudo-terminal") << pty << Verdict::Allowed;
        QTest::newRow("missing") << Facts{} << Verdict::Missing;

        // Console wins over CallersTerminal when both flags are set, and over an allowed name such
        // as ttyUSB0.
        QTest::newRow("the kernel's console")
            << with(serialPort("ttyS0"), &Facts::console, true) << Verdict::Console;
        QTest::newRow("console on a USB adapter")
            << with(serialPort("ttyUSB0"), &Facts::console, true) << Verdict::Console;
        QTest::newRow("/dev/console") << serialPort("console") << Verdict::Console;
        QTest::newRow("console that is also the caller's terminal")
            << with(with(serialPort("ttyS0"), &Facts::console, true), &Facts::callersTerminal, true)
            << Verdict::Console;

        QTest::newRow("caller's own pseudo-terminal")
            << with(pty, &Facts::callersTerminal, true) << Verdict::CallersTerminal;
        QTest::newRow("caller's own serial line")
            << with(serialPort("ttyS2"), &Facts::callersTerminal, true) << Verdict::CallersTerminal;
        // With the name tty, the verdict is CallersTerminal although neither console nor
        // callersTerminal is set.
        QTest::newRow("/dev/tty") << serialPort("tty") << Verdict::CallersTerminal;

        // tty0, tty1 and ptmx are refused by name even with hardware set.
        QTest::newRow("virtual console") << serialPort("tty1") << Verdict::NotASerialPort;
        QTest::newRow("current virtual console") << serialPort("tty0") << Verdict::NotASerialPort;
        QTest::newRow("pseudo-terminal master") << serialPort("ptmx") << Verdict::NotASerialPort;
        QTest::newRow("tty without hardware")
            << with(serialPort("ttyS5"), &Facts::ttyWithHardware, false) << Verdict::NotASerialPort;
        QTest::newRow("character device of another kind")
            << with(serialPort("null"), &Facts::ttyWithHardware, false) << Verdict::NotASerialPort;
        QTest::newRow("regular file")
            << with(serialPort("lumetra.vfd"), &Facts::characterDevice, false) << Verdict::NotASerialPort;
        // A pts name is not enough: without a character device it is not a serial port.
        QTest::newRow("folder named like a pseudo-terminal")
            << with(with(pty, &Facts::characterDevice, false), &Facts::ttyWithHardware, false)
            << Verdict::NotASerialPort;
    }

    void judge()
    {
        QFETCH(Facts, facts);
        QFETCH(Verdict, verdict);
        QCOMPARE(DeviceRule::judge(facts), verdict);
    }

    void judgeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("serial port") << "ttyS3" << false << Verdict::Allowed;
        // With listed true, ttyS0 is judged the console, while the unlisted ttyS3 is allowed.
        QTest::newRow("listed console") << "ttyS0" << true << Verdict::Console;
        QTest::newRow("console") << "console" << false << Verdict::Console;
        QTest::newRow("tty") << "tty" << false << Verdict::CallersTerminal;
        // tty63 counts as not a serial port, unlike ttyX and ttyACM0, which are allowed.
        QTest::newRow("tty63") << "tty63" << false << Verdict::NotASerialPort;
        QTest::newRow("ptmx") << "ptmx" << false << Verdict::NotASerialPort;
        QTest::newRow("ttyACM0") << "ttyACM0" << false << Verdict::Allowed;
        QTest::newRow("ttyX") << "ttyX" << false << Verdict::Allowed;
    }

    void judgeName()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QFETCH(Verdict, verdict);
        QCOMPARE(DeviceRule::judgeName(name.toStdString(), listed), verdict);
    }

    // The words the command line and the window both use.
    void reasons()
    {
        // Allowed has no reason, only an empty view; each refusal has its own sentence.
        QCOMPARE(DeviceRule::reason(Verdict::Allowed), std::string_view());
        QCOMPARE(DeviceRule::reason(Verdict::Missing), std::string_view("the device does not exist"));
        QCOMPARE(DeviceRule::reason(Verdict::Console), std::string_view("it is the kernel's console"));
        QCOMPARE(DeviceRule::reason(Verdict::CallersTerminal),
                 std::string_view("it is the terminal this program was started from"));
        QCOMPARE(DeviceRule::reason(Verdict::NotASerialPort), std::string_view("it is not a serial port"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceRule)
#include "test_device_rule.moc"
