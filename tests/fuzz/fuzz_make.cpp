// Any bytes as what make --from reads, with make's field options on top: a JSON document or a
// settings file, as make itself tells them apart. Nothing may crash, and whatever make would write
// must come back byte for byte through show --json and make --from again.
//
// An input that begins with '-' is make's options, one argument a line ("--welcome1=HI"), then a
// NUL, then the source; any other input is the source alone.
#include "FuzzCheck.h"

#include "settings/FileName.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/FieldOptions.h"
#include "tools/cli/ImageReport.h"
#include "tools/cli/MakeSource.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// The field options of make's command line with these arguments; nothing when make would refuse
// the line. The source is the fuzzer's, whatever --from the line names.
std::optional<FieldEdits> fieldEdits(const QByteArray& lines)
{
    QStringList arguments{QStringLiteral("make"), QStringLiteral("--output"), QStringLiteral("-")};
    for (const QByteArray& line : lines.split('\n'))
        arguments << FileName::decode(line);
    const CliRequest request = parseCommandLine(arguments);
    if (request.kind != CliRequest::Kind::Run)
        return std::nullopt;
    return request.options.fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.startsWith('-') ? input.indexOf('\0') : -1;
    const bool withOptions = split >= 0;
    const QByteArray source = withOptions ? input.mid(split + 1) : input;
    const std::optional<FieldEdits> edits = withOptions ? fieldEdits(input.left(split)) : FieldEdits{};
    if (!edits)
        return 0;

    const auto read = MakeSource::fromBytes(source, QStringLiteral("standard input"));
    const auto* made = std::get_if<MakeSource::Source>(&read);
    if (!made)
        return 0;
    SettingsImage image = made->image;
    if (FieldOptions::apply(*edits, image) || locateImageFault(image))
        return 0;

    // make would write image: show --json of it, read by make --from, is the same file.
    const std::string json = ImageReport::json(image);
    const auto again =
        MakeSource::fromBytes(QByteArray::fromStdString(json), QStringLiteral("standard input"));
    const auto* back = std::get_if<MakeSource::Source>(&again);
    FUZZ_CHECK(back != nullptr);
    FUZZ_CHECK(back->image == image);
    FUZZ_CHECK(ImageReport::json(back->image) == json);
    return 0;
}
