// The command interpreter in every command set and pass-through setting, with any settings, fed
// any bytes in any pieces while time moves on. The input also carries well-formed commands of the
// set's own table, so that the fuzzer reaches their parameters and frames.
// Checked after every piece: the cursor is inside the screen, every cell shows a character, the
// unfinished command stays under its bound, the bytes forwarded and replied are in proportion to
// the bytes fed, and the next change by itself is a sane time away. The same segments fed whole
// and in pieces, with the same time between them, leave the same screen and the same output.
#include "FuzzCheck.h"

#include "display/interpreter/CommandInterpreter.h"
#include "display/interpreter/commandsets/CommandSets.h"
#include "settings/CommandLists.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kMaxSegments = 24;
// DSP800 answers a four-byte frame with 41 bytes.
constexpr std::size_t kMaxReplyPerByte = 11;
constexpr std::int64_t kMinuteMs = 60 * 1000;

struct Segment
{
    Bytes bytes;
    std::int64_t elapsedMs = 0;
    std::optional<CommandInterpreter::Config> powerOn;
};

CommandInterpreter::Config configFrom(FuzzedDataProvider& input)
{
    CommandInterpreter::Config config;
    config.commandMode = input.ConsumeIntegralInRange<std::int32_t>(-1, CommandSets::kCount);
    config.charType = input.ConsumeIntegralInRange<std::int32_t>(-1, 36);
    config.passthru = input.ConsumeIntegralInRange<std::int32_t>(-1, 3);
    for (UserCharRecord& record : config.userChars) {
        if (!input.ConsumeBool())
            continue;
        record.code = input.ConsumeIntegral<std::uint8_t>();
        for (std::uint8_t& column : record.columns)
            column = input.ConsumeIntegral<std::uint8_t>();
    }
    for (std::uint8_t& byte : config.welcome1)
        byte = input.ConsumeIntegral<std::uint8_t>();
    for (std::uint8_t& byte : config.welcome2)
        byte = input.ConsumeIntegral<std::uint8_t>();
    return config;
}

void append(Bytes& bytes, std::span<const std::uint8_t> more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// One entry of the set's table with its parameters, data and terminator.
void appendCommand(FuzzedDataProvider& input, std::int32_t mode, Bytes& bytes)
{
    const std::vector<CommandTable> tables = CommandSets::tables();
    const CommandTable& table =
        tables[static_cast<std::size_t>(std::clamp(mode, 0, static_cast<std::int32_t>(tables.size()) - 1))];
    const CommandEntry& entry =
        table.entries[input.ConsumeIntegralInRange<std::size_t>(0, table.entries.size() - 1)];
    const CommandShape shape = shapeOf(entry.syntax);
    append(bytes, shape.prefix);
    for (int i = 0; i < shape.parameters; ++i)
        bytes.push_back(input.ConsumeIntegral<std::uint8_t>());
    if (shape.data || shape.variable)
        append(bytes, input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 48)));
    if (shape.terminator && input.ConsumeIntegralInRange(0, 7) != 0)
        bytes.push_back(*shape.terminator);
}

std::vector<Segment> segmentsFrom(FuzzedDataProvider& input, std::int32_t mode)
{
    std::vector<Segment> segments;
    for (int n = 0; n < kMaxSegments && input.remaining_bytes() > 0; ++n) {
        Segment segment;
        switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            segment.powerOn = configFrom(input);
            mode = segment.powerOn->commandMode;
            break;
        case 1:
        case 2:
        case 3:
            segment.bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 300));
            break;
        default:
            for (int commands = input.ConsumeIntegralInRange(1, 6); commands > 0; --commands)
                appendCommand(input, mode, segment.bytes);
            break;
        }
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            segment.elapsedMs =
                input.ConsumeIntegralInRange<std::int64_t>(0, std::numeric_limits<std::int64_t>::max());
            break;
        case 1:
            segment.elapsedMs = input.ConsumeIntegralInRange<std::int64_t>(0, 1000LL * 86400 * 3);
            break;
        default:
            segment.elapsedMs = input.ConsumeIntegralInRange<std::int64_t>(0, 3 * kMinuteMs);
            break;
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

void checkScreen(const CommandInterpreter& display)
{
    const ScreenState& screen = display.screen();
    FUZZ_CHECK(screen.row >= 0 && screen.row < ScreenState::kRows);
    FUZZ_CHECK(screen.column >= 0 && screen.column < ScreenState::kColumns);
    for (const auto& row : screen.cells)
        for (const ScreenCell& cell : row) {
            FUZZ_CHECK(cell.code >= 0x20);
            FUZZ_CHECK(cell.charType >= 0 &&
                       cell.charType < static_cast<std::int32_t>(CommandLists::kCharacterTypes.size()));
        }
    FUZZ_CHECK(screen.charType >= 0 &&
               screen.charType < static_cast<std::int32_t>(CommandLists::kCharacterTypes.size()));
    FUZZ_CHECK(screen.brightness == 20 || screen.brightness == 40 || screen.brightness == 60 ||
               screen.brightness == 100);
    FUZZ_CHECK(screen.blink >= 0 && screen.blink <= 0xFF);
    FUZZ_CHECK(display.unfinishedBytes() < CommandInterpreter::kMaxUnfinished);
    if (const std::optional<std::int64_t> next = display.msUntilChange())
        FUZZ_CHECK(*next > 0 && *next <= kMinuteMs);
    (void)display.glyphAt(screen.row, screen.column);
}

struct Totals
{
    std::size_t fed = 0;
    CommandInterpreter::Output out;
};

// A piece may release bytes held from an earlier one, so the output is measured against all the
// bytes fed so far.
void feed(CommandInterpreter& display, std::span<const std::uint8_t> bytes, Totals& totals)
{
    CommandInterpreter::Output out;
    display.feed(bytes, out);
    checkScreen(display);
    totals.fed += bytes.size();
    append(totals.out.printer, out.printer);
    append(totals.out.reply, out.reply);
    FUZZ_CHECK(totals.out.printer.size() <= totals.fed);
    FUZZ_CHECK(totals.out.reply.size() <= kMaxReplyPerByte * totals.fed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const CommandInterpreter::Config start = configFrom(input);
    const auto split = input.ConsumeIntegral<std::uint8_t>();
    const std::vector<Segment> segments = segmentsFrom(input, start.commandMode);

    CommandInterpreter whole(start);
    CommandInterpreter pieces(start);
    checkScreen(whole);
    Totals wholeTotals;
    Totals piecesTotals;
    std::size_t piece = 1;
    for (const Segment& segment : segments) {
        if (segment.powerOn) {
            whole.powerOn(*segment.powerOn);
            pieces.powerOn(*segment.powerOn);
            checkScreen(whole);
        }
        feed(whole, segment.bytes, wholeTotals);
        std::span<const std::uint8_t> rest(segment.bytes);
        while (!rest.empty()) {
            piece = (piece * 3 + split) % 67 + 1;
            const std::size_t count = std::min(piece, rest.size());
            feed(pieces, rest.first(count), piecesTotals);
            rest = rest.subspan(count);
        }
        FUZZ_CHECK(whole.screen() == pieces.screen());
        FUZZ_CHECK(whole.betweenCommands() == pieces.betweenCommands());

        whole.advance(segment.elapsedMs);
        pieces.advance(segment.elapsedMs);
        checkScreen(whole);
        FUZZ_CHECK(whole.screen() == pieces.screen());
    }
    FUZZ_CHECK(wholeTotals.out.printer == piecesTotals.out.printer);
    FUZZ_CHECK(wholeTotals.out.reply == piecesTotals.out.reply);
    return 0;
}
