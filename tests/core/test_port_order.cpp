/*
 * Checks OrderSerialPorts, which takes found device paths and the console device names without
 * /dev/. It returns only the serial ports, sorted by family and then by number, leaving out any
 * port used as a console. Each row lists the found ports in a shuffled order together with the
 * expected result.
 */
#include "link/PortOrder.h"

#include <QtTest>

using Names = std::vector<std::string>;
// The metatype declaration lets a std::vector of names be a QTest data column.
Q_DECLARE_METATYPE(Names)

class TestPortOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comOrder_data()
    {
        QTest::addColumn<Names>("found");
        QTest::addColumn<Names>("consoles");
        QTest::addColumn<Names>("ordered");
        // The families run ttyS, ttyUSB, ttyACM, then rfcomm. Numbers compare as numbers, so
        // ttyUSB2 comes before ttyUSB10.
        QTest::newRow("families, then numbers")
            << Names{"/dev/ttyACM0", "/dev/ttyUSB10", "/dev/ttyS1",
                     "/dev/ttyUSB2", "/dev/rfcomm0",  "/dev/ttyS0"}
            << Names{} << Names{"/dev/ttyS0",    "/dev/ttyS1",   "/dev/ttyUSB2",
                                "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/rfcomm0"};
        // A console name with no matching found port, such as tty0, is ignored.
        QTest::newRow("console on the first serial port")
            << Names{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"} << Names{"tty0", "ttyS0"}
            << Names{"/dev/ttyS1", "/dev/ttyUSB0"};
        QTest::newRow("console on a USB adapter")
            << Names{"/dev/ttyUSB1", "/dev/ttyUSB0"} << Names{"ttyUSB0"} << Names{"/dev/ttyUSB1"};
        QTest::newRow("the only port is the console") << Names{"/dev/ttyS0"} << Names{"ttyS0"} << Names{};
        // Virtual terminals, /dev/console, /dev/tty and /dev/ptmx are not serial ports and are
        // dropped.
        QTest::newRow("terminals that are not serial ports")
            << Names{"/dev/tty1", "/dev/console", "/dev/tty", "/dev/ptmx", "/dev/tty63", "/dev/ttyS3"}
            << Names{} << Names{"/dev/ttyS3"};
        // A console name is a whole name: ttyS1 is not ttyS10.
        QTest::newRow("whole names only") << Names{"/dev/ttyS10", "/dev/ttyS1", "/dev/ttyUSB1"}
                                          << Names{"ttyS1"} << Names{"/dev/ttyS10", "/dev/ttyUSB1"};
    }

    void comOrder()
    {
        QFETCH(Names, found);
        QFETCH(Names, consoles);
        QFETCH(Names, ordered);
        QCOMPARE(OrderSerialPorts(found, consoles), ordered);
    }
};

QTEST_APPLESS_MAIN(TestPortOrder)
#include "test_port_order.moc"
