/*
 * Decodes file-name bytes one UTF-8 sequence at a time, escaping each invalid byte. Encodes by
 * copying the runs between escaped units as UTF-8. realpath and stat receive the re-encoded bytes.
 */
#include "settings/FileName.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Only bytes 0x80..0xFF are ever escaped, so every escape lies in U+DC80..U+DCFF. A byte below
// 0x80 is always a valid one-byte sequence.
constexpr char16_t kEscapeBase = 0xDC00;

// How many bytes a UTF-8 sequence has by its first byte; 0 for one that cannot begin one.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and a byte above 0xF4 would lead past
    // U+10FFFF, so these get 0 and are escaped.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isEscapedByte(char16_t unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

} // namespace

QString FileName::decode(const QByteArray& bytes)
{
    if (QByteArrayView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceLength(static_cast<unsigned char>(bytes[at]));
        // The slice is clipped at the end of the array, so a truncated last sequence is checked
        // without overrunning and then fails the size test.
        const QByteArrayView sequence = QByteArrayView(bytes).sliced(at, std::min(length, bytes.size() - at));
        // Take "caf\xe9.vfd": 0xE9 announces three bytes, but "\xe9.v" is not valid UTF-8, so 0xE9
        // becomes U+DCE9 and decoding resumes at '.'.
        if (length > 0 && sequence.size() == length && sequence.isValidUtf8()) {
            name += QString::fromUtf8(sequence);
            at += length;
        } else {
            name += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return name;
}

QByteArray FileName::encode(const QString& name)
{
    const auto escaped = [](QChar c) { return isEscapedByte(c.unicode()); };
    if (std::none_of(name.begin(), name.end(), escaped))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype from = 0;
    // The loop runs one step past the end so that the run after the last escape is also flushed.
    // U+DCE9 gives back the byte 0xE9.
    for (qsizetype at = 0; at <= name.size(); ++at) {
        if (at < name.size() && !escaped(name[at]))
            continue;
        bytes += QStringView(name).sliced(from, at - from).toUtf8();
        if (at < name.size())
            bytes += static_cast<char>(name[at].unicode() - kEscapeBase);
        from = at + 1;
    }
    return bytes;
}

QString FileName::canonical(const QString& name)
{
    // With a null buffer, realpath allocates the result itself, and that memory is released with
    // free once it has been decoded.
    char* resolved = ::realpath(encode(name).constData(), nullptr);
    if (!resolved)
        return {};
    QString result = decode(QByteArray(resolved));
    std::free(resolved);
    return result;
}

std::optional<FileName::Identity> FileName::identify(const QString& name)
{
    struct stat status
    {
    };
    if (::stat(encode(name).constData(), &status) != 0)
        return std::nullopt;
    return Identity{static_cast<unsigned long long>(status.st_rdev),
                    static_cast<unsigned long long>(status.st_ino), S_ISCHR(status.st_mode)};
}
