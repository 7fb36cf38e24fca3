/*
 * Decodes the image into working values, builds one DisplayPanelPainter per panel, and stacks the
 * panels top to bottom with a gap that grows with the scale into a transparent ARGB picture. write
 * encodes that picture as PNG in memory and only then passes the bytes to
 * SettingsFile::writeOutput.
 */
#include "tools/cli/PreviewPicture.h"

#include "controls/DisplayPanelPainter.h"
#include "settings/GlyphSource.h"
#include "settings/SettingsFileWriter.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <span>
#include <vector>

namespace PreviewPicture {

namespace {

constexpr int kPanelGap = 6;

DisplayPanelPainter messagePanel(int rows, std::span<const std::uint8_t> bytes, const WorkingValues& values,
                                 int scale)
{
    // Each byte of the message becomes the glyph for its code in the image's character type,
    // user-defined characters included.
    DisplayPanelPainter panel(rows, kDisplayColumns, scale);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        panel.setGlyph(static_cast<int>(i),
                       GlyphSource::glyphOf(values.charType, bytes[i], values.userChars));
    return panel;
}

} // namespace

QImage render(const SettingsImage& image, int scale)
{
    const WorkingValues values = decodeImage(image);
    std::vector<DisplayPanelPainter> panels;
    panels.push_back(messagePanel(1, values.welcome1, values, scale));
    panels.push_back(messagePanel(2, values.welcome2, values, scale));
    // The row of user-defined characters is added only when at least one record has a non-zero
    // code.
    if (std::any_of(values.userChars.begin(), values.userChars.end(),
                    [](const UserCharRecord& record) { return record.code != 0; })) {
        DisplayPanelPainter& row = panels.emplace_back(1, kUserCharCount, scale);
        // Cell number - 1 holds user character number, so the first sits at cell 0.
        for (int number = 1; number <= kUserCharCount; ++number)
            row.setGlyph(number - 1,
                         GlyphSource::patternOf(values.userChars[static_cast<std::size_t>(number - 1)]));
    }

    // Every panel is made with the same scale, so the front one gives it: at scale 3 the gap is 18
    // pixels.
    const int gap = kPanelGap * panels.front().scale();
    int width = 0;
    // Starting at minus one gap leaves one gap fewer than panels: panels of heights 40 and 70 with
    // a gap of 18 give 128.
    int height = -gap;
    for (const DisplayPanelPainter& panel : panels) {
        // The widest panel sets the width; narrower ones leave the right-hand side transparent.
        width = std::max(width, panel.size().width());
        height += panel.size().height() + gap;
    }
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    int y = 0;
    for (const DisplayPanelPainter& panel : panels) {
        panel.paint(painter, QPoint(0, y));
        y += panel.size().height() + gap;
    }
    return picture;
}

std::optional<QString> write(const SettingsImage& image, const QString& path, int scale)
{
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is made and encoded before anything is written, so a failure here leaves no file
    // behind.
    if (!buffer.open(QIODevice::WriteOnly) || !render(image, scale).save(&buffer, "PNG"))
        return QStringLiteral("\"%1\" not written: the picture could not be made").arg(path);
    return SettingsFile::writeOutput(path, png);
}

} // namespace PreviewPicture
