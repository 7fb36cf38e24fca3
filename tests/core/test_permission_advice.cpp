/*
 * Checks that PermissionAdvice, given a device's st_mode bits and its group name, suggests joining
 * a group only when that group may both read and write the device. The group must also have a real
 * name and must not be root. Otherwise the advice must be the fixed administrator text with no
 * usermod command in it. Each row gives an octal mode whose leading 002 is the character-device
 * type bits, then the permission bits.
 */
#include "link/PermissionAdvice.h"

#include <QtTest>

class TestPermissionAdvice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adviceNamesOnlyAGroupThatMayReadAndWrite_data()
    {
        QTest::addColumn<unsigned>("mode");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("joins"); // the group the advice says to join; empty for none

        // Octal 0660 gives read and write to both owner and group, so dialout is named.
        QTest::newRow("dialout 0660") << 0020660u << "dialout"
                                      << "dialout";
        QTest::newRow("uucp 0670") << 0020670u << "uucp"
                                   << "uucp";
        QTest::newRow("tty 0620: the group may only write") << 0020620u << "tty"
                                                            << "";
        QTest::newRow("dialout 0640: the group may only read") << 0020640u << "dialout"
                                                               << "";
        QTest::newRow("root 0000") << 0020000u << "root"
                                   << "";
        // Root is never suggested, even when its group bits allow read and write.
        QTest::newRow("root 0660: never root") << 0020660u << "root"
                                               << "";
        // A group reported only by the number 0 is not suggested.
        QTest::newRow("group without a name, 0660: never root") << 0020660u << "0"
                                                                << "";
        // Read and write for others does not count; only the group bits matter.
        QTest::newRow("others may read and write, group may not") << 0020606u << "dialout"
                                                                  << "";
        // An empty name means the group is unknown.
        QTest::newRow("group unknown") << 0020660u << ""
                                       << "";
    }

    void adviceNamesOnlyAGroupThatMayReadAndWrite()
    {
        QFETCH(unsigned, mode);
        QFETCH(QString, group);
        QFETCH(QString, joins);
        const QString advice = QString::fromStdString(PermissionAdvice(mode, group.toStdString()));
        if (joins.isEmpty()) {
            QCOMPARE(advice, QStringLiteral(
                                 "No group of the device may both read and write it; an administrator must "
                                 "grant your user access to it."));
            // The administrator text must not include the usermod command.
            QVERIFY(!advice.contains(QStringLiteral("usermod")));
        } else {
            // The group name is substituted twice by %1, once in quotes and once in the usermod
            // command.
            QCOMPARE(advice,
                     QStringLiteral("The device belongs to the group \"%1\"; add your user to it (sudo "
                                    "usermod -aG %1 $USER), then log out and in again.")
                         .arg(joins));
        }
    }
};

QTEST_APPLESS_MAIN(TestPermissionAdvice)
#include "test_permission_advice.moc"
