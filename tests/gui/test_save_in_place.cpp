// Saving a settings file changes its bytes and nothing else: not its owner or mode, not its other
// names, and a file the user may write is saved even where its folder is not writable.
#include "settings/SettingsFile.h"
#include "settings/SettingsFileWriter.h"
#include "support/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user and group. Only the root rows give the file to them, so a save that made the file
// anew as root would change its owner.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Copies the image's bytes so they compare directly with a file read back from disk.
QByteArray bytesOf(const SettingsImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which never equals an image.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct stat statusOf(const QString& path)
{
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover dot-named temporary file fails the
    // comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

SettingsImage newImage()
{
    SettingsImage image = factoryDefaultImage();
    image[ImageOffset::CharType] = 9;
    return image;
}

} // namespace

class TestSaveInPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Held by pointer so cleanup can delete the folder after giving back its permissions.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("shop.vfd"));
        // These are the old contents each test expects to be replaced, or kept where a save is
        // refused. An exact match with the image afterwards shows that no old byte is left past
        // it.
        QVERIFY(writeFile(m_path, QByteArray(200, '\x11')));
    }

    void cleanup()
    {
        // Some tests take write permission off the folder, and entries of a folder without it
        // cannot be removed.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_dir.reset();
    }

    // Root saving a user's private file leaves it the user's, and still private.
    void ownerAndModeStay_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("otherOwner");
        // Rows with another owner run only as root; the last row keeps the test's own ownership,
        // so it runs for any user.
        QTest::newRow("0600, another user's") << 0600u << true;
        QTest::newRow("0640, another user's") << 0640u << true;
        QTest::newRow("0604, own") << 0604u << false;
    }

    void ownerAndModeStay()
    {
        QFETCH(uint, mode);
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QByteArray native = QFile::encodeName(m_path);
        if (otherOwner)
            QCOMPARE(::chown(native.constData(), kNobody, kNogroup), 0);
        QCOMPARE(::chmod(native.constData(), mode), 0);
        const struct stat before = statusOf(m_path);

        QCOMPARE(SettingsFile::write(m_path, newImage()), std::nullopt);

        const struct stat after = statusOf(m_path);
        QCOMPARE(readFile(m_path), bytesOf(newImage()));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        // Masking with 07777 compares the permission, set-id and sticky bits and leaves out the
        // file-type bits.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        // No temporary or backup file is left beside the saved one.
        QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("shop.vfd")});
    }

    void otherNamesSeeTheNewImage()
    {
        const QString other = m_dir->filePath(QStringLiteral("linked.vfd"));
        QCOMPARE(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(other).constData()), 0);

        QCOMPARE(SettingsFile::write(m_path, newImage()), std::nullopt);

        QCOMPARE(readFile(other), bytesOf(newImage()));
        // The same inode under both names and two links show the bytes went into the existing
        // file. Replacing it would give m_path a new inode and leave linked.vfd with the old bytes
        // and one link.
        QCOMPARE(statusOf(m_path).st_ino, statusOf(other).st_ino);
        QCOMPARE(statusOf(m_path).st_nlink, nlink_t(2));
    }

    // The folder refuses a temporary file, the file itself may be written.
    void writableFileInAFolderThatIsNot()
    {
        // The folder loses its write bit, so no new entry can be made in it, while shop.vfd stays
        // writable.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        const FilePermissions permissions;
        if (!permissions.enforced())
            QSKIP("file mode bits cannot be made to bind for this process");

        QCOMPARE(SettingsFile::write(m_path, newImage()), std::nullopt);
        QCOMPARE(readFile(m_path), bytesOf(newImage()));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("shop.vfd")});
    }

    void readOnlyFileInAReadOnlyFolderIsRefused()
    {
        // With the file read-only too, neither writing into it nor making a new file beside it can
        // succeed.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        const FilePermissions permissions;
        if (!permissions.enforced())
            QSKIP("file mode bits cannot be made to bind for this process");

        SettingsFile::Writer file(m_path);
        // open() reports the refusal as text with the path and the system's reason, before any
        // image exists.
        QCOMPARE(file.open(), QStringLiteral("Cannot save \"%1\": Permission denied").arg(m_path));
        QCOMPARE(readFile(m_path), QByteArray(200, '\x11'));
    }

    // open() tells before the image is known; a save never committed leaves no trace.
    void openComesBeforeTheImage()
    {
        const QString missingFolder = m_dir->filePath(QStringLiteral("gone/shop.vfd"));
        SettingsFile::Writer refused(missingFolder);
        QCOMPARE(refused.open(),
                 QStringLiteral("Cannot save \"%1\": No such file or directory").arg(missingFolder));

        {
            // Opened, then destroyed without commit(); the checks below show the file and the
            // folder listing unchanged.
            SettingsFile::Writer abandoned(m_path);
            QCOMPARE(abandoned.open(), std::nullopt);
        }
        QCOMPARE(readFile(m_path), QByteArray(200, '\x11'));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("shop.vfd")});

        const QString fresh = m_dir->filePath(QStringLiteral("new.vfd"));
        SettingsFile::Writer created(fresh);
        QCOMPARE(created.open(), std::nullopt);
        // A successful open() on a new name does not create the file; only commit() does.
        QVERIFY(!QFile::exists(fresh));
        QCOMPARE(created.commit(newImage()), std::nullopt);
        QCOMPARE(readFile(fresh), bytesOf(newImage()));
        // umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The new file gets 0666 less the umask: with a umask of 022, that is 0644.
        QCOMPARE(statusOf(fresh).st_mode & 0777, mode_t(0666 & ~mask));
    }

    // A link to the file stays a link; the file it leads to gets the image.
    void linkIsFollowed()
    {
        const QString link = m_dir->filePath(QStringLiteral("current.vfd"));
        QVERIFY(QFile::link(m_path, link));
        QCOMPARE(SettingsFile::write(link, newImage()), std::nullopt);
        // The link is still a symlink after the save, not replaced by a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(m_path), bytesOf(newImage()));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestSaveInPlace)
#include "test_save_in_place.moc"
